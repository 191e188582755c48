#include <gtest/gtest.h>

#include <sstream>

#include <cereal/archives/json.hpp>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Utils/ScheduleGenerator.h"
#include "support/LogCapture.h"

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::gregorian::date;
using boost::posix_time::ptime;
using Dates = std::vector<date>;

namespace {
std::shared_ptr<const HolidayCalendar> weekends() {
    auto cal = std::make_shared<SimpleHolidayCalendar>("WE");
    cal->setWeekdayAsHoliday(0);
    cal->setWeekdayAsHoliday(6);
    return cal;
}
date rolled(date d, const std::shared_ptr<const HolidayCalendar>& cal, RollConvention::Type t, date ref = date(2022, 1, 3)) {
    ScheduleGenerator::rollDate(d, cal, RollConvention(t), ref);
    return d;
}
Dates generate(date s, date e, Period p, RollConvention::Type c, ScheduleSpecification::Rule rule,
               const std::shared_ptr<const HolidayCalendar>& cal = weekends()) {
    Dates out{date(1999, 1, 1)};
    ScheduleGenerator::generate(out, s, e, p, RollConvention(c), cal, rule);
    return out;
}
}  // namespace

TEST(RollConventionTest, NamesAndPersistence) {
    const char* names[] = {"Following", "ModifiedFollowing", "ModifiedFollowingEOM",
                           "Preceding", "ModifiedPreceding", "Unadjusted"};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(RollConvention(static_cast<RollConvention::Type>(t)).toString(), names[t]);
        EXPECT_EQ(RollConvention::fromString(names[t]), t);
    }
    EXPECT_EQ(RollConvention(static_cast<RollConvention::Type>(7)).toString(), "Error");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const char* bad : {"following", "Error", "", "Following "}) {
        try {
            RollConvention::fromString(bad);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(std::string("Exception Unknown rollconvention ") + bad + ": ", 0), 0u);
        }
    }
    std::stringstream ss;
    {
        cereal::JSONOutputArchive ar(ss);
        ar(cereal::make_nvp("roll_", RollConvention(RollConvention::ModifiedFollowing)),
           cereal::make_nvp("bad", RollConvention(static_cast<RollConvention::Type>(7))));
    }
    EXPECT_NE(ss.str().find("\"type_\": \"ModifiedFollowing\""), std::string::npos);
    cereal::JSONInputArchive ar(ss);
    RollConvention back;
    ar(back);
    EXPECT_EQ(back.getType(), RollConvention::ModifiedFollowing);
    EXPECT_THROW(ar(back), std::runtime_error);
}

TEST(ScheduleGeneratorTest, RollDate) {
    const auto cal = weekends();
    const date saturday(2022, 4, 30);
    EXPECT_EQ(rolled(saturday, cal, RollConvention::Following), date(2022, 5, 2));
    EXPECT_EQ(rolled(saturday, cal, RollConvention::ModifiedFollowing), date(2022, 4, 29));
    EXPECT_EQ(rolled(saturday, cal, RollConvention::Preceding), date(2022, 4, 29));
    EXPECT_EQ(rolled(saturday, cal, RollConvention::Unadjusted), saturday);
    EXPECT_EQ(rolled(date(2022, 4, 29), cal, RollConvention::ModifiedPreceding), date(2022, 4, 29));
    EXPECT_EQ(rolled(date(2022, 5, 14), cal, RollConvention::ModifiedFollowing), date(2022, 5, 16));
    // ModifiedFollowingEOM: the month-end step follows the reference date.
    EXPECT_EQ(rolled(date(2022, 6, 15), cal, RollConvention::ModifiedFollowingEOM, date(2022, 4, 29)), date(2022, 6, 30));
    EXPECT_EQ(rolled(date(2022, 8, 15), cal, RollConvention::ModifiedFollowingEOM, date(2022, 4, 29)), date(2022, 8, 31));
    EXPECT_EQ(rolled(date(2022, 7, 15), cal, RollConvention::ModifiedFollowingEOM, date(2022, 4, 29)), date(2022, 7, 29));
    EXPECT_EQ(rolled(date(2022, 6, 15), cal, RollConvention::ModifiedFollowingEOM, date(2022, 4, 28)), date(2022, 6, 15));
    EXPECT_EQ(rolled(saturday, cal, RollConvention::ModifiedFollowingEOM, date(2022, 4, 28)), date(2022, 4, 29));
    // An empty calendar has no holidays; under ModifiedFollowingEOM the month end is then the last calendar day.
    const std::shared_ptr<const HolidayCalendar> none;
    for (int t = 0; t < 6; ++t) {
        if (t == RollConvention::ModifiedFollowingEOM) continue;
        EXPECT_EQ(rolled(saturday, none, static_cast<RollConvention::Type>(t)), saturday);
    }
    EXPECT_EQ(rolled(date(2022, 6, 15), none, RollConvention::ModifiedFollowingEOM, date(2022, 4, 30)), date(2022, 6, 30));
    EXPECT_EQ(rolled(date(2022, 6, 15), none, RollConvention::ModifiedFollowingEOM, date(2022, 4, 29)), date(2022, 6, 15));

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (int t : {4, 9}) {
        date d = saturday;
        try {
            ScheduleGenerator::rollDate(d, cal, RollConvention(static_cast<RollConvention::Type>(t)), d);
            FAIL() << t;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Exception ScheduleGenerator::rollDate: Rollconvention not implemented", 0), 0u);
        }
        EXPECT_EQ(d, saturday);
    }
}

TEST(ScheduleGeneratorTest, GenerateForwardAndBackward) {
    using Rule = ScheduleSpecification;
    const date s(2021, 1, 15), e(2021, 7, 15);
    EXPECT_EQ(generate(s, e, Period(0, 3, 0), RollConvention::Following, Rule::Forward),
              (Dates{s, date(2021, 4, 15), e}));
    EXPECT_EQ(generate(s, e, Period(0, 4, 0), RollConvention::Following, Rule::Forward),
              (Dates{s, date(2021, 5, 17), e}));
    EXPECT_EQ(generate(s, e, Period(0, 4, 0), RollConvention::Following, Rule::Backward),
              (Dates{s, date(2021, 3, 15), e}));
    EXPECT_EQ(generate(s, s, Period(0, 4, 0), RollConvention::Following, Rule::Forward), (Dates{s}));
    EXPECT_EQ(generate(s, s, Period(0, 4, 0), RollConvention::Following, Rule::Backward), (Dates{s}));
    EXPECT_EQ(generate(e, s, Period(0, 4, 0), RollConvention::Following, Rule::Backward), (Dates{e}));
    EXPECT_EQ(generate(e, s, Period(0, 4, 0), RollConvention::Following, Rule::Forward), (Dates{e}));
    EXPECT_TRUE(generate(s, e, Period(0, 4, 0), RollConvention::Following, static_cast<Rule::Rule>(2)).empty());
    // Dates come from the anchor with the multiplied period, month ends kept.
    EXPECT_EQ(generate(date(2021, 1, 30), date(2021, 3, 31), Period(0, 1, 0), RollConvention::Unadjusted, Rule::Forward),
              (Dates{date(2021, 1, 30), date(2021, 2, 28), date(2021, 3, 30), date(2021, 3, 31)}));
    EXPECT_EQ(generate(date(2021, 4, 30), date(2021, 7, 31), Period(0, 1, 0), RollConvention::Unadjusted, Rule::Forward),
              (Dates{date(2021, 4, 30), date(2021, 5, 31), date(2021, 6, 30), date(2021, 7, 31)}));
    EXPECT_EQ(generate(date(2021, 1, 1), date(2021, 4, 30), Period(0, 1, 0), RollConvention::Unadjusted, Rule::Backward),
              (Dates{date(2021, 1, 1), date(2021, 1, 31), date(2021, 2, 28), date(2021, 3, 31), date(2021, 4, 30)}));
    // One-day period over a weekend: the Monday three times.
    EXPECT_EQ(generate(date(2021, 1, 14), date(2021, 1, 19), Period(0, 0, 1), RollConvention::Following, Rule::Forward),
              (Dates{date(2021, 1, 14), date(2021, 1, 15), date(2021, 1, 18), date(2021, 1, 18), date(2021, 1, 18),
                     date(2021, 1, 19)}));
}

TEST(ScheduleGeneratorTest, GenerateOnDateTimesTakesTheEndTime) {
    const ptime s(date(2021, 1, 15), boost::posix_time::hours(9));
    const ptime e(date(2021, 7, 15), boost::posix_time::time_duration(17, 30, 0));
    std::vector<ptime> out(7);
    ScheduleGenerator::generate(out, s, e, Period(0, 3, 0), RollConvention(RollConvention::Following), weekends(),
                                ScheduleSpecification::Forward);
    const boost::posix_time::time_duration end(17, 30, 0);
    EXPECT_EQ(out, (std::vector<ptime>{ptime(date(2021, 1, 15), end), ptime(date(2021, 4, 15), end),
                                       ptime(date(2021, 7, 15), end)}));
}

TEST(ScheduleGeneratorTest, StandingPeriodsAndBadRollsRaise) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const date s(2021, 1, 15), e(2021, 7, 15);
    for (const Period& p : {Period(0, 0, 0), Period(1, -12, 0), Period(0, 0, -1), Period(0, -1, 0), Period(0, 1, -40)}) {
        for (auto rule : {ScheduleSpecification::Forward, ScheduleSpecification::Backward}) {
            Dates out{s};
            try {
                ScheduleGenerator::generate(out, s, e, p, RollConvention(RollConvention::Following), weekends(), rule);
                FAIL() << p.getNumYears() << "/" << p.getNumMonths() << "/" << p.getNumDays();
            } catch (const std::runtime_error& err) {
                EXPECT_NE(std::string(err.what()).find("does not move the dates away from the anchor"), std::string::npos);
            }
            EXPECT_TRUE(out.empty());
        }
    }
    // A roll error inside generate: the date list empties, the date-time list stays.
    Dates out{s};
    EXPECT_THROW(ScheduleGenerator::generate(out, date(2021, 1, 1), e, Period(0, 0, 1),
                                             RollConvention(RollConvention::ModifiedPreceding), weekends(),
                                             ScheduleSpecification::Forward),
                 std::runtime_error);
    EXPECT_TRUE(out.empty());
    std::vector<ptime> kept{ptime(s)};
    EXPECT_THROW(ScheduleGenerator::generate(kept, ptime(date(2021, 1, 1)), ptime(e), Period(0, 0, 1),
                                             RollConvention(RollConvention::ModifiedPreceding), weekends(),
                                             ScheduleSpecification::Forward),
                 std::runtime_error);
    EXPECT_EQ(kept, std::vector<ptime>{ptime(s)});
}

TEST(ScheduleSpecificationTest, StartMustNotFollowEnd) {
    const ptime s(date(2021, 1, 15)), e(date(2022, 1, 15));
    const ScheduleSpecification spec(s, e, Period(0, 6, 0), ScheduleSpecification::Forward,
                                     RollConvention(RollConvention::Following), nullptr);
    EXPECT_EQ(spec.start_, s);
    EXPECT_EQ(spec.tenor_, Period(0, 6, 0));
    EXPECT_FALSE(spec.calendar_);
    EXPECT_NO_THROW(ScheduleSpecification(s, s, Period(0, 6, 0), ScheduleSpecification::Forward,
                                          RollConvention(RollConvention::Following), nullptr));
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    try {
        ScheduleSpecification(e, s, Period(0, 6, 0), ScheduleSpecification::Forward,
                              RollConvention(RollConvention::Following), nullptr);
        FAIL();
    } catch (const std::runtime_error& err) {
        EXPECT_EQ(std::string(err.what()).rfind("Exception Start date of schedule is not before end date.: ", 0), 0u);
    }
}
