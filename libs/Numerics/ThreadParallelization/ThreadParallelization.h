// A fixed pool of worker threads, each with a single job slot. One controlling
// thread hands a job to a chosen worker with startJob, works meanwhile, and
// calls wait until every worker is idle again. Idle workers sleep on their
// slot's condition variable. An error raised inside a job is caught on the
// worker and raised again by the next wait() of the controlling thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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

    // Starts n worker threads (n may be 0).
    explicit ThreadParallelization(unsigned long n);
    ThreadParallelization(const ThreadParallelization&) = delete;
    ThreadParallelization& operator=(const ThreadParallelization&) = delete;
    // Waits for running jobs, stops and joins every worker.
    ~ThreadParallelization();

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
        std::mutex mutex;
        std::condition_variable changed;
        Job* job = nullptr;          // guarded by mutex
        bool stop = false;           // guarded by mutex
        std::exception_ptr error;    // guarded by mutex
        std::shared_ptr<Job> held;   // controlling thread only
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
    // Blocks until slot i is idle.
    void waitIdle_(Slot& slot);
    void stopAll_();

    unsigned long n_;
    std::vector<std::unique_ptr<Slot> > slots_;
    std::vector<std::thread> threads_;
};

}  // namespace Numerics
}  // namespace Zureduzad
