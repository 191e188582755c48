#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/ForkedChild.h"
#include "Numerics/ThreadParallelization/ThreadParallelization.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ThreadParallelizationTestUnit {

using Zureduzad::Numerics::ThreadParallelization;

namespace {

// Adds its index to a slot of a shared result and counts its destruction.
class CountingJob : public ThreadParallelization::Job {
public:
    CountingJob(std::vector<long>& out, std::size_t slot, long value, std::atomic<int>& destroyed,
                std::chrono::milliseconds pause = std::chrono::milliseconds(0))
        : out_(out), slot_(slot), value_(value), destroyed_(destroyed), pause_(pause) {}
    ~CountingJob() override { ++destroyed_; }
    void doJob() override {
        if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
        out_[slot_] += value_;
    }

private:
    std::vector<long>& out_;
    std::size_t slot_;
    long value_;
    std::atomic<int>& destroyed_;
    std::chrono::milliseconds pause_;
};

class ThrowingJob : public ThreadParallelization::Job {
public:
    explicit ThrowingJob(const char* text) : text_(text) {}
    void doJob() override { throw std::runtime_error(text_); }

private:
    const char* text_;
};

}  // namespace

// CPU quotas in processors, rounded up; no limit (0) for "max", for a
// quota of -1 and for texts or numbers that make no sense.
TEST(ThreadParallelization, ProcessorsOfACpuQuota) {
    const struct {
        const char* text;
        unsigned processors;
    } cpuMax[] = {{"max 100000", 0},      {"100000 100000", 1}, {"150000 100000", 2}, {"50000 100000", 1},
                  {"800000 100000\n", 8}, {"", 0},              {"max", 0},           {"abc 100000", 0},
                  {"100000x 100000", 0},  {"100000 0", 0},      {"-5 100000", 0},     {"100000", 0}};
    for (const auto& c : cpuMax) EXPECT_EQ(ThreadParallelization::processorsOfCpuMax(c.text), c.processors) << c.text;
    EXPECT_EQ(ThreadParallelization::processorsOfCfsQuota(-1, 100000), 0u);
    EXPECT_EQ(ThreadParallelization::processorsOfCfsQuota(250000, 100000), 3u);
    EXPECT_EQ(ThreadParallelization::processorsOfCfsQuota(100000, 0), 0u);
}

// The processors the thread may run on follow its affinity mask: one under a
// mask of one processor, whatever the hardware has; the mask is restored.
TEST(ThreadParallelization, AvailableProcessorsFollowTheAffinity) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    const unsigned all = ThreadParallelization::availableProcessors();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&saved)));
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const unsigned underOne = ThreadParallelization::availableProcessors();
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(underOne, 1u);
    EXPECT_EQ(ThreadParallelization::availableProcessors(), all);
}

TEST(ThreadParallelization, RoundsOfJobsFinishBeforeWaitReturns) {
    const unsigned long n = 4;
    ThreadParallelization pool(n);
    std::vector<long> out(n, 0);
    std::atomic<int> destroyed(0);
    for (int round = 1; round <= 50; ++round) {
        for (unsigned long i = 0; i < n; ++i) {
            std::shared_ptr<ThreadParallelization::Job> job =
                std::make_shared<CountingJob>(out, i, long(round), destroyed);
            pool.startJob(job, i);
        }
        pool.wait();
        // Everything the jobs wrote is visible, and jobs held only by the pool are gone.
        for (unsigned long i = 0; i < n; ++i) EXPECT_EQ(out[i], round * (round + 1) / 2);
        EXPECT_EQ(destroyed.load(), int(n) * round);
    }
}

// Jobs and pauses around the polling time exercise both the polling and the
// sleeping hand-over; a lost wake-up would hang here.
TEST(ThreadParallelization, HandOverAcrossPollingAndSleeping) {
    class PausingJob : public ThreadParallelization::Job {
    public:
        PausingJob(std::atomic<long>& count, int micros) : count_(count), micros_(micros) {}
        void doJob() override {
            std::this_thread::sleep_for(std::chrono::microseconds(micros_));
            ++count_;
        }

    private:
        std::atomic<long>& count_;
        int micros_;
    };
    ThreadParallelization pool(3);
    std::atomic<long> count(0);
    for (int round = 0; round < 300; ++round) {
        for (unsigned long i = 0; i < 3; ++i) {
            std::shared_ptr<ThreadParallelization::Job> job =
                std::make_shared<PausingJob>(count, (round * 37 + int(i) * 53) % 160);
            pool.startJob(job, i);
        }
        if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(round % 120));
        pool.wait();
        ASSERT_EQ(count.load(), 3L * (round + 1));
    }
}

TEST(ThreadParallelization, StartJobOnABusySlotWaitsForItsJob) {
    class SlowJob : public ThreadParallelization::Job {
    public:
        explicit SlowJob(std::atomic<bool>& finished) : finished_(finished) {}
        void doJob() override {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished_ = true;
        }

    private:
        std::atomic<bool>& finished_;
    };
    ThreadParallelization pool(1);
    std::vector<long> out(1, 0);
    std::atomic<int> destroyed(0);
    std::atomic<bool> finished(false);
    std::shared_ptr<ThreadParallelization::Job> slow = std::make_shared<SlowJob>(finished);
    std::shared_ptr<ThreadParallelization::Job> fast = std::make_shared<CountingJob>(out, 0, 10, destroyed);
    pool.startJob(slow, 0);
    pool.startJob(fast, 0);  // returns only once the slow job is done
    EXPECT_TRUE(finished.load());
    pool.wait();
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(destroyed.load(), 0);  // the caller still holds its job
}

TEST(ThreadParallelization, AnEmptyJobLeavesTheSlotIdle) {
    ThreadParallelization pool(2);
    std::shared_ptr<ThreadParallelization::Job> none;
    pool.startJob(none, 1);
    EXPECT_EQ(pool.get_(1), nullptr);
    pool.wait();
}

TEST(ThreadParallelization, IndexErrors) {
    ThreadParallelization empty(0);
    empty.wait();
    std::shared_ptr<ThreadParallelization::Job> job = std::make_shared<ThrowingJob>("never");
    EXPECT_RAISES(empty.startJob(job, 0), "Exception Error: illegal thread number");
    ThreadParallelization pool(3);
    EXPECT_RAISES(pool.startJob(job, 3), "Exception Error: illegal thread number");
    EXPECT_RAISES(pool.get_(3), "Exception Error illegal thread number: 3 3!");
    EXPECT_RAISES(pool.set_(3, nullptr), "Exception Error illegal thread number: 3 3!");
    EXPECT_EQ(pool.get_(2), nullptr);
}

TEST(ThreadParallelization, AJobErrorIsRaisedByWaitAndThePoolStaysUsable) {
    ThreadParallelization pool(3);
    std::vector<long> out(3, 0);
    std::atomic<int> destroyed(0);
    std::shared_ptr<ThreadParallelization::Job> bad1 = std::make_shared<ThrowingJob>("first failure");
    std::shared_ptr<ThreadParallelization::Job> good = std::make_shared<CountingJob>(out, 1, 5, destroyed);
    std::shared_ptr<ThreadParallelization::Job> bad2 = std::make_shared<ThrowingJob>("second failure");
    pool.startJob(bad1, 0);
    pool.startJob(good, 1);
    pool.startJob(bad2, 2);
    try {
        pool.wait();
        FAIL() << "wait did not raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first failure");  // the first in slot order
    }
    EXPECT_EQ(out[1], 5);  // the other jobs ran to the end
    pool.wait();           // the errors were reported once

    std::shared_ptr<ThreadParallelization::Job> again = std::make_shared<CountingJob>(out, 0, 3, destroyed);
    pool.startJob(again, 0);
    pool.wait();
    EXPECT_EQ(out[0], 3);
}

TEST(ThreadParallelization, DestructionWaitsForBusyWorkers) {
    std::vector<long> out(2, 0);
    std::atomic<int> destroyed(0);
    {
        ThreadParallelization pool(2);
        for (unsigned long i = 0; i < 2; ++i) {
            std::shared_ptr<ThreadParallelization::Job> job =
                std::make_shared<CountingJob>(out, i, 7, destroyed, std::chrono::milliseconds(30));
            pool.startJob(job, i);
        }
        std::shared_ptr<ThreadParallelization::Job> bad = std::make_shared<ThrowingJob>("unreported");
        pool.startJob(bad, 0);  // its error must not escape the destructor
    }
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(destroyed.load(), 2);
}

// Many rounds with several jobs per slot (each startJob on a busy slot waits
// for the job before), random amounts of work and an occasional failing job:
// every job runs exactly once, and wait reports an error for exactly the
// rounds that had a failing job.
TEST(ThreadParallelization, StressNoJobIsLostAndEveryFailureIsReported) {
    class RandomJob : public ThreadParallelization::Job {
    public:
        RandomJob(std::atomic<long>& count, int work, bool fails) : count_(count), work_(work), fails_(fails) {}
        void doJob() override {
            volatile double sink = 0.0;
            for (int i = 0; i < work_; ++i) sink = sink + i;
            ++count_;
            if (fails_) throw std::runtime_error("job failed");
        }

    private:
        std::atomic<long>& count_;
        int work_;
        bool fails_;
    };
    std::mt19937 rng(20261213);
    for (unsigned long n = 1; n <= 6; ++n) {
        ThreadParallelization pool(n);
        std::atomic<long> count(0);
        long started = 0, failingRounds = 0, reported = 0;
        for (int round = 0; round < 300; ++round) {
            bool failing = false;
            const unsigned jobs = 1 + unsigned(rng() % (3 * n));
            for (unsigned k = 0; k < jobs; ++k) {
                const bool fails = rng() % 40 == 0;
                failing = failing || fails;
                std::shared_ptr<ThreadParallelization::Job> job =
                    std::make_shared<RandomJob>(count, int(rng() % 4000), fails);
                pool.startJob(job, rng() % n);
                ++started;
            }
            if (failing) ++failingRounds;
            try {
                pool.wait();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "job failed");
                ++reported;
            }
            ASSERT_EQ(count.load(), started) << n << " threads, round " << round;
        }
        EXPECT_EQ(reported, failingRounds) << n << " threads";
    }
}

// One round of counting jobs on every worker of the pool; true when each
// job ran exactly once.
bool runsARound(ThreadParallelization& pool) {
    const unsigned long n = pool.numberOfThreads();
    std::vector<long> out(n, 0);
    std::atomic<int> destroyed(0);
    for (unsigned long i = 0; i < n; ++i) {
        std::shared_ptr<ThreadParallelization::Job> job = std::make_shared<CountingJob>(out, i, long(i + 1), destroyed);
        pool.startJob(job, i);
    }
    pool.wait();
    for (unsigned long i = 0; i < n; ++i)
        if (out[i] != long(i + 1)) return false;
    return destroyed.load() == int(n);
}

// A released pool goes back to the process and is handed out again, its
// workers still running; pools leased at the same time are distinct. Only an
// idle pool of as many workers is reused, and one leased as idle is taken in
// the step that finds it: a second caller finds none. (Five workers: a size
// no other test of this file leases.)
TEST(ThreadParallelization, LeasedPoolsAreReusedAndExclusive) {
    EXPECT_EQ(ThreadParallelization::leaseIdle(5), nullptr);
    ASSERT_NE(ThreadParallelization::leaseIdle(0), nullptr);
    EXPECT_EQ(ThreadParallelization::leaseIdle(0)->numberOfThreads(), 0u);
    std::shared_ptr<ThreadParallelization> a = ThreadParallelization::lease(5);
    std::shared_ptr<ThreadParallelization> b = ThreadParallelization::lease(5);
    ASSERT_NE(a.get(), b.get());
    EXPECT_EQ(a->numberOfThreads(), 5u);
    EXPECT_TRUE(a->workersAlive());
    EXPECT_TRUE(runsARound(*a));
    EXPECT_TRUE(runsARound(*b));
    ThreadParallelization* first = a.get();
    a.reset();
    EXPECT_EQ(ThreadParallelization::leaseIdle(4), nullptr);
    EXPECT_EQ(ThreadParallelization::leaseIdle(6), nullptr);
    std::shared_ptr<ThreadParallelization> c = ThreadParallelization::leaseIdle(5);
    EXPECT_EQ(c.get(), first);
    EXPECT_EQ(ThreadParallelization::leaseIdle(5), nullptr);
    EXPECT_TRUE(runsARound(*c));
    // Given back, it is leased again by lease as by leaseIdle.
    c.reset();
    EXPECT_EQ(ThreadParallelization::lease(5).get(), first);
    EXPECT_EQ(ThreadParallelization::lease(2)->numberOfThreads(), 2u);
    EXPECT_EQ(ThreadParallelization::lease(0)->numberOfThreads(), 0u);
}

// One idle pool asked for by eight threads at once goes to one of them:
// each holds what it got until all have asked. (Seven workers: a size no
// other test of this file leases.)
TEST(ThreadParallelization, AnIdlePoolIsLeasedToOneCallerAlone) {
    ThreadParallelization::lease(7).reset();
    std::atomic<int> asked{0}, got{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&] {
            const std::shared_ptr<ThreadParallelization> pool = ThreadParallelization::leaseIdle(7);
            if (pool) ++got;
            ++asked;
            while (asked.load() < 8) std::this_thread::yield();
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(got.load(), 1);
}

// A pool released with a job still running and an error not yet collected
// comes back clean: the job has finished and the old error is not raised
// on the next holder.
TEST(ThreadParallelization, AReleasedPoolComesBackClean) {
    std::shared_ptr<ThreadParallelization> pool = ThreadParallelization::lease(6);
    ThreadParallelization* raw = pool.get();
    std::vector<long> out(1, 0);
    std::atomic<int> destroyed(0);
    std::shared_ptr<ThreadParallelization::Job> bad = std::make_shared<ThrowingJob>("left behind");
    std::shared_ptr<ThreadParallelization::Job> slow =
        std::make_shared<CountingJob>(out, 0, 7, destroyed, std::chrono::milliseconds(30));
    pool->startJob(bad, 0);
    pool->startJob(slow, 1);
    slow.reset();
    pool.reset();
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(destroyed.load(), 1);
    pool = ThreadParallelization::lease(6);
    ASSERT_EQ(pool.get(), raw);
    EXPECT_NO_THROW(pool->wait());
    EXPECT_TRUE(runsARound(*pool));
}

// Idle workers of a released pool sleep: over a pause they use next to no
// processor time (four spinning workers would use about four times the pause).
TEST(ThreadParallelization, IdleWorkersDoNotSpin) {
    const auto processSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    std::shared_ptr<ThreadParallelization> pool = ThreadParallelization::lease(4);
    ASSERT_TRUE(runsARound(*pool));
    pool.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the polling time
    const double before = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LT(processSeconds() - before, 0.1);
}

// After fork() the child has none of the parent's workers: a pool from
// before the fork refuses work instead of hanging, and destroying it does
// not hang; leased pools in the child are new and work. The parent's pools
// go on working.
TEST(ThreadParallelization, AForkedChildBuildsItsOwnWorkers) {
    // Both pools run a round before the fork, so that their workers have
    // finished starting: a thread still inside its start-up may hold a lock
    // of the allocator (the address sanitizer's, which takes none around
    // fork), and the child would inherit it held.
    std::shared_ptr<ThreadParallelization> held = ThreadParallelization::lease(3);
    ASSERT_TRUE(runsARound(*held));
    {
        std::shared_ptr<ThreadParallelization> idle = ThreadParallelization::lease(3);
        ASSERT_TRUE(runsARound(*idle));
    }  // an idle pool in the store as well
    const int code = TessrinTest::exitCodeOfChild(
        [&]() -> int {
            if (held->workersAlive()) return 1;
            std::shared_ptr<ThreadParallelization::Job> job = std::make_shared<ThrowingJob>("never");
            if (!TessrinTest::raisesWith(TessrinTest::quietErrorOf([&] { held->startJob(job, 0); }),
                                         "Exception Error the worker threads of this pool do not exist in this "
                                         "process (fork)"))
                return 2;
            if (!TessrinTest::raisesWith(TessrinTest::quietErrorOf([&] { held->wait(); }),
                                         "Exception Error the worker threads of this pool do not exist in this "
                                         "process (fork)"))
                return 3;
            std::shared_ptr<ThreadParallelization> fresh = ThreadParallelization::lease(3);
            if (fresh.get() == held.get() || !fresh->workersAlive()) return 4;
            if (!runsARound(*fresh)) return 5;
            held.reset();
            fresh.reset();
            std::shared_ptr<ThreadParallelization> again = ThreadParallelization::lease(3);
            if (!runsARound(*again)) return 6;
            return 0;
        },
        false);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(held->workersAlive());
    EXPECT_TRUE(runsARound(*held));
}

// Under an address-space limit that leaves no room for a thread's stack, a
// pool that cannot start its workers says so by name (the bare system error
// said only "Resource temporarily unavailable"), joins those it started and
// leaves the process working; the room counted for one thread covers its
// stack.
TEST(ThreadParallelization, AWorkerThatCannotStartIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps its shadow memory beyond any such limit";
#endif
    EXPECT_GE(ThreadParallelization::threadAddressSpace(), 1024.0 * 1024.0);
    const int code = TessrinTest::exitCodeOfChild([] {
        std::ifstream statm("/proc/self/statm");
        double pages = 0.0;
        if (!(statm >> pages)) return 1;
        struct rlimit limit;
        if (::getrlimit(RLIMIT_AS, &limit) != 0) return 2;
        // A quarter of one thread's room above what the process maps.
        limit.rlim_cur = static_cast<rlim_t>(pages * static_cast<double>(::sysconf(_SC_PAGESIZE)) +
                                             ThreadParallelization::threadAddressSpace() / 4.0);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        // More threads than the stacks of ended threads that the system
        // keeps for reuse.
        const std::string error = TessrinTest::quietErrorOf([] { ThreadParallelization pool(64); });
        if (error.rfind("Exception Error could not start worker thread ", 0) != 0) return 4;
        if (error.find(" of 64 (") == std::string::npos) return 5;
        if (error.find("): the system has no room for its stack: ") == std::string::npos) return 6;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A process that ends normally (static destructors and all) while its store
// holds idle workers and while it holds a leased pool ends at once.
TEST(ThreadParallelization, ProcessExitWithLiveWorkers) {
    const int code = TessrinTest::exitCodeOfChild(
        [] {
            ThreadParallelization::lease(4).reset();
            static std::shared_ptr<ThreadParallelization> kept = ThreadParallelization::lease(2);
            return runsARound(*kept) ? 0 : 1;
        },
        true);
    EXPECT_EQ(code, 0);
}

}  // namespace ThreadParallelizationTestUnit
}  // namespace
