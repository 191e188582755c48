#include "Numerics/ThreadParallelization/ThreadParallelization.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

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
    } catch (const std::exception&) {
        // Already logged when the job raised it; a destructor must not throw.
    } catch (...) {
    }
    stopAll_();
}

void ThreadParallelization::stopAll_() {
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        Slot& slot = *slots_[i];
        {
            std::lock_guard<std::mutex> lock(slot.mutex);
            slot.stop = true;
        }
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
    Slot& slot = *slots_[i];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.job;
}

void ThreadParallelization::set_(unsigned long i, Job* p) {
    checkIndex(i);
    Slot& slot = *slots_[i];
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.job = p;
    }
    slot.changed.notify_all();
}

void ThreadParallelization::waitIdle_(Slot& slot) {
    std::unique_lock<std::mutex> lock(slot.mutex);
    slot.changed.wait(lock, [&slot] { return slot.job == nullptr; });
}

void ThreadParallelization::startJob(std::shared_ptr<Job>& job, unsigned long i) {
    ZUR_REQUIRE(i < n_, "Error: illegal thread number");
    Slot& slot = *slots_[i];
    waitIdle_(slot);
    slot.held = job;
    if (job) set_(i, job.get());
}

void ThreadParallelization::wait() {
    std::exception_ptr first;
    for (unsigned long i = 0; i < n_; ++i) {
        Slot& slot = *slots_[i];
        {
            std::unique_lock<std::mutex> lock(slot.mutex);
            slot.changed.wait(lock, [&slot] { return slot.job == nullptr; });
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
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(slot.mutex);
            slot.changed.wait(lock, [&slot] { return slot.job != nullptr || slot.stop; });
            if (slot.job == nullptr) return;  // stop requested while idle
            job = slot.job;
        }
        std::exception_ptr error;
        try {
            job->doJob();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(slot.mutex);
            if (error && !slot.error) slot.error = error;
            slot.job = nullptr;
        }
        slot.changed.notify_all();
    }
}

}  // namespace Numerics
}  // namespace Zureduzad
