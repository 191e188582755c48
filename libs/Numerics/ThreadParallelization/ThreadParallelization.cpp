#include "Numerics/ThreadParallelization/ThreadParallelization.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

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

// Bumped in the child after a fork: pools of an older generation have no
// threads in this process.
std::atomic<unsigned> gThreadPoolForkGeneration{0};

unsigned threadPoolForkGeneration() { return gThreadPoolForkGeneration.load(std::memory_order_acquire); }

// The idle pools of the process. Never destroyed, so that pools released
// during static destruction still find it; idle workers sleep until the
// process ends.
class ThreadPoolStore {
public:
    static ThreadPoolStore& instance() {
        static ThreadPoolStore* store = new ThreadPoolStore();
        return *store;
    }

    // An idle pool of n workers of this process, or null.
    std::unique_ptr<ThreadParallelization> take(unsigned long n) {
        std::vector<std::unique_ptr<ThreadParallelization> > stale;
        std::unique_ptr<ThreadParallelization> found;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stale = dropStale_();
            for (auto it = idle_.begin(); it != idle_.end(); ++it)
                if ((*it)->numberOfThreads() == n) {
                    found = std::move(*it);
                    idle_.erase(it);
                    idleWorkers_ -= n;
                    break;
                }
        }
        return found;
    }

    // Keeps an idle pool, unless the store holds enough idle workers; a
    // pool not kept ends here, outside the lock.
    void give(std::unique_ptr<ThreadParallelization> pool) {
        std::vector<std::unique_ptr<ThreadParallelization> > stale;
        if (pool->numberOfThreads() == 0 || !pool->workersAlive()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        stale = dropStale_();
        if (idleWorkers_ + pool->numberOfThreads() > limit_) {
            stale.push_back(std::move(pool));
            return;
        }
        idleWorkers_ += pool->numberOfThreads();
        idle_.push_back(std::move(pool));
    }

    // Fork handlers: the lock is held across the fork, so that the child
    // never inherits it taken by a thread it does not have.
    void lockForFork() { mutex_.lock(); }
    void unlockAfterFork() { mutex_.unlock(); }

private:
    ThreadPoolStore()
        : limit_(std::max<std::size_t>(16, 4 * static_cast<std::size_t>(std::thread::hardware_concurrency()))) {}

    // After a fork the parent's idle pools are taken out (their destructors
    // leave the absent threads alone); the caller destroys them.
    std::vector<std::unique_ptr<ThreadParallelization> > dropStale_() {
        std::vector<std::unique_ptr<ThreadParallelization> > stale;
        const unsigned generation = threadPoolForkGeneration();
        if (generation == generation_) return stale;
        generation_ = generation;
        stale.swap(idle_);
        idleWorkers_ = 0;
        return stale;
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<ThreadParallelization> > idle_;
    std::size_t idleWorkers_ = 0;
    const std::size_t limit_;
    unsigned generation_ = 0;
};

[[maybe_unused]] const int gThreadPoolForkHandler = ::pthread_atfork(
    [] { ThreadPoolStore::instance().lockForFork(); }, [] { ThreadPoolStore::instance().unlockAfterFork(); },
    [] {
        gThreadPoolForkGeneration.fetch_add(1, std::memory_order_acq_rel);
        ThreadPoolStore::instance().unlockAfterFork();
    });

}  // namespace

std::shared_ptr<ThreadParallelization> ThreadParallelization::lease(unsigned long n) {
    std::unique_ptr<ThreadParallelization> pool = ThreadPoolStore::instance().take(n);
    if (!pool) pool.reset(new ThreadParallelization(n));
    return std::shared_ptr<ThreadParallelization>(pool.release(), [](ThreadParallelization* p) {
        std::unique_ptr<ThreadParallelization> owned(p);
        if (owned->workersAlive()) {
            try {
                owned->wait();
            } catch (...) {
                // Raised by the last wait() of the holder already.
            }
        }
        ThreadPoolStore::instance().give(std::move(owned));
    });
}

bool ThreadParallelization::workersAlive() const { return forkGeneration_ == threadPoolForkGeneration(); }

void ThreadParallelization::checkWorkersAlive_() const {
    ZUR_REQUIRE(workersAlive(), "Error the worker threads of this pool do not exist in this process (fork)");
}

ThreadParallelization::ThreadParallelization(unsigned long n) : n_(n), forkGeneration_(threadPoolForkGeneration()) {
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
    if (!workersAlive()) {
        // A child of a fork: the threads are not there to be stopped or
        // joined, and a joinable std::thread must not be destroyed. Their
        // handles and slots stay allocated.
        new std::vector<std::thread>(std::move(threads_));
        for (auto& slot : slots_) slot.release();
        return;
    }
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
    checkWorkersAlive_();
    Slot& slot = *slots_[i];
    await_(slot, [&slot] { return slot.job.load() == nullptr; });
    slot.held = job;
    if (job) publish_(slot, job.get());
}

void ThreadParallelization::wait() {
    if (n_ > 0) checkWorkersAlive_();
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
