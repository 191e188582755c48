#include "Numerics/ThreadParallelization/ThreadParallelization.h"

#include <chrono>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

const int ThreadParallelization::spinMicroseconds_;

namespace {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

ThreadParallelization::ThreadParallelization(unsigned long n) : n_(n) {
    slots_.reserve(n);
    for (unsigned long i = 0; i < n; ++i) slots_.emplace_back(new Slot());
    threads_.reserve(n);
    try {
        for (unsigned long i = 0; i < n; ++i) threads_.emplace_back(Worker_(this, i));
    } catch (...) {
        // Threads already started must not outlive a pool that failed to build.
        stopAll_();
        throw;
    }
}

ThreadParallelization::~ThreadParallelization() {
    try {
        wait();
    } catch (...) {
        // Logged when the job raised it; a destructor must not throw.
    }
    stopAll_();
}

// Sleeping protocol: a sleeper announces itself in `sleepers` and tests its
// predicate again under the mutex; a publisher stores the new state and then
// reads `sleepers`. Both are sequentially consistent, so either the sleeper
// sees the new state or the publisher sees the sleeper and notifies it under
// the mutex; no wake-up is lost.
void ThreadParallelization::publish_(Slot& slot, Job* p) {
    slot.job.store(p);
    if (slot.sleepers.load() > 0) {
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.changed.notify_all();
    }
}

template <class Predicate>
void ThreadParallelization::await_(Slot& slot, Predicate ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicroseconds_);
    for (int poll = 1;; ++poll) {
        if (ready()) return;
        relax();
        if (poll % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    std::unique_lock<std::mutex> lock(slot.mutex);
    slot.sleepers.fetch_add(1);
    slot.changed.wait(lock, ready);
    slot.sleepers.fetch_sub(1);
}

void ThreadParallelization::stopAll_() {
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        Slot& slot = *slots_[i];
        slot.stop.store(true);
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.changed.notify_all();
    }
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void ThreadParallelization::checkIndex(unsigned long i) const {
    ZUR_REQUIRE(i < n_, "Error illegal thread number: " << i << " " << n_ << "!");
}

ThreadParallelization::Job* ThreadParallelization::get_(unsigned long i) const {
    checkIndex(i);
    return slots_[i]->job.load();
}

void ThreadParallelization::set_(unsigned long i, Job* p) {
    checkIndex(i);
    publish_(*slots_[i], p);
}

void ThreadParallelization::startJob(std::shared_ptr<Job>& job, unsigned long i) {
    ZUR_REQUIRE(i < n_, "Error: illegal thread number");
    Slot& slot = *slots_[i];
    await_(slot, [&slot] { return slot.job.load() == nullptr; });
    slot.held = job;
    if (job) publish_(slot, job.get());
}

void ThreadParallelization::wait() {
    std::exception_ptr first;
    for (unsigned long i = 0; i < n_; ++i) {
        Slot& slot = *slots_[i];
        await_(slot, [&slot] { return slot.job.load() == nullptr; });
        {
            std::lock_guard<std::mutex> lock(slot.mutex);
            if (slot.error && !first) first = slot.error;
            slot.error = nullptr;
        }
        slot.held.reset();
    }
    if (first) std::rethrow_exception(first);
}

void ThreadParallelization::Worker_::operator()() const {
    Slot& slot = *pool_->slots_[i_];
    for (;;) {
        await_(slot, [&slot] { return slot.job.load() != nullptr || slot.stop.load(); });
        Job* job = slot.job.load();
        if (job == nullptr) return;  // stop requested while idle
        try {
            job->doJob();
        } catch (...) {
            std::lock_guard<std::mutex> lock(slot.mutex);
            if (!slot.error) slot.error = std::current_exception();
        }
        publish_(slot, nullptr);
    }
}

}  // namespace Numerics
}  // namespace Zureduzad
