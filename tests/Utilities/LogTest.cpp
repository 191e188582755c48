#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/Logger.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LogTestUnit {

using namespace Zureduzad;
using TessrinTest::LogCapture;

TEST(Log, RecordLayoutPerLevel) {
    struct Case { TLogLevel level; const char* name; int tabs; };
    const Case cases[] = {{ERROR, "ERROR", 1}, {WARNING, "WARNING", 2}, {INFO, "INFO", 3},
                          {DEBUG, "DEBUG", 4}, {FILE_OUTPUT, "FILE_OUTPUT", 5}};
    for (const auto& c : cases) {
        LogCapture capture(FILE_OUTPUT);
        ZUR_LOG(c.level) << "hello";
        const std::string text = capture.text();
        // One line: the record ends with its line break and holds no other.
        const std::string pattern = std::string("\\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{2} "
                                                "\\d{2}:\\d{2}:\\d{2}") +
                                    std::string(c.tabs, '\t') + " " + c.name + ": LogTest\\.cpp\t\\d+\thello\n";
        EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << c.name << ": [" << text << "]";
    }
}

TEST(Log, LevelNamesAndUnknown) {
    EXPECT_STREQ(logLevelName(0), "VERBOSE");
    EXPECT_STREQ(logLevelName(5), "FILE_OUTPUT");
    EXPECT_STREQ(logLevelName(6), "UNKNWON");
    EXPECT_STREQ(logLevelName(-1), "UNKNWON");
}

TEST(Log, SuppressedRecordIsNotEvaluated) {
    LogCapture capture(ERROR);
    int evaluated = 0;
    auto touch = [&]() { ++evaluated; return 1; };
    ZUR_LOG(WARNING) << touch();
    ZUR_LOG(DEBUG) << touch();
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(capture.text(), "");
}

TEST(Log, SetLogLevelExactNamesOnly) {
    LogCapture capture(ERROR);
    Logger::setLogLevel("DEBUG");
    EXPECT_EQ(Log<Output2FILE>::messageLevel_, DEBUG);
    try {
        Logger::setLogLevel("error");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The level names follow the text, so that the caller sees what to write.
        EXPECT_EQ(std::string(e.what()).rfind("Exception Unknown logLevel error; accepted values: VERBOSE, ERROR, "
                                              "WARNING, INFO, DEBUG, FILE_OUTPUT: Log.cpp, (",
                                              0),
                  0u)
            << e.what();
    }
    EXPECT_EQ(Log<Output2FILE>::messageLevel_, DEBUG);
    EXPECT_THROW(Logger::setLogLevel("DEBUG "), std::runtime_error);
}

// Every record is a line of its own, ended by its line break: what is
// written next, by the library or by anyone else, starts on a new line.
TEST(Log, RecordsAreWholeLinesAndAppendOnReopen) {
    LogCapture capture(ERROR);
    ZUR_LOG(ERROR) << "first";
    Logger::setLogFile(capture.path());
    ZUR_LOG(ERROR) << "second";
    std::fputs("refused\n", Output2FILE::Stream());
    std::fflush(Output2FILE::Stream());
    const std::string text = capture.text();
    const std::regex lines("[^\n]+ ERROR: LogTest\\.cpp\t\\d+\tfirst\n[^\n]+ ERROR: LogTest\\.cpp\t\\d+\tsecond\nrefused\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << "[" << text << "]";
}

// A file that cannot be opened is refused by name, and the records keep
// going where they went (the refusal's own record among them); "" is
// standard error.
TEST(Log, UnopenableFileIsRefusedAndTheLogStays) {
    LogCapture capture(ERROR);
    FILE* const before = Output2FILE::Stream();
    ASSERT_NE(before, stderr);
    const std::string refusal =
        "Exception Cannot open the log file '/nonexistent-dir/for/log.txt' for appending: No such file or "
        "directory; the log stays where it was. Give a file in a folder that exists and may be written, or \"\" "
        "for standard error";
    EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([] { Logger::setLogFile("/nonexistent-dir/for/log.txt"); }),
                                        refusal));
    EXPECT_EQ(Output2FILE::Stream(), before);
    ZUR_LOG(ERROR) << "still here";
    const std::string text = capture.text();
    EXPECT_NE(text.find(refusal), std::string::npos) << text;
    EXPECT_NE(text.find("still here"), std::string::npos) << text;
    Logger::setLogFile("");
    EXPECT_EQ(Output2FILE::Stream(), stderr);
}

TEST(Log, VerboseSilencesErrorsButStillRaises) {
    LogCapture capture(VERBOSE);
    EXPECT_THROW(ZUR_THROW("quiet"), std::runtime_error);
    EXPECT_EQ(capture.text(), "");
}

TEST(Log, ConcurrentRecordsStayWhole) {
    LogCapture capture(ERROR);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t]() {
            for (int i = 0; i < 200; ++i) ZUR_LOG(ERROR) << "thread" << t << "-" << std::string(50, 'x') << "-end";
        });
    for (auto& th : threads) th.join();
    const std::string text = capture.text();
    std::regex record("[^\n]*ERROR: LogTest\\.cpp\t\\d+\tthread\\d-x{50}-end\n");
    auto begin = std::sregex_iterator(text.begin(), text.end(), record);
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 800);
}

}  // namespace LogTestUnit
}  // namespace
