#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Utilities/DataTable.h"
#include "Utilities/JsonArchive.h"
#include <cereal/archives/binary.hpp>

#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DataTablePersistenceTestUnit {

using Zureduzad::Utilities::BaseObject;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::DataTable;
using Zureduzad::Utilities::JsonArchive;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using TessrinTest::errorOf;
using TessrinTest::messageOf;
using TessrinTest::readAll;

namespace {

std::shared_ptr<DataTable> sample() {
    auto t = std::make_shared<DataTable>("sample");
    t->addColumn("x", std::vector<double>{1.5, 2.0});
    t->addColumn("y", std::vector<std::string>{"p", "q"});
    t->addColumn("d", std::vector<ptime>{time_from_string("2024-01-31 00:00:00.25"), ptime()});
    return t;
}

// The sample through a Clonable pointer, written by hand from the persisted form.
const char* const kSampleDocument =
    "{\n"
    "    \"value0\": {\n"
    "        \"polymorphic_id\": 2147483649,\n"
    "        \"polymorphic_name\": \"Utilities::DataTable\",\n"
    "        \"ptr_wrapper\": {\n"
    "            \"id\": 2147483649,\n"
    "            \"data\": {\n"
    "                \"cereal_class_version\": 0,\n"
    "                \"Clonable\": {\n"
    "                    \"cereal_class_version\": 0\n"
    "                },\n"
    "                \"columns_\": [\n"
    "                    {\n"
    "                        \"cereal_class_version\": 0,\n"
    "                        \"name\": \"x\",\n"
    "                        \"DataType\": \"DOUBLE\",\n"
    "                        \"dV\": [\n"
    "                            1.5,\n"
    "                            2.0\n"
    "                        ]\n"
    "                    },\n"
    "                    {\n"
    "                        \"name\": \"y\",\n"
    "                        \"DataType\": \"STRING\",\n"
    "                        \"sV\": [\n"
    "                            \"p\",\n"
    "                            \"q\"\n"
    "                        ]\n"
    "                    },\n"
    "                    {\n"
    "                        \"name\": \"d\",\n"
    "                        \"DataType\": \"DATE\",\n"
    "                        \"dateV\": [\n"
    "                            {\n"
    "                                \"Date\": \"20240131T000000.250000\"\n"
    "                            },\n"
    "                            {\n"
    "                                \"Date\": \"not_a_date_time\"\n"
    "                            }\n"
    "                        ]\n"
    "                    }\n"
    "                ]\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}";

void expectSameColumns(const DataTable& a, const DataTable& b) {
    ASSERT_EQ(a.nColumns(), b.nColumns());
    for (std::size_t i = 0; i < a.nColumns(); ++i) {
        const auto& ca = a.getColumn(i);
        const auto& cb = b.getColumn(i);
        EXPECT_EQ(ca.name, cb.name);
        EXPECT_EQ(ca.type, cb.type);
        EXPECT_EQ(ca.dV, cb.dV);
        EXPECT_EQ(ca.sV, cb.sV);
        ASSERT_EQ(ca.dateV.size(), cb.dateV.size());
        for (std::size_t r = 0; r < ca.dateV.size(); ++r)
            EXPECT_EQ(boost::posix_time::to_iso_string(ca.dateV[r]), boost::posix_time::to_iso_string(cb.dateV[r]));
    }
}

std::string tempPath(const char* tag) {
    const std::vector<char> folder = TessrinTest::tempTemplate("");
    const std::string dir(folder.data(), folder.size() - sizeof "XXXXXX");  // "<folder>/"
    return dir + "tessrin_dt_" + tag + "_" + std::to_string(static_cast<int>(::getpid()));
}

std::shared_ptr<DataTable> fromText(const std::string& text) {
    const std::string path = tempPath("in");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::shared_ptr<DataTable> table;
    try {
        table = std::dynamic_pointer_cast<DataTable>(JsonArchive::load<Clonable>(path));
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    std::remove(path.c_str());
    return table;
}

// Binary form, written by hand: little-endian integers, texts with a 64-bit length.
struct Bytes {
    std::string s;
    Bytes& u32(std::uint32_t v) {
        s.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& u64(std::uint64_t v) {
        s.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Bytes& f64(double v) {
        s.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Bytes& text(const std::string& t) {
        u64(t.size());
        s += t;
        return *this;
    }
};

}  // namespace

TEST(DataTablePersistence, JsonDocumentThroughAClonablePointer) {
    const auto table = sample();
    table->setPrimaryKey({"y"});
    EXPECT_EQ(JsonArchive::getString(table), kSampleDocument);

    const auto back = fromText(kSampleDocument);
    ASSERT_TRUE(back);
    expectSameColumns(*back, *table);
    EXPECT_EQ(back->getObjectId(), "DataTable_DEFAULT");
    EXPECT_NE(back->getUID(), table->getUID());
    EXPECT_EQ(back->findKey("p"), -1);  // keys are not persisted
    EXPECT_EQ(back->getPrimaryKey(0), "");
}

TEST(DataTablePersistence, EmptyTableAndTableAsAMember) {
    const DataTable empty("e");
    std::ostringstream os;
    {
        cereal::JSONOutputArchive ar(os);
        ar(cereal::make_nvp("table", empty));
    }
    EXPECT_EQ(os.str(),
              "{\n    \"table\": {\n        \"cereal_class_version\": 0,\n        \"Clonable\": {\n"
              "            \"cereal_class_version\": 0\n        },\n        \"columns_\": []\n    }\n}");

    // Read as a member, the table keeps the id its owner gave it and loses its old columns.
    DataTable member("owned");
    member.addColumn("old", std::vector<double>{1.0});
    std::istringstream is(os.str());
    {
        cereal::JSONInputArchive ar(is);
        ar(cereal::make_nvp("table", member));
    }
    EXPECT_EQ(member.nColumns(), 0u);
    EXPECT_EQ(member.getObjectId(), "owned");
}

TEST(DataTablePersistence, BinaryLayoutAndClone) {
    DataTable t("b");
    t.addColumn("x", std::vector<double>{1.5});
    t.addColumn("y", std::vector<std::string>{"p"});
    t.addColumn("d", std::vector<ptime>{ptime()});
    t.addColumn("u", DataTable::UNDEFINED);
    std::ostringstream os;
    {
        cereal::BinaryOutputArchive ar(os);
        ar(t);
    }
    Bytes expected;
    expected.u32(0).u32(0).u64(4);
    expected.u32(0).text("x").text("DOUBLE").u64(1).f64(1.5);
    expected.text("y").text("STRING").u64(1).text("p");
    expected.text("d").text("DATE").u64(1).text("not_a_date_time");
    expected.text("u").text("UNDEFINED");
    EXPECT_EQ(os.str(), expected.s);

    const auto source = sample();
    source->setPrimaryKey({"y"});
    const auto copy = Clonable::cloneObject<DataTable>(source);
    ASSERT_TRUE(copy);
    expectSameColumns(*copy, *source);
    EXPECT_EQ(copy->getObjectId(), "DataTable_DEFAULT");
    EXPECT_NE(copy->getUID(), source->getUID());
    EXPECT_EQ(copy->findKey("q"), -1);
    EXPECT_EQ(source->findKey("q"), 1);
}

TEST(DataTablePersistence, ReadingRejectsUnknownTypesAndNames) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string base = kSampleDocument;
    const auto with = [&base](const std::string& from, const std::string& to) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The table's own error, after the file, with the types that would do.
    const std::string file = "JSON file '" + tempPath("in") + "': ";
    const std::string types = "; accepted values: STRING, DOUBLE, DATE";
    EXPECT_EQ(messageOf([&] { fromText(with("\"STRING\"", "\"UNDEFINED\"")); }),
              file + "Exception Unknown DataType UNDEFINED" + types);
    EXPECT_EQ(messageOf([&] { fromText(with("\"DOUBLE\"", "\"double\"")); }), file + "Exception Unknown DataType double" + types);
    // A table with an UNDEFINED column is written but cannot be read back.
    DataTable u;
    u.addColumn("u", DataTable::UNDEFINED);
    const std::string text = JsonArchive::getString(std::make_shared<DataTable>(u));
    EXPECT_EQ(messageOf([&] { fromText(text); }), file + "Exception Unknown DataType UNDEFINED" + types);

    for (const char* name : {"Finance::DataTable", "DataTable", "Zureduzad::Utilities::DataTable", "utilities::DataTable"}) {
        const std::string what = errorOf([&] { fromText(with("Utilities::DataTable", name)); });
        // The name is unknown; the registered name of the table is near it.
        EXPECT_NE(what.find(std::string("': unknown class name '") + name + "'; known names near it: "),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("'Utilities::DataTable'"), std::string::npos) << what;
    }
    // The file it read, then the member that is missing.
    const std::string missing = errorOf([&] { fromText(with("\"dV\"", "\"values\"")); });
    EXPECT_EQ(missing.rfind("JSON file '", 0), 0u) << missing;
    EXPECT_NE(missing.find("': member 'dV' is missing"), std::string::npos) << missing;
    EXPECT_THROW(fromText(with("20240131T000000.250000", "20240131")), std::exception);
}

TEST(DataTablePersistence, OnlyAClonablePointerReachesATable) {
    const std::shared_ptr<const BaseObject> asBaseObject = sample();
    const std::string what = errorOf([&] { JsonArchive::toText(asBaseObject); });
    EXPECT_EQ(what.rfind("Trying to save a registered polymorphic type with an unregistered polymorphic cast.\n"
                         "Could not find a path to a base class (Zureduzad::Utilities::BaseObject) for type: "
                         "Zureduzad::Utilities::DataTable",
                         0),
              0u)
        << what;
    // Declared as itself, no name is written.
    const std::string own = JsonArchive::toText(std::shared_ptr<const DataTable>(sample()));
    EXPECT_NE(own.find("\"polymorphic_id\": 1073741824,\n        \"ptr_wrapper\""), std::string::npos) << own;
    const std::string path = tempPath("own");
    JsonArchive::save(path, std::shared_ptr<const DataTable>(sample()));
    const auto back = JsonArchive::load<DataTable>(path);
    std::remove(path.c_str());
    ASSERT_TRUE(back);
    expectSameColumns(*back, *sample());
}

TEST(DataTablePersistence, CsvFile) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string path = tempPath("csv");
    auto table = sample();
    table->writeCSV(path);
    EXPECT_EQ(readAll(path), "1.50000000;p;20240131T000000\n2.00000000;q;not-a-date-time");
    DataTable other;
    other.addColumn("z", std::vector<std::string>{"only"});
    other.writeCSV(path);
    EXPECT_EQ(readAll(path), "only");

    // A table that fails half-way leaves the earlier file whole.
    DataTable broken;
    broken.addColumn("u", DataTable::UNDEFINED);
    EXPECT_EQ(messageOf([&] { broken.writeCSV(path); }), "Exception Type not implemented.");
    EXPECT_EQ(readAll(path), "only");
    std::remove(path.c_str());

    const std::string bad = "/tmp/tessrin_no_such_folder_for_csv/out.csv";
    EXPECT_EQ(messageOf([&] { table->writeCSV(bad); }),
              "Exception Cannot open file '" + bad + "' for writing: No such file or directory");
}

TEST(DataTablePersistence, ColumnsOfUnequalLengthAreRefusedOnReading) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto with = [](const std::string& from, const std::string& to) {
        std::string text = kSampleDocument;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Shorter or longer than the first column, anywhere in the table.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {with("1.5,\n                            2.0", "1.5"),
         "Exception DataTable columns differ in length: column y has 2 values, column x has 1"},
        {with("\"q\"", "\"q\", \"r\""),
         "Exception DataTable columns differ in length: column y has 3 values, column x has 2"},
        {with(",\n                            {\n                                \"Date\": \"not_a_date_time\"\n"
              "                            }",
              ""),
         "Exception DataTable columns differ in length: column d has 1 values, column x has 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { fromText(c.text); }), "JSON file '" + tempPath("in") + "': " + c.message);
        // Read as a document, the table's own check comes after the document
        // and is followed by the path to the table.
        const std::string said = errorOf([&] { JsonArchive::fromText<Clonable>(c.text); });
        EXPECT_EQ(said.rfind("JSON text: " + c.message + ": ", 0), 0u) << said;
        EXPECT_EQ(said.substr(said.rfind(", at ") + 5), "value0.ptr_wrapper.data") << said;
    }

    // The binary form is checked alike.
    Bytes ragged;
    ragged.u32(0).u32(0).u64(2);
    ragged.u32(0).text("x").text("DOUBLE").u64(2).f64(1.0).f64(2.0);
    ragged.text("y").text("STRING").u64(3).text("p").text("q").text("r");
    std::istringstream is(ragged.s);
    DataTable t;
    EXPECT_EQ(messageOf([&] {
                  cereal::BinaryInputArchive ar(is);
                  ar(t);
              }),
              "Exception DataTable columns differ in length: column y has 3 values, column x has 2");

    // Columns of equal length, and a table without rows, read as before.
    DataTable noRows;
    noRows.addColumn("a", std::vector<double>{});
    noRows.addColumn("b", std::vector<std::string>{});
    const auto back = JsonArchive::fromText<Clonable>(JsonArchive::getString(std::make_shared<DataTable>(noRows)));
    ASSERT_TRUE(std::dynamic_pointer_cast<DataTable>(back));
    expectSameColumns(*std::dynamic_pointer_cast<DataTable>(back), noRows);
}

TEST(DataTablePersistence, TextsWithANulCharacterStayWholeInCopiesAndAreRefusedInJson) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    auto table = std::make_shared<DataTable>("nul");
    const std::string cut("p\0q", 3);
    table->addColumn("y", std::vector<std::string>{cut, "r"});
    const auto copy = Clonable::cloneObject<DataTable>(table);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getColumn(0).sV, (std::vector<std::string>{cut, "r"}));
    EXPECT_EQ(messageOf([&] { JsonArchive::getString(table); }),
              "Exception Cannot write the text \"p\\u0000q\" into a JSON document: it holds a NUL character, which "
              "the document cannot carry");
    // A column name is a text like any other.
    DataTable named;
    named.addColumn(std::string("a\0", 2), std::vector<double>{1.0});
    EXPECT_EQ(messageOf([&] { JsonArchive::getString(std::make_shared<DataTable>(named)); }),
              "Exception Cannot write the text \"a\\u0000\" into a JSON document: it holds a NUL character, which "
              "the document cannot carry");
}

}  // namespace DataTablePersistenceTestUnit
}  // namespace
