#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "Utilities/JsonArchive.h"
#include <cereal/archives/binary.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/AtomicFileWriter.h"
#include "Utilities/DateTimeSerialization.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/TempFolder.h"

using Zureduzad::Utilities::AtomicFileWriter;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;
using TessrinTest::errorOf;
using TessrinTest::messageOf;

namespace TessrinTest {

// A small persistent class registered only in this test program.
class ArchiveNode : public Clonable {
public:
    std::string getClassName() const override { return "ArchiveNode"; }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Clonable>(this)), CEREAL_NVP(value_), CEREAL_NVP(text_),
           CEREAL_NVP(left_), CEREAL_NVP(right_));
    }
    double value_ = 0.0;
    std::string text_;
    std::shared_ptr<Clonable> left_;
    std::shared_ptr<Clonable> right_;
};

// Writes its base part without a key, as several library classes do.
class KeylessNode : public ArchiveNode {
public:
    std::string getClassName() const override { return "KeylessNode"; }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::base_class<ArchiveNode>(this), CEREAL_NVP(extra_));
    }
    int extra_ = 0;
};

// Holds its parts in a list: the pointers of the list have no key.
class ListNode : public Clonable {
public:
    std::string getClassName() const override { return "ListNode"; }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Clonable>(this)), CEREAL_NVP(items_));
    }
    std::vector<std::shared_ptr<Clonable>> items_;
};

// Derived from Clonable but never registered.
class UnregisteredNode : public Clonable {
public:
    std::string getClassName() const override { return "UnregisteredNode"; }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Clonable>(this)));
    }
};

}  // namespace TessrinTest

CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::ArchiveNode, "Test::ArchiveNode")
CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::KeylessNode, "Test::KeylessNode")
CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::ListNode, "Test::ListNode")

namespace {

using TessrinTest::ArchiveNode;
using TessrinTest::KeylessNode;
using TessrinTest::ListNode;

using TessrinTest::TempDir;
using TessrinTest::readAll;
using TessrinTest::writeAll;

std::shared_ptr<ArchiveNode> node(double value, const std::string& text) {
    auto n = std::make_shared<ArchiveNode>();
    n->value_ = value;
    n->text_ = text;
    return n;
}

// The document of a single node through a Clonable pointer, written by hand
// from the archive conventions.
const char* const kSingleNode =
    "{\n"
    "    \"value0\": {\n"
    "        \"polymorphic_id\": 2147483649,\n"
    "        \"polymorphic_name\": \"Test::ArchiveNode\",\n"
    "        \"ptr_wrapper\": {\n"
    "            \"id\": 2147483649,\n"
    "            \"data\": {\n"
    "                \"cereal_class_version\": 0,\n"
    "                \"Clonable\": {\n"
    "                    \"cereal_class_version\": 0\n"
    "                },\n"
    "                \"value_\": 0.1,\n"
    "                \"text_\": \"a\",\n"
    "                \"left_\": {\n"
    "                    \"polymorphic_id\": 0\n"
    "                },\n"
    "                \"right_\": {\n"
    "                    \"polymorphic_id\": 0\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}";

}  // namespace

TEST(JsonArchive, SingleObjectDocumentMatchesTheConventionsByteForByte) {
    TempDir dir;
    const std::shared_ptr<const Clonable> obj = node(0.1, "a");
    JsonArchive::save(dir.file("node.json"), obj);
    EXPECT_EQ(readAll(dir.file("node.json")), kSingleNode);
    EXPECT_EQ(JsonArchive::getString(obj), kSingleNode);

    const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(dir.file("node.json")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value_, 0.1);
    EXPECT_EQ(back->text_, "a");
    EXPECT_FALSE(back->left_);

    // Saving the same object again gives the same bytes.
    JsonArchive::save(dir.file("again.json"), obj);
    EXPECT_EQ(readAll(dir.file("again.json")), readAll(dir.file("node.json")));
}

TEST(JsonArchive, NullPointerDocumentIsFiftyThreeBytes) {
    TempDir dir;
    const std::string text = JsonArchive::getString(nullptr);
    EXPECT_EQ(text, "{\n    \"value0\": {\n        \"polymorphic_id\": 0\n    }\n}");
    EXPECT_EQ(text.size(), 53u);
    JsonArchive::save(dir.file("null.json"), std::shared_ptr<Clonable>());
    EXPECT_EQ(readAll(dir.file("null.json")), text);
    EXPECT_FALSE(JsonArchive::load<Clonable>(dir.file("null.json")));
}

TEST(JsonArchive, NonFiniteNumbersAreBareWordsAndReadBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                          {std::numeric_limits<double>::infinity(), "Infinity"},
                          {-std::numeric_limits<double>::infinity(), "-Infinity"},
                          {0.0, "0.0"},
                          {1.0 / 3.0, "0.3333333333333333"}};
    TempDir dir;
    for (const auto& c : cases) {
        const std::string text = JsonArchive::getString(node(c.value, ""));
        EXPECT_NE(text.find(std::string("\"value_\": ") + c.text + ",\n"), std::string::npos) << text;
        writeAll(dir.file("n.json"), text);
        const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(dir.file("n.json")));
        ASSERT_TRUE(back);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back->value_));
        } else {
            EXPECT_EQ(back->value_, c.value);
        }
    }
}

TEST(JsonArchive, SharedObjectIsWrittenOnceAndSharedAfterReading) {
    auto root = node(1.0, "root");
    auto child = node(2.0, "child");
    root->left_ = child;
    root->right_ = child;
    const std::string text = JsonArchive::getString(root);
    // Second use of the class name: its number only; second use of the object: its id only.
    EXPECT_NE(text.find("\"right_\": {\n                    \"polymorphic_id\": 1,\n"
                        "                    \"ptr_wrapper\": {\n"
                        "                        \"id\": 2\n"),
              std::string::npos)
        << text;
    // The class version is written at the first occurrence only.
    EXPECT_EQ(text.find("cereal_class_version", text.find("\"left_\"")), std::string::npos);

    TempDir dir;
    writeAll(dir.file("shared.json"), text);
    const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(dir.file("shared.json")));
    ASSERT_TRUE(back && back->left_);
    EXPECT_EQ(back->left_, back->right_);
    EXPECT_EQ(std::dynamic_pointer_cast<ArchiveNode>(back->left_)->text_, "child");
}

TEST(JsonArchive, RootKeyAndMemberOrderDoNotMatterOnReading) {
    TempDir dir;
    writeAll(dir.file("other.json"),
             "{\"anything\": {\"ptr_wrapper\": {\"data\": {\"right_\": {\"polymorphic_id\": 0}, \"text_\": \"t\","
             "\"Clonable\": {\"cereal_class_version\": 0}, \"left_\": {\"polymorphic_id\": 0}, \"value_\": 3, \"cereal_class_version\": 0},"
             "\"id\": 2147483649}, \"polymorphic_name\": \"Test::ArchiveNode\", \"polymorphic_id\": 2147483649},"
             "\"extra\": 1}");
    const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(dir.file("other.json")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value_, 3.0);
    EXPECT_EQ(back->text_, "t");
}

// A file that cannot be read is told in the words of the document: the file,
// then the line, column and byte where it stops being JSON, the member that is
// missing or holds a value of another kind, the class name that is unknown,
// or the reference that leads nowhere; never the reader's internals.
TEST(JsonArchive, ReadingErrorsNameTheFileAndTellThePlaceInPlainWords) {
    TempDir dir;
    const std::string path = dir.file("bad.json");
    const std::string single = kSingleNode;
    const auto edited = [&single](const std::string& from, const std::string& to) {
        std::string text = single;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string list =
        "{\"value0\": {\"polymorphic_id\": 2147483649, \"polymorphic_name\": \"Test::ListNode\", \"ptr_wrapper\": "
        "{\"id\": 2147483649, \"data\": {\"cereal_class_version\": 0, \"Clonable\": {\"cereal_class_version\": 0}, "
        "\"items_\": ITEMS}}}}";
    const auto withItems = [&list](const std::string& items) {
        std::string text = list;
        text.replace(text.find("ITEMS"), 5, items);
        return text;
    };
    struct Case {
        bool exists;
        std::string content;
        std::string reason;  // what follows "JSON file '<path>': ", with the path of members to the place
    };
    const Case cases[] = {
        {false, "", "the file cannot be opened for reading: it does not exist; check the name and the folder"},
        {true, "", "not well-formed JSON at line 1, column 1 (byte 0): The document is empty."},
        {true, "{ not json", "not well-formed JSON at line 1, column 3 (byte 2): Missing a name for object member."},
        // A document cut short: the parser stops at its end.
        {true, "{\"value0\": ", "not well-formed JSON at line 1, column 12 (byte 11): Invalid value."},
        {true, "{\"value0\": {\"polymorphic_id\": 0}} x",
         "not well-formed JSON at line 1, column 35 (byte 34): The document root must not be followed by other "
         "values."},
        // The comma after "value_" taken out: the parser stops at the next
        // member, the 17th character of line 13 (byte 366); a character of
        // two bytes (e acute) before the place on its line counts once.
        {true, edited("\"value_\": 0.1,", "\"value_\": 0.1"),
         "not well-formed JSON at line 13, column 17 (byte 366): Missing a comma or '}' after an object member."},
        {true, edited("\"value_\": 0.1,\n                \"text_\"", "\"value_\": 0.1, \"\xc3\xa9\": 1 \"text_\""),
         "not well-formed JSON at line 12, column 39 (byte 359): Missing a comma or '}' after an object member."},
        {true, "5", "the document is not a JSON object"},
        // Well-formed, a value of the wrong kind: the member that holds it,
        // what it holds and what it should.
        {true, "{\"value0\": 5}", "member 'value0' holds the number 5 where an object or a list is expected, at value0"},
        {true, "{\"value0\": {\"polymorphic_id\": -1}}",
         "member 'polymorphic_id' holds the number -1 where a whole number from 0 to 4294967295 is expected, at "
         "value0.polymorphic_id"},
        {true, "{\"value0\": {\"polymorphic_id\": 2147483649, \"polymorphic_name\": 7}}",
         "member 'polymorphic_name' holds the number 7 where a text is expected, at value0.polymorphic_name"},
        {true, edited("\"value_\": 0.1", "\"value_\": \"0.1\""),
         "member 'value_' holds the text \"0.1\" where a number is expected, at value0.ptr_wrapper.data.value_"},
        {true, edited("\"value_\": 0.1", "\"value_\": false"), "member 'value_' holds false where a number is expected, at value0.ptr_wrapper.data.value_"},
        // A long text is shortened before a character, not inside one (the
        // 40th byte starts the two of e acute).
        {true, edited("\"value_\": 0.1", "\"value_\": \"" + std::string(39, 'a') + "\xc3\xa9" "bc\""),
         "member 'value_' holds the text \"" + std::string(39, 'a') + "...\" where a number is expected, at value0.ptr_wrapper.data.value_"},
        {true, edited("\"value_\": 0.1", "\"value_\": {\"x\": 1}"),
         "member 'value_' holds an object where a number is expected, at value0.ptr_wrapper.data.value_"},
        {true, edited("\"value_\": 0.1", "\"value_\": []"),
         "member 'value_' holds an empty list where a number is expected, at value0.ptr_wrapper.data.value_"},
        {true, edited("\"text_\": \"a\"", "\"text_\": null"), "member 'text_' holds null where a text is expected, at value0.ptr_wrapper.data.text_"},
        {true, edited("\"text_\": \"a\"", "\"text_\": 1e300"),
         "member 'text_' holds the number 1e+300 where a text is expected, at value0.ptr_wrapper.data.text_"},
        {true, withItems("5"), "member 'items_' holds the number 5 where an object or a list is expected, at "
         "value0.ptr_wrapper.data.items_"},
        {true, withItems("{\"a\": 1}"), "an object stands where a list is expected, at value0.ptr_wrapper.data.items_"},
        {true, withItems("[0.25]"), "an element of a list holds the number 0.25 where an object or a list is expected, at "
         "value0.ptr_wrapper.data.items_[0]"},
        // A member that is not there.
        {true, "{\"value0\": {}}", "member 'polymorphic_id' is missing, at value0"},
        {true, edited("\"value_\": 0.1,", ""), "member 'value_' is missing, at value0.ptr_wrapper.data"},
        // Class names and references.
        {true, "{\"value0\": {\"polymorphic_id\": 2147483649, \"polymorphic_name\": \"Test::archivenode\"}}",
         "unknown class name 'Test::archivenode'; known names near it: 'Test::ArchiveNode', at value0"},
        {true, edited("Test::ArchiveNode", "Test::NoSuchNode"), "unknown class name 'Test::NoSuchNode', at value0"},
        {true, "{\"value0\": {\"polymorphic_id\": 1073741824}}",
         "the object names no class (\"polymorphic_name\") and the class read here cannot be made without one, at "
         "value0"},
        {true, "{\"value0\": {\"polymorphic_id\": 3}}",
         "the class id 3 (\"polymorphic_id\") is none that the document named before, at value0"},
        // A member written twice: the reader took the first value, other
        // readers take the last; the first repeated member in the document is
        // named, with the object holding it, and an element of a list by its
        // position. Like names in separate objects are no repetition.
        {true, edited("\"value_\": 0.1,", "\"value_\": 7, \"value_\": 0.1,"),
         "member 'value_' is written twice in one object, where its value must be one: refused, at "
         "value0.ptr_wrapper.data"},
        {true, edited("\"value_\": 0.1,", "\"text_\": \"b\", \"value_\": 7, \"value_\": 0.1,"),
         "member 'text_' is written twice in one object, where its value must be one: refused, at "
         "value0.ptr_wrapper.data"},
        {true, "{\"value0\": 1, \"value0\": 2}",
         "member 'value0' is written twice in one object, where its value must be one: refused"},
        {true, withItems("[{\"a\": 1, \"b\": {\"a\": 2}}, {\"a\": 1, \"a\": 1}]"),
         "member 'a' is written twice in one object, where its value must be one: refused, at "
         "value0.ptr_wrapper.data.items_[1]"},
        {true,
         "{\"value0\": {\"polymorphic_id\": 2147483649, \"polymorphic_name\": \"Test::ArchiveNode\", "
         "\"ptr_wrapper\": {\"id\": 5}}}",
         "the object id 5 (\"id\") is none that the document held before, at value0.ptr_wrapper"},
    };
    for (const auto& c : cases) {
        std::remove(path.c_str());
        if (c.exists) writeAll(path, c.content);
        EXPECT_EQ(errorOf([&] { JsonArchive::load<Clonable>(path); }), "JSON file '" + path + "': " + c.reason)
            << c.content;
    }
    // The byte of the missing comma, found apart from the parser.
    EXPECT_EQ(edited("\"value_\": 0.1,", "\"value_\": 0.1").find("\"text_\""), 366u);
    // A document in a text names the text, and the kinds of the archive's
    // errors stay.
    EXPECT_EQ(errorOf([] { JsonArchive::fromText<Clonable>("{\"value0\": [1"); }),
              "JSON text: not well-formed JSON at line 1, column 14 (byte 13): Missing a comma or ']' after an array "
              "element.");
    EXPECT_THROW(JsonArchive::fromText<Clonable>("{\"value0\": 5}"), cereal::RapidJSONException);
    EXPECT_THROW(JsonArchive::fromText<Clonable>("{\"value0\": {}}"), cereal::Exception);
    EXPECT_THROW(JsonArchive::fromText<Clonable>("{\"value0\": {"), cereal::RapidJSONException);
    // A list shorter than the values read from it (three numbers read
    // without a size from a list of two).
    EXPECT_EQ(errorOf([] {
                  JsonArchive::readText("{\"v\": [1, 2]}", [](cereal::JSONInputArchive& ar) {
                      std::array<double, 3> v{};
                      ar(cereal::make_nvp("v", v));
                  });
              }),
              "JSON text: a list or object ends before all its values are read, at v");
}

// Where one of several like objects holds the fault, the path of members
// tells which: the third element of the list here.
// A date of the right form whose month or day lies outside the calendar is
// refused by the date library with an error of its own kind: callers that
// catch that kind still catch it, and its words now come after the document
// and before the member, as every other reading error's do.
template <class Kind, class Value>
std::string outsideCalendarError(const std::string& document) {
    try {
        JsonArchive::readText(document, [](cereal::JSONInputArchive& ar) {
            Value v;
            ar(cereal::make_nvp("when", v));
        });
    } catch (const Kind& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("another kind: ") + e.what();
    }
    return "no error";
}

TEST(JsonArchive, DatesOutsideTheCalendarKeepTheLibrarysKindAndNameThePlace) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    using boost::gregorian::bad_day_of_month;
    using boost::gregorian::bad_month;
    using boost::gregorian::date;
    using boost::posix_time::ptime;
    const auto doc = [](const char* text) { return std::string("{\"when\": {\"Date\": \"") + text + "\"}}"; };
    EXPECT_EQ((outsideCalendarError<bad_day_of_month, ptime>(doc("20240230T000000"))),
              "JSON text: Day of month is not valid for year, at when");
    EXPECT_EQ((outsideCalendarError<bad_month, ptime>(doc("20241301T000000"))),
              "JSON text: Month number is out of range 1..12, at when");
    EXPECT_EQ((outsideCalendarError<bad_day_of_month, date>(doc("20230229"))),
              "JSON text: Day of month is not valid for year, at when");
    EXPECT_EQ((outsideCalendarError<std::out_of_range, date>(doc("20240001"))),
              "JSON text: Month number is out of range 1..12, at when");
}

// A file saved from an empty pointer has nothing for a caller that needs an
// object: loadObject refuses it naming the file, load still gives the empty
// pointer.
TEST(JsonArchive, AFileOfTheEmptyPointerIsRefusedWhereAnObjectIsNeeded) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    const std::string path = dir.file("none.json");
    JsonArchive::save(path, std::shared_ptr<Clonable>());
    EXPECT_EQ(JsonArchive::load<Clonable>(path), nullptr);
    EXPECT_RAISES(JsonArchive::loadObject<Clonable>(path),
                  "Exception JSON file '" + path + "': the file holds no object (it was saved from an empty pointer)");
    JsonArchive::save(path, std::static_pointer_cast<Clonable>(node(1.0, "a")));
    EXPECT_NE(JsonArchive::loadObject<Clonable>(path), nullptr);
}

TEST(JsonArchive, ErrorsNameThePathOfMembersToTheValue) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    auto list = std::make_shared<ListNode>();
    list->items_ = {node(1.0, "a"), node(2.0, "b"), node(3.0, "c")};
    const std::string text = JsonArchive::getString(list);
    const auto edited = [&text](const std::string& from, const std::string& to) {
        std::string copy = text;
        const auto at = copy.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) copy.replace(at, from.size(), to);
        return copy;
    };
    const std::string third = "value0.ptr_wrapper.data.items_[2].ptr_wrapper.data";
    struct Case {
        std::string document;
        std::string reason;
    };
    const Case cases[] = {
        {edited("\"value_\": 3.0,", ""), "member 'value_' is missing, at " + third},
        {edited("\"text_\": \"c\"", "\"text_\": 5"),
         "member 'text_' holds the number 5 where a text is expected, at " + third + ".text_"},
        {edited("\"text_\": \"b\"", "\"text_\": false"),
         "member 'text_' holds false where a text is expected, at value0.ptr_wrapper.data.items_[1].ptr_wrapper.data.text_"},
    };
    TempDir dir;
    const std::string path = dir.file("list.json");
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { JsonArchive::fromText<Clonable>(c.document); }), "JSON text: " + c.reason);
        writeAll(path, c.document);
        EXPECT_EQ(errorOf([&] { JsonArchive::load<Clonable>(path); }), "JSON file '" + path + "': " + c.reason);
    }
}

TEST(JsonArchive, UnwritablePathRaisesAnErrorNamingIt) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    const std::string path = dir.file("no_such_folder/out.json");
    const std::string what = errorOf([&] { JsonArchive::save(path, std::shared_ptr<const Clonable>(node(1.0, ""))); });
    EXPECT_NE(what.find("Exception Cannot open file '" + path + "' for writing"), std::string::npos) << what;
    EXPECT_TRUE(dir.files().empty());
    // A folder in place of the file cannot be replaced either.
    ::mkdir(dir.file("folder").c_str(), 0700);
    const std::string onFolder =
        errorOf([&] { JsonArchive::save(dir.file("folder"), std::shared_ptr<const Clonable>(node(1.0, ""))); });
    EXPECT_NE(onFolder.find("'" + dir.file("folder") + "'"), std::string::npos) << onFolder;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"folder"});
    ::rmdir(dir.file("folder").c_str());
}

TEST(JsonArchive, FailedSaveKeepsTheExistingFile) {
    TempDir dir;
    const std::string path = dir.file("keep.json");
    writeAll(path, "old content");
    const std::shared_ptr<const Clonable> bad = std::make_shared<TessrinTest::UnregisteredNode>();
    const std::string what = errorOf([&] { JsonArchive::save(path, bad); });
    EXPECT_EQ(what.rfind("Trying to save an unregistered polymorphic type (TessrinTest::UnregisteredNode).\n", 0), 0u)
        << what;
    EXPECT_EQ(readAll(path), "old content");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.json"});

    // An object nested inside a good one fails half-way through the document.
    auto outer = node(1.0, "outer");
    outer->right_ = std::make_shared<TessrinTest::UnregisteredNode>();
    EXPECT_THROW(JsonArchive::save(path, std::shared_ptr<const Clonable>(outer)), std::runtime_error);
    EXPECT_EQ(readAll(path), "old content");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.json"});
    EXPECT_THROW(JsonArchive::getString(outer), std::runtime_error);

    // A successful save replaces it.
    JsonArchive::save(path, std::shared_ptr<const Clonable>(node(0.1, "a")));
    EXPECT_EQ(readAll(path), kSingleNode);
}

TEST(AtomicFileWriter, ErrorOfTheWriterPassesUnchangedAndNothingIsLeft) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    EXPECT_EQ(errorOf([&] {
                  AtomicFileWriter::write(path, [](std::ostream& os) {
                      os << "partial";
                      throw std::runtime_error("stop");
                  });
              }),
              "stop");
    EXPECT_TRUE(dir.files().empty());
    AtomicFileWriter::write(path, [](std::ostream& os) { os << "first"; });
    AtomicFileWriter::write(path, [](std::ostream& os) { os << "second"; });
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"a.txt"});
}

TEST(JsonArchive, CloneCopiesThroughTheBinaryArchive) {
    auto root = node(2.5, "r");
    root->left_ = node(1.5, "l");
    root->right_ = root->left_;
    const auto copy = std::dynamic_pointer_cast<ArchiveNode>(Clonable::clone(root));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->value_, 2.5);
    EXPECT_EQ(copy->left_, copy->right_);
    EXPECT_NE(copy->left_, root->left_);
    EXPECT_EQ(std::dynamic_pointer_cast<ArchiveNode>(copy->left_)->text_, "l");
}

TEST(AtomicFileWriter, ReplacedFileKeepsItsLinkAndPermissions) {
    TempDir dir;
    const std::string target = dir.file("target.txt");
    const std::string link = dir.file("link.txt");
    writeAll(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    AtomicFileWriter::write(link, [](std::ostream& os) { os << "new"; });
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(target), "new");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(JsonArchive, BasePartWithoutKeyTakesTheAutomaticKey) {
    auto obj = std::make_shared<TessrinTest::KeylessNode>();
    obj->value_ = 4.0;
    obj->extra_ = 7;
    const std::string text = JsonArchive::getString(obj);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Test::KeylessNode\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"data\": {\n                \"cereal_class_version\": 0,\n"
                        "                \"value0\": {\n                    \"cereal_class_version\": 0,\n"
                        "                    \"Clonable\": {"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("},\n                \"extra_\": 7\n"), std::string::npos) << text;
    TempDir dir;
    writeAll(dir.file("k.json"), text);
    const auto back = std::dynamic_pointer_cast<TessrinTest::KeylessNode>(JsonArchive::load<Clonable>(dir.file("k.json")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value_, 4.0);
    EXPECT_EQ(back->extra_, 7);
    const auto copy = std::dynamic_pointer_cast<TessrinTest::KeylessNode>(Clonable::clone(obj));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->extra_, 7);
}

TEST(JsonArchive, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    const std::size_t limit = JsonArchive::maxDepth;
    const auto nested = [](std::size_t depth) {
        return "{\"value0\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    const auto refusal = [&](const std::string& source, std::size_t at) {
        return "Exception JSON " + source + " nests arrays and objects deeper than " + std::to_string(limit) +
               " levels (at byte " + std::to_string(at) + "): refused";
    };
    // About 150,000 opening brackets in 150 kB: the parser would run out of stack.
    const std::string brackets(150000, '[');
    const std::string path = dir.file("deep.json");
    writeAll(path, brackets);
    EXPECT_EQ(messageOf([&] { JsonArchive::load<Clonable>(path); }), refusal("file '" + path + "'", limit));
    EXPECT_EQ(messageOf([&] { JsonArchive::fromText<Clonable>(brackets); }), refusal("text", limit));
    const std::string tooDeep = nested(limit + 1);
    EXPECT_EQ(messageOf([&] { JsonArchive::fromText<Clonable>(tooDeep); }), refusal("text", 11 + limit - 1));

    // At the limit, and with brackets inside strings, the document is parsed
    // and fails as the archive says: no value here is an object record.
    const std::string inString = "{\"value0\": \"\\\"" + brackets + "\"}";
    for (const std::string& text : {nested(limit), inString}) {
        const std::string what = errorOf([&] { JsonArchive::fromText<Clonable>(text); });
        EXPECT_FALSE(what.empty());
        EXPECT_EQ(what.find("nests arrays"), std::string::npos) << what;
    }
}

TEST(JsonArchive, DeepChainsOfObjectsStayWithinTheLimit) {
    // Each linked object adds three levels (record, ptr_wrapper, data); a
    // chain of 150 objects, far deeper than any stored layout, still loads.
    auto root = node(0.0, "0");
    auto last = root;
    for (int i = 1; i < 150; ++i) {
        auto next = node(i, std::to_string(i));
        last->left_ = next;
        last = next;
    }
    const std::string text = JsonArchive::getString(root);
    auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::fromText<Clonable>(text));
    int count = 0;
    for (; back; back = std::dynamic_pointer_cast<ArchiveNode>(back->left_), ++count) EXPECT_EQ(back->value_, count);
    EXPECT_EQ(count, 150);
}

TEST(JsonArchive, TextsHoldingANulCharacterAreRefusedOnWriting) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    const std::string path = dir.file("keep.json");
    writeAll(path, "old content");
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {std::string("a\0b", 3), "a\\u0000b"},
        {std::string("\0", 1), "\\u0000"},
        {std::string(70, 'x') + std::string("\0", 1), std::string(60, 'x') + "..."},
        {"tab\t" + std::string("\0", 1) + "\"", "tab\\t\\u0000\\\""},
    };
    for (const auto& c : cases) {
        const auto obj = node(1.0, c.text);
        const std::string expected = "Exception Cannot write the text \"" + c.shown +
                                     "\" into a JSON document: it holds a NUL character, which the document "
                                     "cannot carry";
        EXPECT_EQ(messageOf([&] { JsonArchive::save(path, std::shared_ptr<const Clonable>(obj)); }), expected);
        EXPECT_EQ(messageOf([&] { JsonArchive::getString(obj); }), expected);
        EXPECT_EQ(readAll(path), "old content");
        EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.json"});
        // The binary archive of a copy keeps the text whole.
        const auto copy = std::dynamic_pointer_cast<ArchiveNode>(Clonable::clone(obj));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->text_, c.text);
    }
    // The six characters of the escape itself, and other control characters,
    // are ordinary text.
    for (const std::string& text : {std::string("\\u0000"), std::string("\\\\u0000\x01\x1f"), std::string("\\")}) {
        JsonArchive::save(path, std::shared_ptr<const Clonable>(node(1.0, text)));
        const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(path));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text_, text);
    }
}

// A pointer record inside a node: a first occurrence with its node, or a
// reference to an earlier object.
std::string nodeRecord(const std::string& polymorphic, std::uint32_t id, const std::string& data = "") {
    std::string record = "{" + polymorphic + ", \"ptr_wrapper\": {\"id\": " + std::to_string(id);
    if (!data.empty()) record += ", \"data\": " + data;
    return record + "}}";
}

std::string archiveNodeData(const std::string& left, const std::string& right) {
    return "{\"cereal_class_version\": 0, \"Clonable\": {\"cereal_class_version\": 0}, \"value_\": 1, "
           "\"text_\": \"t\", \"left_\": " + left + ", \"right_\": " + right + "}";
}

const char* const kNullRecord = "{\"polymorphic_id\": 0}";

TEST(JsonArchive, ASharedReferenceToAnObjectOfAnotherClassIsRefused) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string archiveNodeFirst = "\"polymorphic_id\": 2147483649, \"polymorphic_name\": \"Test::ArchiveNode\"";
    const std::string keylessFirst = "\"polymorphic_id\": 2147483650, \"polymorphic_name\": \"Test::KeylessNode\"";
    const std::string archiveNodeAgain = "\"polymorphic_id\": 1";
    const std::string keylessData = "{\"cereal_class_version\": 0, \"value0\": " +
                                    archiveNodeData(kNullRecord, kNullRecord) + ", \"extra_\": 7}";
    struct Case {
        std::string root;
        std::string expected;  // empty: the document loads
        std::string at;        // the path of members to the reference
    };
    const Case cases[] = {
        // Both members refer to one object of the class they name: shared.
        {nodeRecord(archiveNodeFirst, 2147483649u,
                    archiveNodeData(nodeRecord(keylessFirst, 2147483650u, keylessData),
                                    nodeRecord("\"polymorphic_id\": 2", 2))),
         "", ""},
        // The root, read as a KeylessNode, would be read past its end.
        {nodeRecord(archiveNodeFirst, 2147483649u,
                    archiveNodeData(nodeRecord(keylessFirst, 1), kNullRecord)),
         "Exception Cannot read the member \"left_\": its shared reference (id 1) names an object of class "
         "TessrinTest::ArchiveNode, not an object of class TessrinTest::KeylessNode",
         "value0.ptr_wrapper.data.left_.ptr_wrapper"},
        // Exact class: a KeylessNode is not taken as an ArchiveNode either.
        {nodeRecord(archiveNodeFirst, 2147483649u,
                    archiveNodeData(nodeRecord(keylessFirst, 2147483650u, keylessData),
                                    nodeRecord(archiveNodeAgain, 2))),
         "Exception Cannot read the member \"right_\": its shared reference (id 2) names an object of class "
         "TessrinTest::KeylessNode, not an object of class TessrinTest::ArchiveNode",
         "value0.ptr_wrapper.data.right_.ptr_wrapper"},
        // A pointer of a list names the member that holds the list's owner.
        {nodeRecord(archiveNodeFirst, 2147483649u,
                    archiveNodeData(nodeRecord("\"polymorphic_id\": 2147483650, \"polymorphic_name\": \"Test::ListNode\"",
                                               2147483650u,
                                               "{\"cereal_class_version\": 0, \"Clonable\": {\"cereal_class_version\": "
                                               "0}, \"items_\": [" + nodeRecord(archiveNodeAgain, 1) + ", " +
                                                   nodeRecord("\"polymorphic_id\": 2", 1) + "]}"),
                                    kNullRecord)),
         "Exception Cannot read an unnamed shared pointer (an element of a list) inside the member \"left_\": its "
         "shared reference (id 1) names an object of class TessrinTest::ArchiveNode, not an object of class "
         "TessrinTest::ListNode",
         "value0.ptr_wrapper.data.left_.ptr_wrapper.data.items_[1].ptr_wrapper"},
    };
    TempDir dir;
    const std::string path = dir.file("reference.json");
    for (const auto& c : cases) {
        const std::string text = "{\"value0\": " + c.root + "}";
        writeAll(path, text);
        if (c.expected.empty()) {
            const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(path));
            ASSERT_TRUE(back);
            ASSERT_TRUE(std::dynamic_pointer_cast<KeylessNode>(back->left_));
            EXPECT_EQ(back->left_, back->right_);
            EXPECT_EQ(std::dynamic_pointer_cast<KeylessNode>(back->left_)->extra_, 7);
            continue;
        }
        // The object's own error, after the document and before the path to it.
        EXPECT_EQ(messageOf([&] { JsonArchive::load<Clonable>(path); }), "JSON file '" + path + "': " + c.expected)
            << text;
        EXPECT_EQ(messageOf([&] { JsonArchive::fromText<Clonable>(text); }), "JSON text: " + c.expected);
        const std::string said = errorOf([&] { JsonArchive::load<Clonable>(path); });
        EXPECT_EQ(said.substr(said.rfind(", at ") + 5), c.at) << said;
    }
    // A list whose elements share an object of the class they name.
    auto list = std::make_shared<ListNode>();
    const auto item = node(2.0, "item");
    list->items_ = {item, item, node(3.0, "other")};
    const auto back = std::dynamic_pointer_cast<ListNode>(JsonArchive::fromText<Clonable>(JsonArchive::getString(list)));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items_.size(), 3u);
    EXPECT_EQ(back->items_[0], back->items_[1]);
    EXPECT_NE(back->items_[0], back->items_[2]);
}

TEST(JsonArchive, TextsHoldingANulCharacterAreRefusedOnReading) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    const std::string path = dir.file("nul.json");
    const std::string document(kSingleNode);
    const std::string plain = "\"text_\": \"a\"";
    const auto at = document.find(plain);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        std::string member;
        std::size_t escapeOffset;  // of its backslash, from the start of the member
    };
    const Case cases[] = {
        {"\"text_\": \"a\\u0000b\"", 11},
        {"\"text_\": \"\\u0000\"", 10},
        {"\"text_\": \"\\\\\\u0000\"", 12},  // an escaped backslash, then the escape
        {"\"te\\u0000xt_\": \"a\"", 3},         // in a key
    };
    for (const auto& c : cases) {
        std::string text = document;
        text.replace(at, plain.size(), c.member);
        writeAll(path, text);
        const std::string offset = std::to_string(at + c.escapeOffset);
        EXPECT_EQ(messageOf([&] { JsonArchive::load<Clonable>(path); }),
                  "Exception JSON file '" + path + "' holds a text with the escape of a NUL character (at byte " +
                      offset + "): refused, the text would be read cut at the NUL character")
            << c.member;
        EXPECT_EQ(messageOf([&] { JsonArchive::fromText<Clonable>(text); }),
                  "Exception JSON text holds a text with the escape of a NUL character (at byte " + offset +
                      "): refused, the text would be read cut at the NUL character");
    }
    // A NUL byte itself, which the parser would take for the document's end,
    // in a text and after the document's last brace alike.
    for (const std::size_t nulAt : {at + 10, document.size()}) {
        std::string text = document;
        text.insert(nulAt, 1, '\0');
        writeAll(path, text);
        const std::string tail = " holds a NUL byte (at byte " + std::to_string(nulAt) +
                                 "), which no JSON document holds: refused";
        EXPECT_EQ(messageOf([&] { JsonArchive::load<Clonable>(path); }), "Exception JSON file '" + path + "'" + tail);
        EXPECT_EQ(messageOf([&] { JsonArchive::fromText<Clonable>(text); }), "Exception JSON text" + tail);
    }
    // Other escapes, and the six characters of the escape behind an escaped
    // backslash, read as they are.
    const struct {
        std::string member;
        std::string read;
    } readable[] = {
        {"\"text_\": \"\\\\u0000\"", "\\u0000"},
        {"\"text_\": \"\\u0001\\u0010\\u1000\"", "\x01\x10\xe1\x80\x80"},
    };
    for (const auto& r : readable) {
        std::string text = document;
        text.replace(at, plain.size(), r.member);
        const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::fromText<Clonable>(text));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text_, r.read) << r.member;
    }
}

TEST(JsonArchive, ADocumentIsReadFromANamedPipe) {
    // A pipe cannot be read twice: the document is kept from the depth scan.
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        const std::string text = kSingleNode;
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    const auto back = std::dynamic_pointer_cast<ArchiveNode>(JsonArchive::load<Clonable>(fifo));
    writer.join();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value_, 0.1);
    EXPECT_EQ(back->text_, "a");
}
