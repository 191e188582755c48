#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Utilities/DumpFile.h"
#include "Utilities/TempFolder.h"
#include "Utilities/Exception.h"
#include "Utilities/LoggedError.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DumpFileTestUnit {

using Zureduzad::Utilities::DumpFile;

TEST(DumpFile, NamePartsStayInTheFolder) {
    const std::vector<std::pair<std::string, std::string> > cases{
        {"HullWhiteCalibrator", "HullWhiteCalibrator"},
        {"", ""},
        {"..", ".."},  // harmless once joined with the rest of a name
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"/abs", "%2Fabs"},
        {"a\\b", "a%5Cb"},
        {"100%", "100%25"},
        {"a%2Fb", "a%252Fb"},
        {"line\nbreak\r\t", "line%0Abreak%0D%09"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"del\x7f", "del%7F"},
        {"EUR 3M_\xc3\xa9", "EUR 3M_\xc3\xa9"},  // blanks and UTF-8 stay
    };
    for (const auto& c : cases) EXPECT_EQ(DumpFile::namePart(c.first), c.second) << c.first;

    // A long part keeps its start and ends with the digest of the whole text;
    // a character of several bytes is not cut apart.
    const std::string longId(300, 'x');
    EXPECT_EQ(DumpFile::namePart(longId), std::string(83, 'x') + "~" + DumpFile::digest(longId));
    EXPECT_NE(DumpFile::namePart(longId + "y"), DumpFile::namePart(longId));
    const std::string accents = "\xc3\xa9" + std::string(200, 'a');  // cut at byte 83 of "x\xc3\xa9..."
    EXPECT_EQ(DumpFile::namePart("x" + accents).size(), 100u);
    const std::string split = std::string(82, 'x') + "\xc3\xa9" + std::string(100, 'a');
    EXPECT_EQ(DumpFile::namePart(split), std::string(82, 'x') + "~" + DumpFile::digest(split));
    EXPECT_EQ(DumpFile::namePart(std::string(100, 'x')), std::string(100, 'x'));
}

// The published test vectors of the 64-bit FNV-1a hash.
TEST(DumpFile, DigestIsTheFnv1aHashInHex) {
    const std::vector<std::pair<std::string, std::string> > cases{
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpFile::digest(c.first), c.second) << c.first;
    // Every byte counts, a NUL and its place too.
    EXPECT_NE(DumpFile::digest(std::string("a\0b", 3)), DumpFile::digest(std::string("ab\0", 3)));
}

TEST(DumpFile, WritesOrLogsWithTheFileName) {
    TessrinTest::TempDir dir;
    const std::string good = dir.file("dump.json");
    EXPECT_TRUE(DumpFile::write(good, "The data", [] { return std::string("{}"); }));
    EXPECT_EQ(TessrinTest::readAll(good), "{}");

    struct Case {
        std::string fileName;
        std::function<std::string()> makeText;
        std::string logged;
    };
    ASSERT_EQ(::mkdir(dir.file("folder.json").c_str(), 0700), 0);
    const std::vector<Case> cases{
        {dir.file("missing/dump.json"), [] { return std::string("{}"); },
         "The data could not be written to '" + dir.file("missing/dump.json") + "': Exception Cannot open file"},
        {dir.file("folder.json"), [] { return std::string("{}"); },
         "The data could not be written to '" + dir.file("folder.json") + "': Exception Cannot open file"},
        {dir.file("text.json"), []() -> std::string { throw std::runtime_error("no text"); },
         "The data could not be written to '" + dir.file("text.json") + "': no text"},
    };
    for (const Case& c : cases) {
        TessrinTest::LogCapture log(Zureduzad::ERROR);
        EXPECT_FALSE(DumpFile::write(c.fileName, "The data", c.makeText));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
    // Nothing but the good dump and the folder that stood in the way.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"dump.json", "folder.json"}));
}

// The library's errors were written where they were raised and are told by
// their class: a standard error with the very same text was not, a library
// error with any text was, and an error that carries another's text further
// keeps what the other was.
TEST(DumpFile, TellsTheLibrarysErrorsByTheirClass) {
    using Zureduzad::Utilities::LoggedError;
    std::exception_ptr raised;
    {
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        try {
            ZUR_THROW("no curve EUR-OIS");
        } catch (...) {
            raised = std::current_exception();
        }
    }
    try {
        std::rethrow_exception(raised);
    } catch (const std::exception& e) {
        const std::string text = e.what();
        ASSERT_EQ(text.rfind("Exception no curve EUR-OIS: DumpFileTest.cpp, (", 0), 0u) << text;
        EXPECT_TRUE(DumpFile::loggedWhereRaised(e));
        EXPECT_FALSE(DumpFile::loggedWhereRaised(std::runtime_error(text)));
        EXPECT_FALSE(DumpFile::loggedWhereRaised(std::logic_error(text)));
        EXPECT_TRUE(DumpFile::loggedWhereRaised(LoggedError("probe pricing failed")));
        const auto carried = [&text](const std::exception& cause) -> bool {
            try {
                LoggedError::raiseFrom(cause, "JSON file 'a.json': " + text + ", at value0");
            } catch (const std::runtime_error& again) {
                EXPECT_EQ(again.what(), "JSON file 'a.json': " + text + ", at value0");
                return DumpFile::loggedWhereRaised(again);
            }
            return false;
        };
        EXPECT_TRUE(carried(e));
        EXPECT_FALSE(carried(std::runtime_error(text)));
    }
}

}  // namespace DumpFileTestUnit
}  // namespace
