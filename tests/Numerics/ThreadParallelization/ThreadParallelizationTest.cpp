#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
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

}  // namespace ThreadParallelizationTestUnit
}  // namespace
