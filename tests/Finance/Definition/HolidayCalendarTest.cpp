#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <limits>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/CombinedHolidayCalendar.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/YearRangeError.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HolidayCalendarTestUnit {

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {
std::shared_ptr<SimpleHolidayCalendar> weekendsAndChristmas() {
    auto cal = std::make_shared<SimpleHolidayCalendar>("TARGET");
    cal->setWeekdayAsHoliday(6);
    cal->setWeekdayAsHoliday(0);
    cal->setHolidays(std::set<date>{date(2024, 12, 25), date(2024, 12, 26), date(2025, 1, 1)});
    return cal;
}
}  // namespace

TEST(HolidayCalendarTest, NewCalendarHasNoHoliday) {
    const SimpleHolidayCalendar cal("C");
    EXPECT_EQ(cal.getObjectType(), Zureduzad::Utilities::ObjectType::CALENDAR);
    EXPECT_EQ(cal.getClassName(), "SimpleHolidayCalendar");
    for (date d(2024, 1, 1); d < date(2024, 1, 15); d += boost::gregorian::days(1)) EXPECT_FALSE(cal.isHoliday(d));
    EXPECT_EQ(cal.addBusinessDays(date(2024, 1, 5), 3), date(2024, 1, 8));
    EXPECT_EQ(cal.addBusinessDays(date(2024, 1, 5), -10), date(2023, 12, 26));
    EXPECT_EQ(SimpleHolidayCalendar().getObjectId(), "EmptyCalendar");
}

TEST(HolidayCalendarTest, AddBusinessDays) {
    const auto cal = weekendsAndChristmas();
    const std::tuple<date, int, date> cases[] = {
        {date(2024, 12, 24), 1, date(2024, 12, 27)}, {date(2024, 12, 24), 2, date(2024, 12, 30)},
        {date(2024, 12, 27), -1, date(2024, 12, 24)}, {date(2024, 12, 25), 0, date(2024, 12, 25)},
        {date(2024, 12, 31), 1, date(2025, 1, 2)},   {date(2024, 1, 6), 1, date(2024, 1, 8)},
        {date(2024, 1, 6), -1, date(2024, 1, 5)},    {date(2024, 1, 1), 23, date(2024, 2, 1)}};
    for (const auto& c : cases) {
        EXPECT_EQ(cal->addBusinessDays(std::get<0>(c), std::get<1>(c)), std::get<2>(c))
            << std::get<0>(c) << " " << std::get<1>(c);
    }
    EXPECT_TRUE(cal->isHoliday(ptime(date(2024, 12, 25), boost::posix_time::hours(18))));
    EXPECT_FALSE(cal->isHoliday(ptime(date(2024, 12, 24), boost::posix_time::hours(23))));
}

TEST(HolidayCalendarTest, SettersReplaceAndFlag) {
    SimpleHolidayCalendar cal("C");
    cal.setHolidays(std::set<date>{date(2024, 12, 25)});
    cal.setHolidays(std::set<date>{date(2024, 12, 26)});
    EXPECT_FALSE(cal.isHoliday(date(2024, 12, 25)));
    EXPECT_TRUE(cal.isHoliday(date(2024, 12, 26)));
    cal.setHolidays(std::vector<ptime>{ptime(date(2024, 12, 25), boost::posix_time::hours(18)),
                                       ptime(date(2024, 12, 25), boost::posix_time::hours(10)),
                                       ptime(date(2024, 5, 1))});
    EXPECT_TRUE(cal.isHoliday(date(2024, 12, 25)));
    EXPECT_TRUE(cal.isHoliday(date(2024, 5, 1)));
    EXPECT_FALSE(cal.isHoliday(date(2024, 12, 26)));
    cal.setHolidays(std::vector<ptime>{});
    EXPECT_FALSE(cal.isHoliday(date(2024, 12, 25)));
    cal.setWeekdayAsHoliday(3);
    cal.setWeekdayAsHoliday(3);
    EXPECT_TRUE(cal.isHoliday(date(2024, 1, 3)));  // a Wednesday
    EXPECT_FALSE(cal.isHoliday(date(2024, 1, 4)));
    for (int bad : {7, -1}) {
        try {
            cal.setWeekdayAsHoliday(bad);
            FAIL() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Weekday is out of range 0..6");
        }
    }
}

TEST(HolidayCalendarTest, CalendarWithoutBusinessDayFailsFast) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    SimpleHolidayCalendar cal("ALL");
    for (int w = 0; w < 7; ++w) cal.setWeekdayAsHoliday(w);
    EXPECT_TRUE(cal.isHoliday(date(1400, 1, 1)));
    EXPECT_TRUE(cal.isHoliday(date(9999, 12, 31)));
    EXPECT_EQ(cal.addBusinessDays(date(2024, 1, 1), 0), date(2024, 1, 1));
    for (int n : {1, -1}) {
        try {
            cal.addBusinessDays(date(2024, 1, 1), n);
            FAIL() << n;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Calendar ALL has no business day within 366 days of 2024-01-01"),
                      std::string::npos)
                << e.what();
        }
    }
    // A long but finite run of holidays is crossed.
    SimpleHolidayCalendar longBreak("BREAK");
    std::set<date> days;
    for (date d(2024, 1, 2); d < date(2024, 12, 31); d += boost::gregorian::days(1)) days.insert(d);
    longBreak.setHolidays(days);
    EXPECT_EQ(longBreak.addBusinessDays(date(2024, 1, 1), 1), date(2024, 12, 31));
}

TEST(HolidayCalendarTest, SpecialDates) {
    const SimpleHolidayCalendar cal("C");
    EXPECT_THROW(cal.isHoliday(date(boost::gregorian::not_a_date_time)), std::out_of_range);
    const CombinedHolidayCalendar empty("E", {});
    EXPECT_FALSE(empty.isHoliday(date(boost::gregorian::not_a_date_time)));
}

TEST(HolidayCalendarTest, BusinessDayStepsStayWithinTheCalendar) {
    // A calendar without holidays that never reads a date's fields: the
    // steps alone must notice the end of the calendar.
    const CombinedHolidayCalendar none("NONE", {});
    const int kMax = std::numeric_limits<int>::max();
    const int kMin = std::numeric_limits<int>::min();
    for (const int n : {kMax, kMin, 2914635, -226451}) {
        EXPECT_YEAR_RANGE_ERROR(none.addBusinessDays(date(2020, 1, 1), n)) << n;
    }
    EXPECT_EQ(none.addBusinessDays(date(2020, 1, 1), 2914634), date(9999, 12, 31));
    EXPECT_EQ(none.addBusinessDays(date(2020, 1, 1), -226450), date(1400, 1, 1));
    const auto cal = weekendsAndChristmas();
    EXPECT_YEAR_RANGE_ERROR(cal->addBusinessDays(date(9999, 12, 30), 2));  // a Thursday
    EXPECT_EQ(cal->addBusinessDays(date(9999, 12, 30), 1), date(9999, 12, 31));
    // Special dates stay as the day steps keep them, without stepping 2^31 times.
    for (const date special : {date(boost::gregorian::not_a_date_time), date(boost::gregorian::pos_infin)}) {
        EXPECT_EQ(none.addBusinessDays(special, kMax), special);
        EXPECT_EQ(none.addBusinessDays(special, kMin), special);
        EXPECT_YEAR_RANGE_ERROR(cal->addBusinessDays(special, 1));
    }
}

TEST(HolidayCalendarTest, CombinedCalendarIsTheUnion) {
    auto weekends = std::make_shared<SimpleHolidayCalendar>("W");
    weekends->setWeekdayAsHoliday(0);
    weekends->setWeekdayAsHoliday(6);
    auto christmas = std::make_shared<SimpleHolidayCalendar>("X");
    christmas->setHolidays(std::set<date>{date(2024, 12, 25)});
    const CombinedHolidayCalendar ab("AB", {weekends, christmas});
    const CombinedHolidayCalendar ba("BA", {christmas, weekends});
    const auto nested = std::make_shared<CombinedHolidayCalendar>(
        "N", std::vector<std::shared_ptr<const HolidayCalendar>>{std::make_shared<CombinedHolidayCalendar>(
                 "inner", std::vector<std::shared_ptr<const HolidayCalendar>>{christmas}),
                                                                  weekends});
    EXPECT_EQ(ab.getClassName(), "CombinedHolidayCalendar");
    for (date d(2024, 12, 20); d < date(2025, 1, 5); d += boost::gregorian::days(1)) {
        const bool expected = weekends->isHoliday(d) || christmas->isHoliday(d);
        EXPECT_EQ(ab.isHoliday(d), expected) << d;
        EXPECT_EQ(ba.isHoliday(d), expected) << d;
        EXPECT_EQ(nested->isHoliday(d), expected) << d;
    }
    // Members are shared: later changes to a member show.
    christmas->setHolidays(std::set<date>{date(2024, 12, 24)});
    EXPECT_TRUE(ab.isHoliday(date(2024, 12, 24)));
    EXPECT_EQ(ab.addBusinessDays(date(2024, 12, 23), 1), date(2024, 12, 25));

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    try {
        CombinedHolidayCalendar broken("B", {weekends, nullptr});
        FAIL() << "accepted an empty member";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("CombinedHolidayCalendar B: member 1 is empty"), std::string::npos);
    }
}

TEST(HolidayCalendarTest, SimpleCalendarPersistsThroughItsBase) {
    std::shared_ptr<const HolidayCalendar> cal = weekendsAndChristmas();
    std::stringstream ss;
    {
        cereal::JSONOutputArchive ar(ss);
        ar(cereal::make_nvp("cal", cal));
    }
    const std::string json = ss.str();
    EXPECT_NE(json.find("\"polymorphic_name\": \"Finance::SimpleHolidayCalendar\""), std::string::npos) << json;
    std::string compact;
    for (char c : json) {
        if (c != ' ' && c != '\n') compact += c;
    }
    EXPECT_NE(compact.find("\"isWeekdayHoliday_\":[true,false,false,false,false,false,true],\"holidays_\":[{"),
              std::string::npos)
        << json;
    EXPECT_LT(json.find("\"Date\": \"20241225\""), json.find("\"Date\": \"20241226\""));
    std::shared_ptr<const HolidayCalendar> back;
    {
        cereal::JSONInputArchive ar(ss);
        ar(back);
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getObjectId(), "TARGET");
    EXPECT_EQ(back->getUID(), cal->getUID());
    for (date d(2024, 12, 20); d < date(2025, 1, 5); d += boost::gregorian::days(1)) {
        EXPECT_EQ(back->isHoliday(d), cal->isHoliday(d)) << d;
    }

    const auto binBack = TessrinTest::binaryRoundTrip(cal);
    EXPECT_EQ(binBack->getUID(), cal->getUID());
    EXPECT_TRUE(binBack->isHoliday(date(2025, 1, 1)));

    auto copy = Zureduzad::Utilities::Clonable::cloneObject<HolidayCalendar>(cal);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isHoliday(date(2024, 12, 28)));
}

TEST(HolidayCalendarTest, ShortWeekdayArrayAndCombinedCalendarAreRefused) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string node =
        "{\"cal\": {\"polymorphic_id\": 2147483649, \"polymorphic_name\": \"Finance::SimpleHolidayCalendar\", "
        "\"ptr_wrapper\": {\"id\": 2147483649, \"data\": {\"cereal_class_version\": 0, \"HolidayCalendar\": "
        "{\"cereal_class_version\": 0, \"BaseObject\": {\"cereal_class_version\": 0, \"Clonable\": "
        "{\"cereal_class_version\": 0}, \"objId_\": \"S\", \"UID_\": \"u\"}}, \"isWeekdayHoliday_\": [WEEK], "
        "\"holidays_\": []}}}}";
    const auto read = [&](const std::string& week) {
        std::string text = node;
        text.replace(text.find("WEEK"), 4, week);
        std::stringstream ss(text);
        cereal::JSONInputArchive ar(ss);
        std::shared_ptr<const HolidayCalendar> cal;
        ar(cal);
        return cal;
    };
    EXPECT_TRUE(read("true, false, false, false, false, false, true")->isHoliday(date(2024, 1, 7)));
    try {
        read("true, false");
        FAIL() << "read two weekday flags";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("isWeekdayHoliday_ holds 2 flags instead of 7"), std::string::npos);
    }

    std::shared_ptr<const HolidayCalendar> combined =
        std::make_shared<CombinedHolidayCalendar>("C", std::vector<std::shared_ptr<const HolidayCalendar>>{});
    std::stringstream ss;
    cereal::JSONOutputArchive ar(ss);
    EXPECT_ANY_THROW(ar(combined));
}

}  // namespace HolidayCalendarTestUnit
}  // namespace
