// A fixed pool of worker threads, each with a single job slot. One controlling
// thread hands a job to a chosen worker with startJob, works meanwhile, and
// calls wait until every worker is idle again. A waiting thread polls its
// slot for a short while (jobs often follow each other closely) and then
// sleeps on the slot's condition variable, so an idle pool uses no processor.
// An error raised inside a job is caught on the worker and raised again by
// the next wait() of the controlling thread.
//
// Starting threads is dear next to a short pricing, so lease() hands out
// pools from a process-wide store of idle ones: a leased pool is the
// caller's alone, and goes back to the store, its workers asleep, when the
// last pointer to it goes. A child process after fork() has none of its
// parent's threads: pools built before the fork refuse work there (instead
// of waiting for ever), lease() builds fresh ones, and destroying an old one
// leaves its threads alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zureduzad {
namespace Numerics {

class ThreadParallelization {
public:
    // A unit of work; the worker calls doJob() once.
    class Job {
    public:
        virtual ~Job() = default;
        virtual void doJob() = 0;
    };

    // The processors the calling thread may run on: those of its affinity
    // mask, but no more than the CPU quota of its control group (cgroup v2
    // cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us), rounded up; at
    // least 1. The hardware's thread count where the system tells neither.
    static unsigned availableProcessors();
    // The processors of a CPU quota, rounded up: from the text of a cgroup
    // v2 cpu.max file ("max 100000", "150000 100000"), or from a cgroup v1
    // quota and period in microseconds (quota -1 for none). 0 means no
    // limit, and so does a text or number that makes no sense.
    static unsigned processorsOfCpuMax(const std::string& text);
    static unsigned processorsOfCfsQuota(long long quota, long long period);

    // The address space one more worker thread takes: its stack (the
    // process's default size, its thread-local data at the top) and guard
    // page.
    static double threadAddressSpace();
    // What of it a worker touches (its thread-local data and the top of its
    // stack), which alone takes the machine's memory.
    static double threadTouchedBytes();

    // Time for which a waiting thread polls its slot before it goes to sleep.
    static const int spinMicroseconds_ = 50;

    // Starts n worker threads (n may be 0).
    explicit ThreadParallelization(unsigned long n);
    ThreadParallelization(const ThreadParallelization&) = delete;
    ThreadParallelization& operator=(const ThreadParallelization&) = delete;
    // Waits for running jobs, stops and joins every worker.
    ~ThreadParallelization();

    // A pool of n workers for the caller's use alone: an idle one from the
    // store, or a new one. Releasing the last pointer waits for its jobs
    // and returns it to the store (or ends it when the store holds enough
    // idle workers already).
    static std::shared_ptr<ThreadParallelization> lease(unsigned long n);
    // As lease, but only an idle pool (whose workers' stacks and heaps are
    // mapped already), taken from the store in the same step that finds it,
    // so that no other caller can take it in between: null when the store
    // holds no idle pool of exactly n workers. A pool of no workers for n 0.
    static std::shared_ptr<ThreadParallelization> leaseIdle(unsigned long n);

    // Whether the workers run in this process: false in the child of a
    // fork() for a pool built before it.
    bool workersAlive() const;

    unsigned long numberOfThreads() const { return n_; }

    // Hands job to worker i once its slot is idle; returns when the job is
    // handed over. An empty pointer leaves the slot idle.
    void startJob(std::shared_ptr<Job>& job, unsigned long i);

    // Waits until every slot is idle and releases the finished jobs. Raises
    // the first error (in slot order) that a job raised since the last wait.
    void wait();

    // The job pointer of slot i (null when idle), and its replacement.
    Job* get_(unsigned long i) const;
    void set_(unsigned long i, Job* p);

private:
    struct Slot {
        std::atomic<Job*> job{nullptr};
        std::atomic<bool> stop{false};
        std::atomic<int> sleepers{0};  // threads asleep (or about to sleep) on this slot
        std::mutex mutex;
        std::condition_variable changed;
        std::exception_ptr error;   // guarded by mutex
        std::shared_ptr<Job> held;  // controlling thread only
    };

    class Worker_ {
    public:
        Worker_(ThreadParallelization* pool, unsigned long i) : pool_(pool), i_(i) {}
        void operator()() const;

    private:
        ThreadParallelization* pool_;
        unsigned long i_;
    };

    void checkIndex(unsigned long i) const;
    // Raises when the workers were lost in a fork.
    void checkWorkersAlive_() const;
    // Stores p in the slot and wakes whoever sleeps on it.
    static void publish_(Slot& slot, Job* p);
    // Blocks until the predicate on the slot holds: polling first, then asleep.
    template <class Predicate>
    static void await_(Slot& slot, Predicate ready);
    void stopAll_();

    unsigned long n_;
    // The fork generation of the process that started the workers.
    unsigned forkGeneration_;
    std::vector<std::unique_ptr<Slot> > slots_;
    std::vector<std::thread> threads_;
};

}  // namespace Numerics
}  // namespace Zureduzad
