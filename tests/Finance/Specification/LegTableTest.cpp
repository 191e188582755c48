// Swap legs and notional structures built from instrument tables: the values
// each table feeds, the rate dates computed on an every-day calendar, and the
// errors of missing, empty or unreadable tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/RateTableReader.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "RateTableFixture.h"
#include "RatesTestCalendar.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LegTableTestUnit {

using namespace Zureduzad::Finance;
using RateTables::col;
using RateTables::view;
using RatesTest::at;
using boost::posix_time::ptime;
typedef std::vector<ptime> Dates;

namespace {

const ptime nadt(boost::posix_time::not_a_date_time);

std::shared_ptr<const IrFloatLegSpecification> asFloat(const std::shared_ptr<const IrSwapLegSpecification>& leg) {
    return std::dynamic_pointer_cast<const IrFloatLegSpecification>(leg);
}

// A float leg of one period starting at `start` with the given rate terms.
std::shared_ptr<const IrFloatLegSpecification> onePeriodFloat(const std::string& start, const std::string& end,
                                                              const std::string& tenor, const std::string& lag,
                                                              const std::string& roll) {
    RateTables::LegTables t;
    t.periods = {{"leg_id", {"11"}}, {"accr_start_date", {start}}, {"accr_end_date", {end}}};
    col(t.floats, "rate_frequency") = {tenor};
    col(t.floats, "rate_fixing_lag") = {lag};
    col(t.floats, "rate_roll_conv") = {roll};
    return asFloat(t.leg(1));
}

}  // namespace

TEST(LegTableTest, FixedAndFloatLegsTakeEveryTableValue) {
    const RateTables::LegTables t;
    const auto fixed = std::dynamic_pointer_cast<const IrFixedLegSpecification>(t.leg(0));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->getFixedRate(), 0.03);
    EXPECT_EQ(fixed->getCurrency(), Currency::EUR);
    EXPECT_EQ(fixed->getDayCounter()->getType(), DayCounter::ThirtyU360);
    EXPECT_EQ(fixed->getStartDates(), (Dates{at(2025, 1, 15), at(2026, 1, 15)}));
    EXPECT_EQ(fixed->getEndDates(), (Dates{at(2026, 1, 15), at(2027, 1, 15)}));
    EXPECT_EQ(fixed->getPayDates(), fixed->getEndDates());
    EXPECT_EQ(fixed->getNotionalStructure()->getAmount(1), 1e6);

    const auto floating = asFloat(t.leg(1));
    ASSERT_TRUE(floating);
    const Dates starts{at(2025, 1, 15), at(2025, 7, 15), at(2026, 1, 15), at(2026, 7, 15)};
    const Dates ends{at(2025, 7, 15), at(2026, 1, 15), at(2026, 7, 15), at(2027, 1, 15)};
    EXPECT_EQ(floating->getStartDates(), starts);
    EXPECT_EQ(floating->getEndDates(), ends);
    EXPECT_EQ(floating->getPayDates(), ends);
    EXPECT_EQ(floating->getRateStartDates(), starts);
    // Two calendar days before each start; six months after it, none rolled.
    EXPECT_EQ(floating->getResetDates(), (Dates{at(2025, 1, 13), at(2025, 7, 13), at(2026, 1, 13), at(2026, 7, 13)}));
    EXPECT_EQ(floating->getRateEndDates(), ends);
    EXPECT_EQ(floating->getUdlId(), "EURIBOR6M");
    EXPECT_EQ(floating->getFixingId(), "");
    EXPECT_EQ(floating->getSpread(), 0.001);
    EXPECT_EQ(floating->getDayCounter()->getType(), DayCounter::Act360);
    EXPECT_EQ(floating->getRateDayCounter()->getType(), DayCounter::Act360);
}

TEST(LegTableTest, RateDatesOnTheEveryDayCalendar) {
    struct Case {
        const char *start, *tenor, *lag, *roll;
        ptime reset, rateEnd;
    };
    const Case cases[] = {
        // The reset lands on a Saturday; the accrual keeps its time of day, the computed dates carry none.
        {"2025-03-03 10:00:00", "3M", "-2", "ModifiedFollowing", at(2025, 3, 1), at(2025, 6, 3)},
        // Only ModifiedFollowingEOM moves a month-end start's rate end to the month end.
        {"2025-04-30 00:00:00", "10D", "0", "ModifiedFollowingEOM", at(2025, 4, 30), at(2025, 5, 31)},
        {"2025-04-30 00:00:00", "10D", "0", "ModifiedFollowing", at(2025, 4, 30), at(2025, 5, 10)},
        // Month steps keep the day, cut to the target month; a positive lag counts forward.
        {"2025-01-31 00:00:00", "1M", "3", "Following", at(2025, 2, 3), at(2025, 2, 28)},
        {"2025-01-15 00:00:00", "2W", "1", "Preceding", at(2025, 1, 16), at(2025, 1, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.tenor + " " + c.roll);
        const auto leg = onePeriodFloat(c.start, "2025-12-31 00:00:00", c.tenor, c.lag, c.roll);
        EXPECT_EQ(leg->getResetDates(), Dates{c.reset});
        EXPECT_EQ(leg->getRateEndDates(), Dates{c.rateEnd});
        EXPECT_EQ(leg->getRateStartDates(), leg->getStartDates());
    }
    EXPECT_EQ(onePeriodFloat("2025-03-03 10:00:00", "2025-06-03 00:00:00", "3M", "-2", "ModifiedFollowing")
                  ->getStartDates(),
              Dates{at(2025, 3, 3, 10)});
}

TEST(LegTableTest, LastMatchingRowWins) {
    RateTables::LegTables t;
    t.fixed = {{"leg_id", {"10", "11", "10"}}, {"rate", {"0.03", "0.99", "0.035"}}};
    EXPECT_EQ(std::dynamic_pointer_cast<const IrFixedLegSpecification>(t.leg(0))->getFixedRate(), 0.035);

    t.floats = {{"leg_id", {"11", "11"}},          {"spread", {"0.001", "0.002"}},
                {"udl", {"A", "B"}},               {"rate_dc", {"Act360", "Act365Fixed"}},
                {"rate_frequency", {"6M", "6M"}},  {"rate_fixing_lag", {"-2", "0"}},
                {"rate_roll_conv", {"Following", "Following"}}};
    const auto floating = asFloat(t.leg(1));
    EXPECT_EQ(floating->getUdlId(), "B");
    EXPECT_EQ(floating->getSpread(), 0.002);
    EXPECT_EQ(floating->getRateDayCounter()->getType(), DayCounter::Act365Fixed);

    // The notional of the second row, the later of two rows with one id.
    t.notionals = {{"id", {"1", "2", "2"}},
                   {"type", {"CONST", "CONST", "CONST"}},
                   {"amount", {"5", "6", "7"}},
                   {"ref_curr", {"", "", ""}}};
    EXPECT_EQ(t.leg(0)->getNotionalStructure()->getAmount(0), 5.0);
    EXPECT_EQ(t.leg(1)->getNotionalStructure()->getAmount(0), 7.0);
}

TEST(LegTableTest, NotionalKinds) {
    const RateTables::Cols notionals{{"id", {"1", "2", "3"}},
                                     {"type", {"VARIABLE", "RESETTING", "VARIABLE"}},
                                     {"amount", {"", "", ""}},
                                     {"ref_curr", {"", "USD", ""}}};
    const RateTables::Cols schedules{
        {"notional_id", {"1", "2", "1", "2"}},
        {"amount", {"100", "200", "90", "210"}},
        {"pay_date_start", {"", "2025-01-15 00:00:00", "2025-07-15 00:00:00", ""}},
        {"pay_date_end", {"2025-07-15 00:00:00", "", "2026-01-15 00:00:00", "2026-01-15 00:00:00"}},
        {"ref_fixing_date", {"", "2025-01-13 00:00:00", "", "2025-07-13 00:00:00"}}};

    const auto variable = std::dynamic_pointer_cast<const VariableNotionalStructure>(
        NotionalStructure::buildNotional(view(notionals), view(schedules), 1));
    ASSERT_TRUE(variable);
    EXPECT_EQ(variable->getAmounts(), (std::vector<double>{100, 90}));
    EXPECT_EQ(variable->getPayDatesStart(), (Dates{nadt, at(2025, 7, 15)}));
    EXPECT_EQ(variable->getPayDatesEnd(), (Dates{at(2025, 7, 15), at(2026, 1, 15)}));

    const auto resetting = std::dynamic_pointer_cast<const ResettingNotionalStructure>(
        NotionalStructure::buildNotional(view(notionals), view(schedules), 2));
    ASSERT_TRUE(resetting);
    EXPECT_EQ(resetting->getRefCurrency(), Currency::USD);
    // Read alone, the notional does not know the currency it is paid in: the leg names the pair.
    EXPECT_EQ(resetting->getFxFixingId(), "");
    EXPECT_EQ(resetting->getAmounts(), (std::vector<double>{200, 210}));
    EXPECT_EQ(resetting->getPayDatesStart(), (Dates{at(2025, 1, 15), nadt}));
    EXPECT_EQ(resetting->getPayDatesEnd(), (Dates{nadt, at(2026, 1, 15)}));
    EXPECT_EQ(resetting->getFixingDates(), (Dates{at(2025, 1, 13), at(2025, 7, 13)}));

    // An id without schedule rows: a variable notional without amounts.
    const auto empty = std::dynamic_pointer_cast<const VariableNotionalStructure>(
        NotionalStructure::buildNotional(view(notionals), view(schedules), 3));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getAmounts().empty());
    EXPECT_FALSE(empty->coversPeriods(1));

    // A variable notional feeds a leg of as many periods.
    RateTables::LegTables t;
    t.notionals = notionals;
    t.schedules = schedules;
    t.periods = {{"leg_id", {"10", "10"}},
                 {"accr_start_date", {"2025-01-15 00:00:00", "2025-07-15 00:00:00"}},
                 {"accr_end_date", {"2025-07-15 00:00:00", "2026-01-15 00:00:00"}}};
    EXPECT_EQ(t.leg(0)->getNotionalStructure()->getAmount(1), 90.0);
}

TEST(LegTableTest, TableErrors) {
    typedef RateTables::LegTables T;
    struct Case {
        const char* what;
        void (*edit)(T&);
        std::uint64_t row;
        std::string message;
    };
    const Case cases[] = {
        {"no period table", [](T& t) { t.periods.clear(); }, 0, "Exception No payment data for swap leg"},
        {"no fixed-leg table", [](T& t) { t.fixed.clear(); }, 0, "Exception No fixed leg data for swap leg"},
        {"empty fixed-leg table", [](T& t) { t.fixed = RateTables::noRows(t.fixed); }, 0,
         "Exception No fixed rate given for swap"},
        {"no fixed-leg row", [](T& t) { col(t.fixed, "leg_id") = {"12"}; }, 0, "Exception No fixed rate given for swap"},
        {"nan rate", [](T& t) { col(t.fixed, "rate") = {"nan"}; }, 0, "Exception No fixed rate given for swap"},
        {"no float-leg table", [](T& t) { t.floats.clear(); }, 1, "Exception No float leg data for swap leg"},
        {"empty float-leg table", [](T& t) { t.floats = RateTables::noRows(t.floats); }, 1,
         "Exception No float leg data for swap"},
        {"no float-leg row", [](T& t) { col(t.floats, "leg_id") = {"12"}; }, 1, "Exception No float leg data for swap"},
        {"lower-case type", [](T& t) { col(t.legs, "leg_type")[0] = "fixed"; }, 0, "Exception Invalid leg type: fixed"},
        {"OIS type", [](T& t) { col(t.legs, "leg_type")[0] = "OIS"; }, 0, "Exception Invalid leg type: OIS"},
        {"no notional table", [](T& t) { t.notionals.clear(); }, 0, "Exception No notional data provided"},
        {"empty notional table", [](T& t) { t.notionals = RateTables::noRows(t.notionals); }, 0,
         "Exception Cannot find notional entry"},
        {"unknown notional", [](T& t) { col(t.legs, "notional_id")[0] = "9"; }, 0,
         "Exception Cannot find notional entry"},
        {"variable without schedules",
         [](T& t) {
             col(t.notionals, "type")[0] = "VARIABLE";
             t.schedules.clear();
         },
         0, "Exception No variable notional data provided"},
        {"resetting without schedules",
         [](T& t) {
             col(t.notionals, "type")[0] = "RESETTING";
             t.schedules.clear();
         },
         0, "Exception No variable notional data provided"},
        {"variable notional short of the periods",
         [](T& t) {
             col(t.notionals, "type")[0] = "VARIABLE";
             t.schedules = {{"notional_id", {"1"}},
                            {"amount", {"5"}},
                            {"pay_date_start", {""}},
                            {"pay_date_end", {""}},
                            {"ref_fixing_date", {""}}};
         },
         0, "Exception notionalStructure must give a notional for each of the 2 periods"},
        {"unknown notional type", [](T& t) { col(t.notionals, "type")[0] = "const"; }, 0,
         "Exception Invalid notional type: const"},
        {"no period rows", [](T& t) { col(t.periods, "leg_id") = {"11", "11", "11", "11", "11", "11"}; }, 0,
         "Exception startDates must contain at least one element"},
        {"unknown currency", [](T& t) { col(t.legs, "curr")[0] = "XXX"; }, 0, TessrinTest::unknownCurrency("XXX")},
        {"unknown period", [](T& t) { col(t.floats, "rate_frequency")[0] = "6Q"; }, 1,
         "Exception Error: unknown period 6Q"},
        {"unknown roll", [](T& t) { col(t.floats, "rate_roll_conv")[0] = "following"; }, 1,
         "Exception Unknown rollconvention following; accepted values: Following, ModifiedFollowing, "
         "ModifiedFollowingEOM, Preceding, ModifiedPreceding, Unadjusted"},
        {"absent column", [](T& t) { t.floats.pop_back(); }, 1, "Exception Column with name rate_roll_conv not found!"},
        {"text cell not a date", [](T& t) { col(t.periods, "accr_end_date")[3] = "15.01.2027"; }, 0,
         "Exception Cannot read the date-time '15.01.2027' of column accr_end_date, row 3: expected the form "
         "YYYY-MM-DD HH:MM:SS"},
        {"empty accrual date", [](T& t) { col(t.periods, "accr_start_date")[1] = ""; }, 1,
         "Exception Period row 1 of swap leg 11 lacks an accrual date"},
        {"ragged period table", [](T& t) { col(t.periods, "accr_end_date").pop_back(); }, 1,
         "Exception Row 5 lies outside column accr_end_date of 5 values"},
        {"row outside the legs table", [](T&) {}, 2, "Exception Leg row 2 lies outside the legs table of 2 rows"},
        {"no legs table", [](T& t) { t.legs.clear(); }, 0, "Exception No leg data for swap leg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T t;
        c.edit(t);
        const auto v = RateTables::viewOrNone;
        const std::string error = TessrinTest::quietErrorOf([&] {
            IrSwapLegSpecification::buildLeg(v(t.legs), v(t.fixed), v(t.floats), v(t.periods), nullptr,
                                             v(t.notionals), v(t.schedules), c.row);
        });
        EXPECT_TRUE(TessrinTest::raisesWith(error, c.message));
    }
}

TEST(LegTableTest, CellsThatDoNotConvertRaiseTheConversionError) {
    typedef RateTables::LegTables T;
    const std::vector<void (*)(T&)> edits = {
        // A period row of another leg with an empty id spoils every leg.
        [](T& t) { col(t.periods, "leg_id")[3] = ""; },
        [](T& t) { col(t.legs, "id")[0] = "ten"; },
        [](T& t) { col(t.legs, "notional_id")[0] = "1.5"; },
        [](T& t) { col(t.fixed, "rate")[0] = "3%"; },
        [](T& t) { col(t.fixed, "rate")[0] = " 0.03"; },
        [](T& t) { col(t.notionals, "amount")[0] = ""; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        T t;
        edits[i](t);
        EXPECT_THROW(t.leg(0), boost::bad_lexical_cast);
    }
}

TEST(LegTableTest, TableBuiltLegsPersistLikeBuiltOnes) {
    const RateTables::LegTables t;
    const std::shared_ptr<const IrSwapLegSpecification> leg = t.leg(1);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<const IrSwapLegSpecification>>(
        TessrinTest::jsonText(leg));
    EXPECT_EQ(TessrinTest::jsonText(back), TessrinTest::jsonText(leg));
    EXPECT_EQ(asFloat(back)->getResetDates(), asFloat(leg)->getResetDates());
}

TEST(LegTableTest, DateCellsReadOnlyInTheirFullForm) {
    using boost::gregorian::date;
    using boost::posix_time::time_duration;
    const struct {
        const char* cell;
        ptime expected;
    } read[] = {
        {"2025-01-15 00:00:00", ptime(date(2025, 1, 15))},
        {"2024-02-29 23:59:59", ptime(date(2024, 2, 29), time_duration(23, 59, 59))},
        {"1400-01-01 00:00:00", ptime(date(1400, 1, 1))},
        {"9999-12-31 12:30:45", ptime(date(9999, 12, 31), time_duration(12, 30, 45))},
    };
    for (const auto& c : read) EXPECT_EQ(RateTableReader::date(*view({{"d", {c.cell}}}), "d", 0), c.expected) << c.cell;
    // Texts that the general format reader turns into another date (an hour
    // or minute carried over, a blank skipped, a fraction ignored) or into
    // none are refused alike.
    for (const char* cell :
         {"2025-01-05 25:00:00", "2025-01-05 10:61:00", "2025-01-05 10:00:60", "2025-01-05 10:00:00.5",
          " 2025-01-05 10:00:00", "2025-01-05 10:00:00 ", "2025-01-05 10:00", "2025-01-05 10", "10:61:00", ".5",
          "2025-02-29 00:00:00", "2025-04-31 00:00:00", "2025-13-01 00:00:00", "2025-00-10 00:00:00",
          "2025-01-15 24:00:00", "2025-01-15 23:60:00", "2025-01-15", "2025-1-5 0:0:0", "2025-01-15T00:00:00",
          "0999-01-01 00:00:00", "2025-01-15 00:00:00x", "x", " "}) {
        EXPECT_RAISES(RateTableReader::date(*view({{"d", {cell}}}), "d", 0),
                      std::string("Exception Cannot read the date-time '") + cell +
                          "' of column d, row 0: expected the form YYYY-MM-DD HH:MM:SS");
    }
    EXPECT_EQ(RateTableReader::date(*view({{"d", {""}}}), "d", 0), nadt);
}

}  // namespace LegTableTestUnit
}  // namespace
