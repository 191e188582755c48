#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <limits>
#include <sstream>
#include <unordered_map>

#include <boost/lexical_cast.hpp>
#include <cereal/archives/json.hpp>

#include "Finance/Definition/Period.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "support/YearRangeError.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PeriodTestUnit {

using Zureduzad::Utilities::Period;
using TessrinTest::errorOf;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {
void expectPeriod(const Period& p, int y, int m, int d) {
    EXPECT_EQ(p.getNumYears(), y);
    EXPECT_EQ(p.getNumMonths(), m);
    EXPECT_EQ(p.getNumDays(), d);
}
}  // namespace

TEST(PeriodTest, BuildFromTenorTexts) {
    const std::tuple<const char*, int, int, int> cases[] = {{"3M", 0, 3, 0},  {"1y", 1, 0, 0}, {"2W", 0, 0, 14},
                                                          {"10d", 0, 0, 10}, {"+6m", 0, 6, 0}, {"-1Y", -1, 0, 0},
                                                          {"0D", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::get<0>(c));
        expectPeriod(Period::buildFromString(std::get<0>(c)), std::get<1>(c), std::get<2>(c), std::get<3>(c));
    }
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const char* text : {"", "M", "5", "3Q", "400000000W"}) {
        EXPECT_EQ(errorOf([&] { Period::buildFromString(text); }).rfind(std::string("Exception Error: unknown period ") + text + ":", 0), 0u)
            << text;
    }
    for (const char* text : {"3 M", "1.5Y", "XM", "XQ"}) {
        EXPECT_THROW(Period::buildFromString(text), boost::bad_lexical_cast) << text;
    }
}

TEST(PeriodTest, Frequencies) {
    const std::tuple<const char*, Period::Enum, int, int, int> cases[] = {
        {"A", Period::Annual, 1, 0, 0},     {"sa", Period::SemiAnnual, 0, 6, 0}, {"Sa", Period::SemiAnnual, 0, 6, 0},
        {"q", Period::Quarterly, 0, 3, 0}, {"M", Period::Monthly, 0, 1, 0},     {"d", Period::Daily, 0, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Period::fromString(std::get<0>(c)), std::get<1>(c));
        expectPeriod(Period(std::get<1>(c)), std::get<2>(c), std::get<3>(c), std::get<4>(c));
    }
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const char* text : {"S", "SAA", ""}) {
        EXPECT_EQ(errorOf([&] { Period::fromString(text); }).rfind("Exception Conversion to Frequency was not possible", 0), 0u);
    }
    EXPECT_EQ(errorOf([] { Period(static_cast<Period::Enum>(5)); }).rfind("Exception Error: unknown frequency 5: ", 0), 0u);
    EXPECT_EQ(errorOf([] { Period(static_cast<Period::Enum>(-1)); }).rfind("Exception Error: unknown frequency -1: ", 0), 0u);
}

TEST(PeriodTest, EqualityHashAndEndDates) {
    std::unordered_map<Period, int> keys;
    keys[Period(1, 0, 0)] = 1;
    keys[Period(0, 12, 0)] = 2;
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(Period(1, 0, 0).hash(), 372u);
    EXPECT_EQ(Period(0, 1, 0).hash(), 31u);
    EXPECT_EQ(Period(0, 0, 1).hash(), 1u);
    EXPECT_EQ(Period(0, 0, -1).hash(), static_cast<std::size_t>(-1));
    EXPECT_EQ(Period(1, 0, 0).calcBoostEndDate(date(2021, 3, 15)), date(2022, 3, 15));
    EXPECT_EQ(Period(0, 12, 0).calcBoostEndDate(date(2021, 3, 15)), date(2022, 3, 15));
    const std::tuple<date, Period, date> cases[] = {
        {date(2021, 1, 31), Period(0, 1, 0), date(2021, 2, 28)},  {date(2021, 2, 28), Period(0, 1, 0), date(2021, 3, 31)},
        {date(2021, 4, 30), Period(0, 1, 0), date(2021, 5, 31)},  {date(2020, 2, 29), Period(1, 0, 0), date(2021, 2, 28)},
        {date(2019, 2, 28), Period(1, 0, 0), date(2020, 2, 29)},  {date(2021, 8, 31), Period(1, 6, 0), date(2023, 2, 28)},
        {date(2021, 2, 28), Period(0, 0, 28), date(2021, 3, 28)}, {date(2021, 3, 31), Period(0, -1, 0), date(2021, 2, 28)},
        {date(2021, 1, 15), Period(0, 0, -20), date(2020, 12, 26)}};
    for (const auto& c : cases) EXPECT_EQ(std::get<1>(c).calcBoostEndDate(std::get<0>(c)), std::get<2>(c));
    // Leaving the years 1400 to 9999 raises the year error, by days as by months.
    const std::tuple<date, Period> outside[] = {{date(9999, 12, 31), Period(0, 0, 1)},
                                                {date(1400, 1, 1), Period(0, 0, -1)},
                                                {date(2024, 1, 1), Period(0, 0, 3000000)},
                                                {date(9999, 6, 1), Period(0, 7, 0)}};
    for (const auto& c : outside) {
        try {
            std::get<1>(c).calcBoostEndDate(std::get<0>(c));
            ADD_FAILURE() << std::get<0>(c);
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Year is out of valid range: 1400..9999");
        }
    }
    EXPECT_EQ(Period(0, 0, 1).calcBoostEndDate(date(9999, 12, 30)), date(9999, 12, 31));
    const boost::posix_time::ptime start(date(2021, 1, 31), boost::posix_time::time_duration(10, 30, 0));
    EXPECT_EQ(Period(0, 1, 0).calcBoostEndDate(start),
              boost::posix_time::ptime(date(2021, 2, 28), boost::posix_time::time_duration(10, 30, 0)));
}

TEST(PeriodTest, PersistsThreeIntegersInOrder) {
    const std::string json = TessrinTest::jsonText(Period(0, 3, 0));
    const auto y = json.find("\"years_\": 0"), m = json.find("\"months_\": 3"), d = json.find("\"days_\": 0");
    ASSERT_NE(y, std::string::npos);
    EXPECT_LT(y, m);
    EXPECT_LT(m, d);
    EXPECT_EQ(TessrinTest::fromJsonText<Period>(json), Period(0, 3, 0));
}

TEST(PeriodTest, HugeCountsRaiseTheYearErrorInsteadOfWrapping) {
    // 12 x 2147483647 months wrapped in 32 bits to -12: 2020-01-01 became 2019-01-01.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Period cases[] = {Period(kMax, 0, 0),     Period(kMin, 0, 0),     Period(0, kMax, 0),
                            Period(0, kMin, 0),     Period(0, 0, kMax),     Period(0, 0, kMin),
                            Period(178956971, 0, 0), Period(65536, 0, 0),   Period(kMax, kMin, kMax),
                            Period::buildFromString("2147483647Y"),          Period::buildFromString("306783378W")};
    for (const Period& p : cases) {
        for (const date& start : {date(2020, 1, 1), date(1400, 1, 1), date(9999, 12, 31)}) {
            EXPECT_YEAR_RANGE_ERROR(p.calcBoostEndDate(start))
                << p.getNumYears() << "Y" << p.getNumMonths() << "M" << p.getNumDays() << "D from " << start;
        }
    }
    // Each step is checked on its own: years out and months back is still an error.
    EXPECT_YEAR_RANGE_ERROR(Period(8000, -96000, 0).calcBoostEndDate(date(2020, 1, 1)));
    // The widest steps that stay inside the calendar.
    EXPECT_EQ(Period(8599, 11, 30).calcBoostEndDate(date(1400, 1, 1)), date(9999, 12, 31));
    EXPECT_EQ(Period(-8599, -11, -30).calcBoostEndDate(date(9999, 12, 31)), date(1400, 1, 1));
    EXPECT_EQ(Period(0, 0, 3141084).calcBoostEndDate(date(1400, 1, 1)), date(9999, 12, 31));
    const ptime noon(date(2020, 1, 1), boost::posix_time::hours(12));
    EXPECT_YEAR_RANGE_ERROR(Period(kMax, 0, 0).calcBoostEndDate(noon));
}

}  // namespace PeriodTestUnit
}  // namespace
