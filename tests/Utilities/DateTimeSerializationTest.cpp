#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/DateTimeSerialization.h"
#include "Utilities/MatrixSerialization.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DateTimeSerializationTestUnit {

using namespace boost::posix_time;
using boost::gregorian::date;

namespace {
using TessrinTest::binaryRoundTrip;
using TessrinTest::fromJsonText;
using TessrinTest::jsonText;

std::string wrap(const std::string& key, const std::string& text) {
    return "{\n    \"v\": {\n        \"" + key + "\": \"" + text + "\"\n    }\n}";
}
}  // namespace

TEST(DateTimeEncoding, PtimeTexts) {
    const ptime base(date(2020, 1, 31), time_duration(10, 0, 1));
    struct Case { ptime value; const char* text; };
    const Case cases[] = {{ptime(not_a_date_time), "not_a_date_time"},
                          {ptime(pos_infin), "+infinity"},
                          {ptime(neg_infin), "-infinity"},
                          {base, "20200131T100001"},
                          {base + milliseconds(250), "20200131T100001.250000"},
                          {ptime(date(2020, 1, 31)), "20200131T000000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(jsonText(c.value), wrap("Date", c.text));
        const ptime back = fromJsonText<ptime>(jsonText(c.value));
        EXPECT_TRUE(back == c.value || (back.is_not_a_date_time() && c.value.is_not_a_date_time())) << c.text;
        const ptime bin = binaryRoundTrip(c.value);
        EXPECT_TRUE(bin == c.value || (bin.is_not_a_date_time() && c.value.is_not_a_date_time())) << c.text;
    }
    EXPECT_TRUE(fromJsonText<ptime>(wrap("Date", "not-a-date-time")).is_not_a_date_time());
    EXPECT_EQ(fromJsonText<ptime>(wrap("Date", "20200131T100001.25")), base + milliseconds(250));
    EXPECT_ANY_THROW(fromJsonText<ptime>(wrap("Date", "20200131")));
}

TEST(DateTimeEncoding, CalendarDatesIncludingInfinities) {
    struct Case { date value; const char* text; };
    const Case cases[] = {{date(2021, 2, 28), "20210228"},
                          {date(boost::gregorian::not_a_date_time), "not_a_date_time"},
                          {date(boost::gregorian::pos_infin), "+infinity"},
                          {date(boost::gregorian::neg_infin), "-infinity"}};
    for (const auto& c : cases) {
        EXPECT_EQ(jsonText(c.value), wrap("Date", c.text));
        const date back = fromJsonText<date>(jsonText(c.value));
        EXPECT_TRUE(back == c.value || (back.is_not_a_date() && c.value.is_not_a_date())) << c.text;
    }
    EXPECT_ANY_THROW(fromJsonText<date>(wrap("Date", "20211301")));
}

// The date library's readers drop what follows the parts they need: such
// texts, which the writers never produce, are refused rather than read as
// another value.
TEST(DateTimeEncoding, TextsWithMoreThanTheWritersFormAreRefused) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const char* const dateTimes[] = {"20240315T000000X", "20240315XT000000", "20240315T0000001", "20240315T000000.",
                                     "20240315T000000.12a", "20240315T000000 ", "20240315T240000",
                                     "20240315T006000", "20240315T000060", "20240315T-10000", "20240315T+10000",
                                     "2024031T000000", "+infinityX", "20240315t000000", ""};
    for (const char* text : dateTimes)
        EXPECT_EQ(TessrinTest::messageOf([&] { fromJsonText<ptime>(wrap("Date", text)); }),
                  std::string("Exception Cannot read the date-time \"") + text +
                      "\": expected YYYYMMDDTHHMMSS, optionally with a fraction of a second, and nothing after it")
            << text;
    const char* const dates[] = {"20210228xyz", "20210228T000000", "2021022", "2021-02-28", " 20210228", ""};
    for (const char* text : dates)
        EXPECT_EQ(TessrinTest::messageOf([&] { fromJsonText<date>(wrap("Date", text)); }),
                  std::string("Exception Cannot read the date \"") + text + "\": expected YYYYMMDD and nothing after it")
            << text;
    // What the readers take in full still reads: a fraction of any length
    // after "." or "," (digits beyond the sixth are dropped) and the date
    // library's names of its special values.
    const ptime day(date(2024, 3, 15));
    const struct {
        const char* text;
        ptime value;
    } readable[] = {{"20240315T235959", day + hours(23) + minutes(59) + seconds(59)},
                    {"20240315T000000,5", day + milliseconds(500)},
                    {"20240315T000000.1234567", day + microseconds(123456)},
                    {"minimum-date-time", ptime(boost::posix_time::min_date_time)},
                    {"maximum-date-time", ptime(boost::posix_time::max_date_time)}};
    for (const auto& r : readable) EXPECT_EQ(fromJsonText<ptime>(wrap("Date", r.text)), r.value) << r.text;
}

TEST(DateTimeEncoding, DurationsIncludingSpecialValues) {
    struct Case { time_duration value; const char* text; };
    const Case cases[] = {{-(hours(1) + minutes(30)), "-01:30:00"},
                          {hours(100), "100:00:00"},
                          {seconds(1) + microseconds(5), "00:00:01.000005"},
                          {time_duration(not_a_date_time), "not_a_date_time"},
                          {time_duration(pos_infin), "+infinity"},
                          {time_duration(neg_infin), "-infinity"}};
    for (const auto& c : cases) {
        EXPECT_EQ(jsonText(c.value), wrap("Time", c.text));
        const time_duration back = fromJsonText<time_duration>(jsonText(c.value));
        EXPECT_TRUE(back == c.value || (back.is_not_a_date_time() && c.value.is_not_a_date_time())) << c.text;
        const time_duration bin = binaryRoundTrip(c.value);
        EXPECT_TRUE(bin == c.value || (bin.is_not_a_date_time() && c.value.is_not_a_date_time())) << c.text;
    }
}

TEST(DateTimeEncoding, SequencesAndBinaryHasOnlyTexts) {
    std::vector<ptime> empty;
    EXPECT_EQ(jsonText(empty), "{\n    \"v\": []\n}");
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(ptime(date(2020, 1, 1)));
    }
    EXPECT_EQ(ss.str().size(), 8u + 15u);
    EXPECT_EQ(ss.str().substr(8), "20200101T000000");
    const std::vector<ptime> dates = {ptime(date(2020, 1, 1)), ptime(not_a_date_time)};
    const auto back = binaryRoundTrip(dates);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], dates[0]);
    EXPECT_TRUE(back[1].is_not_a_date_time());
}

TEST(MatrixRows, RoundTripAndShapes) {
    boost::numeric::ublas::matrix<double> m(3, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) m(i, j) = 10 * i + j;
    std::vector<std::vector<double>> rows;
    Zureduzad::toVecVec(rows, m);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (std::vector<double>{20, 21}));
    boost::numeric::ublas::matrix<double> back;
    Zureduzad::fromVecVec(back, rows);
    ASSERT_EQ(back.size1(), 3u);
    ASSERT_EQ(back.size2(), 2u);
    EXPECT_EQ(back(2, 1), 21);

    std::vector<std::vector<double>> none;
    Zureduzad::fromVecVec(back, none);
    EXPECT_EQ(back.size1(), 0u);
    std::vector<std::vector<double>> oneEmpty(1);
    Zureduzad::fromVecVec(back, oneEmpty);
    EXPECT_EQ(back.size1(), 1u);
    EXPECT_EQ(back.size2(), 0u);

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    std::vector<std::vector<double>> ragged = {{1, 2}, {3}};
    EXPECT_THROW(Zureduzad::fromVecVec(back, ragged), std::runtime_error);
}

}  // namespace DateTimeSerializationTestUnit
}  // namespace
