#include "Numerics/ThreadParallelization/ThreadParallelization.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <system_error>

#include "Utilities/ControlGroups.h"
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

// The first line of a file, empty when it cannot be read.
std::string threadPoolFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// The smallest positive limit of the group at path (below the mount point
// root) and of its ancestors up to the root; limitAt reads one directory's.
template <class LimitAt>
unsigned threadPoolGroupLimit(const std::string& root, std::string path, LimitAt limitAt) {
    unsigned limit = 0;
    for (;;) {
        const unsigned here = limitAt(root + path);
        if (here > 0 && (limit == 0 || here < limit)) limit = here;
        if (path.empty() || path == "/") break;
        const std::size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return limit;
}

// The processors of the CPU quota of the process's control groups, 0 for none.
unsigned threadPoolCpuQuotaProcessors() {
    unsigned limit = 0;
    const auto keep = [&limit](unsigned found) {
        if (found > 0 && (limit == 0 || found < limit)) limit = found;
    };
    for (const Utilities::ControlGroup& group : Utilities::readControlGroups("/proc/self/cgroup")) {
        const std::string& controllers = group.controllers;
        const std::string& path = group.path;
        if (controllers.empty()) {
            for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
                keep(threadPoolGroupLimit(root, path, [](const std::string& dir) {
                    return ThreadParallelization::processorsOfCpuMax(threadPoolFirstLine(dir + "/cpu.max"));
                }));
            continue;
        }
        std::stringstream list(controllers);
        std::string controller;
        bool cpu = false;
        while (std::getline(list, controller, ',')) cpu = cpu || controller == "cpu";
        if (!cpu) continue;
        for (const std::string& root : {"/sys/fs/cgroup/" + controllers, std::string("/sys/fs/cgroup/cpu")})
            keep(threadPoolGroupLimit(root, path, [](const std::string& dir) {
                long long quota = 0, period = 0;
                std::istringstream q(threadPoolFirstLine(dir + "/cpu.cfs_quota_us"));
                std::istringstream t(threadPoolFirstLine(dir + "/cpu.cfs_period_us"));
                if (!(q >> quota) || !(t >> period)) return 0u;
                return ThreadParallelization::processorsOfCfsQuota(quota, period);
            }));
    }
    return limit;
}

// Read by every worker when it starts (a thread-local of this library, read
// through the C++ runtime's own): both are made then.
thread_local volatile int threadPoolExceptionState = 0;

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

    // Keeps an idle pool, unless the store holds enough idle workers or
    // has no memory left to note it; a pool not kept ends here, outside the
    // lock. Called while a failed computation unwinds, so it never raises.
    void give(std::unique_ptr<ThreadParallelization> pool) noexcept {
        std::vector<std::unique_ptr<ThreadParallelization> > stale;
        if (pool->numberOfThreads() == 0 || !pool->workersAlive()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        stale = dropStale_();
        if (idleWorkers_ + pool->numberOfThreads() > limit_) return;
        try {
            idle_.push_back(std::move(pool));
        } catch (...) {
            return;
        }
        idleWorkers_ += idle_.back()->numberOfThreads();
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

namespace {

// A pool handed out: releasing the last pointer waits for its jobs and
// returns it to the store.
std::shared_ptr<ThreadParallelization> threadPoolLeased(std::unique_ptr<ThreadParallelization> pool) {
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

}  // namespace

std::shared_ptr<ThreadParallelization> ThreadParallelization::lease(unsigned long n) {
    std::shared_ptr<ThreadParallelization> idle = leaseIdle(n);
    return idle ? idle : threadPoolLeased(std::unique_ptr<ThreadParallelization>(new ThreadParallelization(n)));
}

std::shared_ptr<ThreadParallelization> ThreadParallelization::leaseIdle(unsigned long n) {
    if (n == 0) return threadPoolLeased(std::unique_ptr<ThreadParallelization>(new ThreadParallelization(0)));
    std::unique_ptr<ThreadParallelization> pool = ThreadPoolStore::instance().take(n);
    return pool ? threadPoolLeased(std::move(pool)) : nullptr;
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
    } catch (const std::system_error& e) {
        // Threads already started must not outlive a pool that failed to build.
        const std::size_t started = threads_.size();
        stopAll_();
        // Only a want of resources means no room; any other failure is told as it is.
        const bool noRoom = e.code() == std::errc::resource_unavailable_try_again ||
                            e.code() == std::errc::not_enough_memory;
        ZUR_THROW("Error could not start worker thread " << started + 1 << " of " << n << " (" << e.what() << ")"
                                                         << (noRoom ? ": the system has no room for its stack" : ""));
    } catch (...) {
        stopAll_();
        throw;
    }
}

double ThreadParallelization::threadAddressSpace() {
    // The stack every new thread maps (its thread-local data and descriptor
    // lie at its top) and the guard page below it, mapped without access.
    std::size_t stack = 8u << 20;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) == 0) {
        std::size_t size = 0;
        if (::pthread_attr_getstacksize(&attr, &size) == 0 && size > 0) stack = size;
        ::pthread_attr_destroy(&attr);
    }
    return static_cast<double>(stack) + static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double ThreadParallelization::threadTouchedBytes() {
    // The pages a worker touches while it prices: its thread-local data and
    // the frames of its calls, some 8 KiB on the Monte Carlo pricers; a
    // quarter of a megabyte leaves room for deeper calls (an error raised
    // and logged on the worker).
    return 256.0 * 1024.0;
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
    // The library's thread-local data is made now, while the room counted
    // for the thread is there, rather than at the first job that reads it
    // (a failure to make it ends the process).
    // The exception state of the C++ runtime is such data too, made at the
    // first error the thread raises.
    threadPoolExceptionState = std::uncaught_exceptions();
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

unsigned ThreadParallelization::processorsOfCfsQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    const long long processors = (quota + period - 1) / period;
    return processors > 0 && processors < 1000000 ? static_cast<unsigned>(processors) : 0u;
}

unsigned ThreadParallelization::processorsOfCpuMax(const std::string& text) {
    std::istringstream in(text);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max") return 0;
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(quota, &used);
    } catch (const std::exception&) {
        return 0;
    }
    return used == quota.size() ? processorsOfCfsQuota(value, period) : 0u;
}

unsigned ThreadParallelization::availableProcessors() {
    // The quota is read once: it is set when a container starts.
    static const unsigned quota = threadPoolCpuQuotaProcessors();
    unsigned processors = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) processors = static_cast<unsigned>(CPU_COUNT(&set));
    if (processors == 0) processors = std::thread::hardware_concurrency();
    if (quota > 0 && (processors == 0 || quota < processors)) processors = quota;
    return std::max(1u, processors);
}

}  // namespace Numerics
}  // namespace Zureduzad
