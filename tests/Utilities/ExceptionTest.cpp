#include <gtest/gtest.h>

#include "Utilities/Exception.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ExceptionTestUnit {

using namespace Zureduzad;
using TessrinTest::LogCapture;

TEST(Exception, BuildMessageFormat) {
    EXPECT_EQ(_BuildExceptionMsg_("Exception ", "Not implemented.", "BaseObject.h", 72),
              "Exception Not implemented.: BaseObject.h, (72)");
    EXPECT_EQ(_BuildExceptionMsg_("Assertion failed ", "", "a.cpp", 1), "Assertion failed : a.cpp, (1)");
}

TEST(Exception, ThrowLogsOneRecordEndingWithTheMessage) {
    LogCapture capture(ERROR);
    std::string what;
    try {
        ZUR_THROW("value " << 1.5 << " out of range");
    } catch (const std::runtime_error& e) {
        what = e.what();
    }
    EXPECT_EQ(what.rfind("Exception value 1.5 out of range: ExceptionTest.cpp, (", 0), 0u) << what;
    EXPECT_EQ(what.back(), ')');
    const std::string text = capture.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find(" ERROR: ExceptionTest.cpp\t"), std::string::npos);
    // The record ends with the message and its line break.
    EXPECT_EQ(text.substr(text.size() - what.size() - 1), what + "\n");
}

TEST(Exception, AssertionForm) {
    LogCapture capture(ERROR);
    try {
        ZUR_ASSERT(false, "dsc must not be null!");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Assertion failed dsc must not be null!: ExceptionTest.cpp, (", 0), 0u);
    }
    EXPECT_NO_THROW(ZUR_ASSERT(true, "never"));
}

}  // namespace ExceptionTestUnit
}  // namespace
