#include <gtest/gtest.h>

#include <sstream>

#include "Numerics/Optimization/CheckPointing.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CheckPointingTestUnit {

using Zureduzad::Numerics::Optimization::CheckPointSchedule;
typedef std::vector<std::uint64_t> Steps;

namespace {

struct Entry {
    std::uint64_t restore, goTo;
    Steps snapshots;
};

void expectSchedule(const CheckPointSchedule& schedule, const Steps& forward, const std::vector<Entry>& backward) {
    EXPECT_EQ(schedule.getForwardSchedule().snapshotSteps, forward);
    EXPECT_EQ(schedule.getForwardSchedule().restoreStep, 0u);
    EXPECT_EQ(schedule.getForwardSchedule().goToStep, schedule.getNumberOfSteps() - 1);
    for (std::size_t i = 0; i < backward.size(); ++i) {
        const CheckPointSchedule::Schedule& s = schedule.getBackwardSchedule(i);
        EXPECT_EQ(s.restoreStep, backward[i].restore) << "entry " << i;
        EXPECT_EQ(s.goToStep, backward[i].goTo) << "entry " << i;
        EXPECT_EQ(s.snapshotSteps, backward[i].snapshots) << "entry " << i;
    }
}

// Replays the schedule as a path generator would: forward sweep storing states
// at the forward snapshots, then per backward step a restore and a re-advance.
// Checks that every restore finds a stored state, the store never exceeds s
// states and the total recomputation equals numforw.
void replay(std::uint64_t n, std::uint64_t s) {
    CheckPointSchedule schedule(n, s, {}, false);
    std::vector<std::uint64_t> store;
    for (std::uint64_t step = 0; step < n; ++step)
        if (schedule.getForwardSchedule().snapshot(step)) store.push_back(step);
    ASSERT_LE(store.size(), s);
    std::uint64_t forwardSteps = n - 1;
    for (std::uint64_t e = n; e-- > 0;) {
        const CheckPointSchedule::Schedule& back = schedule.getBackwardSchedule(e);
        ASSERT_EQ(back.goToStep, e);
        while (!store.empty() && store.back() > back.restoreStep) store.pop_back();
        ASSERT_FALSE(store.empty() && back.restoreStep != e) << "n " << n << " s " << s << " step " << e;
        if (back.restoreStep != e) {
            ASSERT_EQ(store.back(), back.restoreStep) << "n " << n << " s " << s << " step " << e;
        }
        for (std::uint64_t step = back.restoreStep + 1; step <= e; ++step) {
            if (back.snapshot(step)) store.push_back(step);
        }
        forwardSteps += e - back.restoreStep;
        ASSERT_LE(store.size(), s);
    }
    // the first forward sweep to n - 1 and the re-advances are all the advances
    EXPECT_EQ(forwardSteps, CheckPointSchedule::numforw(n, s)) << "n " << n << " s " << s;
}

}  // namespace

TEST(CheckPointSchedule, PublishedSmallSchedules) {
    expectSchedule(CheckPointSchedule(3, 1, {}, false), {0}, {{0, 0, {}}, {0, 1, {}}, {2, 2, {}}});
    expectSchedule(CheckPointSchedule(6, 2, {}, false), {0, 3},
                   {{0, 0, {}}, {1, 1, {}}, {0, 2, {1}}, {3, 3, {}}, {3, 4, {}}, {5, 5, {}}});
    const CheckPointSchedule ten(10, 3, {}, false);
    EXPECT_EQ(ten.getForwardSchedule().snapshotSteps, (Steps{0, 4, 7}));
    EXPECT_EQ(ten.getBackwardSchedule(3).restoreStep, 0u);
    EXPECT_EQ(ten.getBackwardSchedule(3).goToStep, 3u);
    EXPECT_EQ(ten.getBackwardSchedule(3).snapshotSteps, (Steps{1, 2}));
    EXPECT_EQ(ten.getBackwardSchedule(6).restoreStep, 4u);
    EXPECT_EQ(ten.getBackwardSchedule(6).snapshotSteps, (Steps{5}));
    for (std::uint64_t s : {0u, 1u, 5u}) expectSchedule(CheckPointSchedule(1, s, {}, false), {}, {{0, 0, {}}});
}

TEST(CheckPointSchedule, VerboseActionLines) {
    testing::internal::CaptureStdout();
    CheckPointSchedule(3, 1, {7, 8}, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " takeshot at 0\n advance  to 2\n firsturn at 2\n\n restore  at 0\n advance  to 1\n youturn  at 1\n"
              " restore  at 0\n youturn  at 0\n");
}

TEST(CheckPointSchedule, ReplayedSchedulesStayWithinTheStoreAndCostNumforw) {
    for (std::uint64_t n : {2u, 3u, 5u, 6u, 10u, 17u, 50u, 101u})
        for (std::uint64_t s : {1u, 2u, 3u, 4u, 7u}) replay(n, s);
}

TEST(CheckPointSchedule, Errors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    using TessrinTest::errorOf;
    EXPECT_EQ(errorOf([] { CheckPointSchedule(0, 3, {}, false); }).rfind("Exception Error 1: CheckPointing.cpp, (", 0),
              0u);
    EXPECT_EQ(errorOf([] { CheckPointSchedule(2, 0, {}, false); })
                  .rfind("Exception Error number of stored check points 1 exceeds buffer size 0: ", 0),
              0u);
    CheckPointSchedule schedule(4, 2, {}, false);
    EXPECT_EQ(errorOf([&] { schedule.getBackwardSchedule(4); }).rfind("Exception ERROR illegal time index 4: ", 0),
              0u);
    std::int32_t c = -2;
    std::uint64_t cur = 0, end = 3;
    EXPECT_EQ(errorOf([&] { schedule.revolve(c, cur, end); }).rfind("Exception Error invalid input data -2 0 3: ", 0),
              0u);
    EXPECT_EQ(errorOf([] { CheckPointSchedule::expense(5, 0); }).rfind("Exception Error buffer size < 1: ", 0), 0u);
    EXPECT_EQ(errorOf([] { CheckPointSchedule::numforw(5, 0); }).rfind("Exception Error buffer size < 1: ", 0), 0u);
    EXPECT_EQ(errorOf([] { CheckPointSchedule::expense(0, 2); }).rfind("Exception Error steps < 1: ", 0), 0u);
}

TEST(CheckPointSchedule, CountingFunctions) {
    EXPECT_EQ(CheckPointSchedule::numforw(10, 3), 15u);
    EXPECT_EQ(CheckPointSchedule::numforw(100, 5), 316u);
    EXPECT_EQ(CheckPointSchedule::numforw(1, 4), 0u);
    EXPECT_EQ(CheckPointSchedule::numforw(6, 2), 8u);
    EXPECT_DOUBLE_EQ(CheckPointSchedule::expense(10, 3), 1.5);
}

TEST(CheckPointSchedule, SnapshotCursorAndPrint) {
    CheckPointSchedule::Schedule s;
    s.snapshotSteps = {1, 4};
    std::vector<bool> answers;
    for (std::uint64_t step : {0u, 1u, 2u, 4u, 5u, 1u}) answers.push_back(s.snapshot(step));
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true, false, true}));
    CheckPointSchedule::Schedule empty;
    EXPECT_FALSE(empty.snapshot(0));

    CheckPointSchedule::Schedule record;
    record.restoreStep = 0;
    record.goToStep = 2;
    record.snapshotSteps = {1};
    std::ostringstream os;
    EXPECT_EQ(&record.print(os), &os);
    EXPECT_EQ(os.str(), "Schedule restore 0 and go to 2 CS[]= 1\n");
}

TEST(CheckPointSchedule, CheckpointsPlanner) {
    Steps list;
    CheckPointSchedule::checkpoints(list, 0, 10, 3);
    EXPECT_EQ(list, (Steps{3, 5, 7}));
    list = {5, 9};
    CheckPointSchedule::checkpoints(list, 3, 10, 3);
    EXPECT_EQ(list, (Steps{4, 5, 7}));
    list.clear();
    CheckPointSchedule::checkpoints(list, 0, 2, 1);
    EXPECT_EQ(list, (Steps{1}));
    // outside the domain: a full list is left alone
    list = {1, 2, 3, 4};
    CheckPointSchedule::checkpoints(list, 6, 10, 2);
    EXPECT_EQ(list, (Steps{1, 2, 3, 4}));
}

}  // namespace CheckPointingTestUnit
}  // namespace
