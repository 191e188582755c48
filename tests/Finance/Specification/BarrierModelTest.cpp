#include <gtest/gtest.h>

#include <memory>

#include <cereal/types/memory.hpp>

#include "Finance/Specification/BarrierPayoff.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BarrierModelTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

std::shared_ptr<BarrierPayoff> rebate(double amount = 1.0, ptime expiry = ptime()) {
    return std::make_shared<BarrierPayoff>("R", expiry, nullptr, std::make_shared<PayoffStructure>(amount));
}

std::shared_ptr<BarrierDefinition> barrier(const std::string& from, const std::string& to, double level = 100,
                                           std::shared_ptr<BarrierPayoff> payoff = rebate()) {
    return std::make_shared<BarrierDefinition>(at(from), at(to), payoff, level, true);
}

std::string scheduleError(const BarrierSchedule::Barriers& up, const BarrierSchedule::Barriers& down) {
    return TessrinTest::quietErrorOf([&] { BarrierSchedule(up, down); });
}

// Exercise windows written without the schedule's checks.
struct UncheckedWindows : Zureduzad::Utilities::Clonable {
    std::string getClassName() const override { return "UncheckedWindows"; }
    std::vector<ptime> starts, ends;
    std::vector<std::shared_ptr<PayoffStructure>> payoffs;
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Zureduzad::Utilities::Clonable>(this)),
           cereal::make_nvp("startDates_", starts), cereal::make_nvp("endDates_", ends),
           cereal::make_nvp("payoffs_", payoffs));
    }
};

}  // namespace

TEST(BarrierSchedule, OverlapOfTwoWindows) {
    const auto a = barrier("2025-01-01", "2025-01-31"), b = barrier("2025-01-10", "2025-01-20");
    EXPECT_FALSE(a->overlap(*b));  // one-sided: a's ends lie outside b
    EXPECT_TRUE(b->overlap(*a));
    EXPECT_TRUE(a->overlapsEitherWay(*b));
    EXPECT_TRUE(barrier("2025-01-01", "2025-01-10")->overlapsEitherWay(*barrier("2025-01-10", "2025-01-20")));
    EXPECT_FALSE(barrier("2025-01-01", "2025-01-09")->overlapsEitherWay(*barrier("2025-01-10", "2025-01-20")));
}

TEST(BarrierSchedule, ChecksOnTheSortedLists) {
    struct Case {
        const char* name;
        BarrierSchedule::Barriers up, down;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}, ""},
        {"touching down windows", {}, {barrier("2025-01-01", "2025-01-10"), barrier("2025-01-10", "2025-01-20")},
         "Two Down Barriers overlap!"},
        {"nested up windows, outer first", {barrier("2025-01-01", "2025-01-31"), barrier("2025-01-10", "2025-01-20")},
         {}, "Two Up Barriers overlap!"},
        {"nested up windows, inner first", {barrier("2025-01-10", "2025-01-20"), barrier("2025-01-01", "2025-01-31")},
         {}, "Two Up Barriers overlap!"},
        {"overlap hidden by the caller's order",
         {barrier("2025-01-01", "2025-01-05"), barrier("2025-01-10", "2025-01-12"), barrier("2025-01-04", "2025-01-06")},
         {}, "Two Up Barriers overlap!"},
        {"disjoint up windows in any order",
         {barrier("2025-01-01", "2025-01-03"), barrier("2025-01-10", "2025-01-12"), barrier("2025-01-04", "2025-01-06")},
         {}, ""},
        {"down above an overlapping up", {barrier("2025-01-03", "2025-01-08", 110)},
         {barrier("2025-01-01", "2025-01-05", 120)}, "Down barrier is above Up Barrier!"},
        {"down equal to an overlapping up", {barrier("2025-01-03", "2025-01-08", 110)},
         {barrier("2025-01-01", "2025-01-05", 110)}, ""},
        {"down above an up of another window", {barrier("2025-01-03", "2025-01-08", 110)},
         {barrier("2025-01-01", "2025-01-02", 120)}, ""},
        {"down window containing the up window", {barrier("2025-01-03", "2025-01-04", 110)},
         {barrier("2025-01-01", "2025-01-10", 120)}, "Down barrier is above Up Barrier!"},
        {"null barrier", {nullptr}, {}, "BarrierSchedule: barrier must not be null!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = scheduleError(c.up, c.down);
        if (c.error.empty())
            EXPECT_EQ(what, "");
        else
            EXPECT_TRUE(TessrinTest::raisesWith(what, "Exception " + c.error));
    }
}

TEST(BarrierSchedule, SortsLatestEndFirstAndAppendsUnchecked) {
    const auto b1 = barrier("2025-01-01", "2025-01-03"), b2 = barrier("2025-01-10", "2025-01-12"),
               b3 = barrier("2025-01-04", "2025-01-06");
    BarrierSchedule s({b1, b2, b3}, {});
    EXPECT_EQ(s.getUpBarriers(), (BarrierSchedule::Barriers{b2, b3, b1}));  // shared, not copied
    const auto late = barrier("2024-01-01", "2026-01-01", 10);
    s.addUpBarrier(late);
    s.addDownBarrier(barrier("2025-01-01", "2025-01-31", 500));
    EXPECT_EQ(s.getUpBarriers().back(), late);
    EXPECT_RAISES(s.addUpBarrier(nullptr), "Exception BarrierSchedule: barrier must not be null!");
}

TEST(BarrierSchedule, CriticalPointsAndDatesDescendIntoNestedSchedules) {
    const auto inner = std::make_shared<BarrierSchedule>(
        BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier(
                                         "2025-03-01", "2025-03-10", 90,
                                         std::make_shared<BarrierPayoff>("in", ptime(), nullptr,
                                                                         std::make_shared<PayoffStructure>(
                                                                             OptionType::Call, -1)))});
    const auto nested = std::make_shared<BarrierPayoff>("N", ptime(), inner,
                                                        std::make_shared<PayoffStructure>(OptionType::Put, 70));
    const BarrierSchedule s({barrier("2025-01-01", "2025-01-31", 100, nested)},
                            {barrier("2025-02-01", "2025-02-10", 100)});
    std::set<double> points;
    s.getCriticalSpotPoints(points);
    EXPECT_EQ(points, (std::set<double>{0, 70, 90, 100, 1e11}));
    std::set<ptime> dates;
    s.getDates(dates, dates);
    EXPECT_EQ(dates, (std::set<ptime>{at("2025-01-01"), at("2025-01-31"), at("2025-02-01"), at("2025-02-10"),
                                      at("2025-03-01"), at("2025-03-10")}));
}

TEST(BarrierPayoffAndExerciseSchedule, ConstructionChecks) {
    EXPECT_RAISES(BarrierPayoff("P", ptime(), nullptr, nullptr), "Exception payoff must not be null!");
    EXPECT_RAISES(BarrierDefinition(at("2025-01-01"), at("2025-01-02"), nullptr, 1, true),
                  "Exception BarrierDefinition: barrier payoff must not be null!");
    const auto payoff = std::make_shared<PayoffStructure>(1.0);
    EXPECT_NO_THROW(ExerciseSchedule({}, {}, {}));
    EXPECT_RAISES(ExerciseSchedule({at("2024-01-01"), at("2024-02-01")}, {at("2024-03-01")}, {payoff}),
                  "Exception ExerciseSchedule::ExerciseSchedule: Number of startdates does not equal number of "
                  "enddates");
    EXPECT_RAISES(ExerciseSchedule({at("2024-01-31 12:00:00")}, {at("2024-01-30 12:00:00")}, {payoff}),
                  "Exception ExerciseSchedule::ExerciseSchedule: Startdate 20240131T120000 is after enddate "
                  "20240130T120000");
    EXPECT_NO_THROW(ExerciseSchedule({at("2024-01-31")}, {at("2024-01-31")}, {payoff}));
    // Consumers read one payoff per window.
    EXPECT_RAISES(ExerciseSchedule({at("2024-01-01"), at("2024-02-01"), at("2024-03-01")},
                                   {at("2024-01-10"), at("2024-02-10"), at("2024-03-10")}, {payoff}),
                  "Exception ExerciseSchedule::ExerciseSchedule: Number of payoffs (1) does not equal number of "
                  "windows (3)");
    EXPECT_RAISES(ExerciseSchedule({at("2024-01-01")}, {at("2024-01-10")}, {nullptr}),
                  "Exception ExerciseSchedule::ExerciseSchedule: payoff of window 0 is null");

    std::set<double> points;
    BarrierPayoff("P", ptime(), nullptr, std::make_shared<PayoffStructure>(OptionType::Put, 50)).getCriticalSpotPoints(
        points);
    EXPECT_EQ(points, (std::set<double>{0, 50, 1e11}));
}

TEST(BarrierPayoffAndExerciseSchedule, RoundTripsShareObjects) {
    const auto payoff = std::make_shared<PayoffStructure>(OptionType::Call, 100);
    const auto exercise = std::make_shared<ExerciseSchedule>(
        std::vector<ptime>{at("2024-01-01"), at("2024-02-01")}, std::vector<ptime>{at("2024-01-10"), at("2024-02-10")},
        std::vector<std::shared_ptr<PayoffStructure>>{payoff, payoff});
    const auto schedule = std::make_shared<BarrierSchedule>(
        BarrierSchedule::Barriers{barrier("2025-01-01", "2025-01-31", 120, rebate(3, at("2025-06-30")))},
        BarrierSchedule::Barriers{barrier("2025-01-01", "2025-01-31", 80)});
    const auto bp = std::make_shared<BarrierPayoff>("BP", at("2025-06-30"), schedule, payoff, exercise);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BarrierPayoff>>(TessrinTest::jsonText(bp)),
                             TessrinTest::binaryRoundTrip(bp)}) {
        EXPECT_EQ(back->getId(), "BP");
        EXPECT_EQ(back->getExpiry(), at("2025-06-30"));
        ASSERT_TRUE(back->getExerciseSchedule());
        const auto& payoffs = back->getExerciseSchedule()->getPayoffs();
        ASSERT_EQ(payoffs.size(), 2u);
        EXPECT_EQ(payoffs[0], payoffs[1]);
        EXPECT_EQ(payoffs[0], back->getPayoff());  // written once, shared again
        ASSERT_EQ(back->getBarriers()->getUpBarriers().size(), 1u);
        EXPECT_EQ(back->getBarriers()->getUpBarriers()[0]->getLevel(), 120);
        EXPECT_EQ(back->getBarriers()->getUpBarriers()[0]->getBarrierPayoff()->getPayoff()->value(5), 3);
        EXPECT_EQ(back->getBarriers()->getDownBarriers()[0]->getEndDate(), at("2025-01-31"));
    }
}

TEST(BarrierPayoffAndExerciseSchedule, LoadRefusesMissingPayoffsAndUnequalWindows) {
    // A barrier payoff written without its payoff.
    BarrierPayoff empty;
    const auto noPayoff = TessrinTest::jsonText(empty);
    EXPECT_RAISES(TessrinTest::fromJsonText<BarrierPayoff>(noPayoff), "Exception payoff must not be null!");
    BarrierDefinition noBarrierPayoff;
    EXPECT_RAISES(TessrinTest::fromJsonText<BarrierDefinition>(TessrinTest::jsonText(noBarrierPayoff)),
                  "Exception BarrierDefinition: barrier payoff must not be null!");
    // Two windows and one payoff, in the layout of an exercise schedule.
    UncheckedWindows windows;
    windows.starts = {at("2024-01-01"), at("2024-02-01")};
    windows.ends = {at("2024-01-10"), at("2024-02-10")};
    windows.payoffs = {std::make_shared<PayoffStructure>(1.0)};
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<ExerciseSchedule>(TessrinTest::jsonText(windows)),
                           "Exception ExerciseSchedule::ExerciseSchedule: Number of payoffs (1)");
}

}  // namespace BarrierModelTestUnit
}  // namespace
