#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <sstream>

#include <cereal/archives/json.hpp>

#include "Finance/Definition/CombinedHolidayCalendar.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Utils/ScheduleGenerator.h"
#include "support/LogCapture.h"
#include "support/YearRangeError.h"
#include "support/NameTable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ScheduleGeneratorTestUnit {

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
            EXPECT_EQ(std::string(e.what()).rfind(std::string("Exception Unknown rollconvention ") + bad +
                                                      "; accepted values: Following, ModifiedFollowing, ModifiedFollowingEOM, Preceding, ModifiedPreceding, Unadjusted: ",
                                                  0),
                      0u)
                << e.what();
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

// Every 32-bit number is a value the conventions can hold: outside the table
// it prints "Error" and refuses to roll, and an unknown rule makes no schedule.
TEST(RollConventionTest, NumbersOutsideTheTable) {
    static_assert(std::is_same<std::underlying_type<RollConvention::Type>::type, std::int32_t>::value, "fixed type");
    static_assert(std::is_same<std::underlying_type<ScheduleSpecification::Rule>::type, std::int32_t>::value,
                  "fixed type");
    static_assert(std::is_same<std::underlying_type<Period::Enum>::type, std::int32_t>::value, "fixed type");
    const std::pair<RollConvention::Type, const char*> table[] = {
        {RollConvention::Following, "Following"},   {RollConvention::ModifiedFollowing, "ModifiedFollowing"},
        {RollConvention::ModifiedFollowingEOM, "ModifiedFollowingEOM"}, {RollConvention::Preceding, "Preceding"},
        {RollConvention::ModifiedPreceding, "ModifiedPreceding"},       {RollConvention::Unadjusted, "Unadjusted"}};
    TessrinTest::expectNameTable(
        table, 0, [](RollConvention::Type type) { return RollConvention(type).toString(); },
        RollConvention::fromString);
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const std::int32_t n : {-1, 6, 64, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        const RollConvention convention(static_cast<RollConvention::Type>(n));
        EXPECT_EQ(convention.toString(), "Error") << n;
        date saturday(2022, 4, 30);
        try {
            ScheduleGenerator::rollDate(saturday, weekends(), convention, date(2022, 1, 3));
            ADD_FAILURE() << n;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Exception ScheduleGenerator::rollDate: Rollconvention not implemented: ", 0),
                      0u);
        }
        EXPECT_EQ(saturday, date(2022, 4, 30));
        EXPECT_TRUE(generate(date(2021, 1, 15), date(2021, 7, 15), Period(0, 3, 0), RollConvention::Following,
                             static_cast<ScheduleSpecification::Rule>(n))
                        .empty());
        try {
            const Period frequency{static_cast<Period::Enum>(n)};
            ADD_FAILURE() << n << " gave " << frequency.getNumYears();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Exception Error: unknown frequency " + std::to_string(n) + ": ", 0), 0u);
        }
    }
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

TEST(ScheduleGeneratorTest, StepsBeyondTheCalendarRaiseTheYearError) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const date s(2020, 1, 1), e(2030, 1, 1);
    // Huge members: the multiplied counts wrapped in 32 bits (2147483647 years
    // moved 2020 back a year), and a day count past the calendar ended the
    // schedule silently at the end date.
    const Period huge[] = {Period(kMax, 0, 0), Period(0, kMax, 0), Period(0, 0, kMax), Period(65536, 0, 0),
                           Period(kMin, 0, 0), Period(0, kMin, 0), Period(0, 0, kMin), Period(kMax, kMin, kMax)};
    for (const Period& p : huge) {
        for (auto rule : {ScheduleSpecification::Forward, ScheduleSpecification::Backward}) {
            const std::string what = std::to_string(p.getNumYears()) + "Y" + std::to_string(p.getNumMonths()) + "M" +
                                     std::to_string(p.getNumDays()) + "D rule " + std::to_string(rule);
            EXPECT_YEAR_RANGE_ERROR(generate(s, e, p, RollConvention::Following, rule)) << what;
            std::vector<ptime> times;
            EXPECT_YEAR_RANGE_ERROR(ScheduleGenerator::generate(times, ptime(s), ptime(e), p,
                                                                RollConvention(RollConvention::Following), nullptr,
                                                                rule))
                << what << " on date-times";
        }
    }
    // A schedule over the whole calendar: 103198 monthly steps from the anchor,
    // each on the month end (1400 is no leap year).
    const Dates monthly = generate(date(1400, 1, 31), date(9999, 11, 30), Period(0, 1, 0), RollConvention::Unadjusted,
                                   ScheduleSpecification::Forward, nullptr);
    ASSERT_EQ(monthly.size(), 103199u);
    EXPECT_EQ(monthly[1], date(1400, 2, 28));
    EXPECT_EQ(monthly[2], date(1400, 3, 31));
    EXPECT_EQ(monthly.back(), date(9999, 11, 30));
    // Rolling steps past the last or first day of the calendar.
    auto lastDay = std::make_shared<SimpleHolidayCalendar>("LAST");
    lastDay->setHolidays(std::set<date>{date(9999, 12, 31), date(1400, 1, 1)});
    EXPECT_YEAR_RANGE_ERROR(rolled(date(9999, 12, 31), lastDay, RollConvention::Following));
    EXPECT_YEAR_RANGE_ERROR(rolled(date(1400, 1, 1), lastDay, RollConvention::Preceding));
    const auto noHoliday = std::make_shared<CombinedHolidayCalendar>(
        "NONE", std::vector<std::shared_ptr<const HolidayCalendar>>{});
    EXPECT_YEAR_RANGE_ERROR(rolled(date(9999, 12, 15), noHoliday, RollConvention::ModifiedFollowingEOM,
                                   date(9999, 12, 31)));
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
        // Both dates and what to do follow the text.
        EXPECT_EQ(std::string(err.what())
                      .rfind("Exception Start date of schedule is not before end date. The schedule starts on "
                             "2022-Jan-15 00:00:00, after its end on 2021-Jan-15 00:00:00: give a start on or before "
                             "the end: ",
                             0),
                  0u)
            << err.what();
    }
}

}  // namespace ScheduleGeneratorTestUnit
}  // namespace
