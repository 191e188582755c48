#include <gtest/gtest.h>

#include "Utilities/ParameterParser.h"
#include "Utilities/matrixBool.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ParameterParserTestUnit {

using namespace Zureduzad::Utilities;
using boost::posix_time::ptime;

TEST(ParameterParser, StrToPTime) {
    const std::string fmt = "%Y-%m-%d %H:%M:%S";
    EXPECT_EQ(ParameterParser::strToPTime("2020-03-15 10:30:00", fmt),
              ptime(boost::gregorian::date(2020, 3, 15), boost::posix_time::time_duration(10, 30, 0)));
    TessrinTest::LogCapture capture(Zureduzad::DEBUG);
    for (const char* bad : {"", "2020-03-32 10:30:00", "garbage"})
        EXPECT_TRUE(ParameterParser::strToPTime(bad, fmt).is_not_a_date_time()) << bad;
    // Hours beyond 23 run on into the next days as the reader takes them, but
    // never past the end of the calendar.
    EXPECT_EQ(ParameterParser::strToPTime("2020-03-15 99:30:00", fmt),
              ptime(boost::gregorian::date(2020, 3, 19), boost::posix_time::time_duration(3, 30, 0)));
    for (const char* beyond : {"9999-12-31 25:00:00", "9999-12-31 23:59:60"}) {
        EXPECT_TRUE(ParameterParser::strToPTime(beyond, fmt).is_not_a_date_time()) << beyond;
    }
    EXPECT_EQ(ParameterParser::strToPTime("9999-12-31 23:59:59", fmt),
              ptime(boost::gregorian::date(9999, 12, 31), boost::posix_time::time_duration(23, 59, 59)));
    EXPECT_EQ(capture.text(), "");
}

TEST(PackedBooleans, WordCounts) {
    struct Case { std::size_t n, words; };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{64, 1}, Case{65, 2}, Case{128, 2}, Case{129, 3}}) {
        vectorBool v(c.n);
        EXPECT_EQ(v.words_.size(), c.words) << c.n;
        EXPECT_EQ(v.nBits_, c.n);
    }
    EXPECT_EQ(vectorBool().words_.size(), 0u);
}

TEST(PackedBooleans, MatrixLayout) {
    matrixBool m(3, 65);
    EXPECT_EQ(m.nWordsPerRow_, 2u);
    EXPECT_EQ(m.words_.size(), 6u);
    m.set(2, 64);
    EXPECT_EQ(m.words_[5], 1u);
    EXPECT_TRUE(m.test(2, 64));
    EXPECT_FALSE(m.test(2, 63));
    m.reset(2, 64);
    EXPECT_EQ(m.words_[5], 0u);

    vectorBool row(70);
    row.set(0);
    row.set(69);
    matrixBool r(4, row);
    EXPECT_EQ(r.nCols_, 70u);
    EXPECT_EQ(r.words_.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(r.test(i, 0));
        EXPECT_TRUE(r.test(i, 69));
        EXPECT_FALSE(r.test(i, 1));
    }
    vectorBool copy(row);
    copy.reset(0);
    EXPECT_TRUE(row.test(0));
}

}  // namespace ParameterParserTestUnit
}  // namespace
