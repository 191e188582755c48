#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <sstream>

#include "Utilities/DataTable.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DataTableTestUnit {

using Zureduzad::Utilities::DataTable;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using TessrinTest::errorOf;
using TessrinTest::messageOf;

namespace {

// Two rows: x (DOUBLE), y (STRING), d (DATE).
DataTable sample() {
    DataTable t("sample");
    t.addColumn("x", std::vector<double>{1.5, 2.0});
    t.addColumn("y", std::vector<std::string>{"p", "q"});
    t.addColumn("d", std::vector<ptime>{time_from_string("2024-01-31 00:00:00"), ptime()});
    return t;
}

class DataTableTest : public ::testing::Test {
protected:
    TessrinTest::LogCapture quiet_{Zureduzad::VERBOSE};
};

}  // namespace

TEST_F(DataTableTest, NewTableIsEmpty) {
    const DataTable t;
    EXPECT_EQ(t.getObjectId(), "DataTable_DEFAULT");
    EXPECT_EQ(DataTable("quotes").getObjectId(), "quotes");
    EXPECT_EQ(t.getClassName(), "DataTable");
    EXPECT_EQ(t.nColumns(), 0u);
    EXPECT_EQ(t.nRows(), 0u);
    EXPECT_EQ(t.getHeaderInformations(), "");
    EXPECT_EQ(t.getPrimaryKey(0), "");
    EXPECT_EQ(t.findKey("anything"), -1);
    EXPECT_EQ(messageOf([&] { t.getObjectType(); }), "Exception Not implemented.");
}

TEST_F(DataTableTest, TypeNames) {
    EXPECT_EQ(DataTable::toString(DataTable::STRING), "STRING");
    EXPECT_EQ(DataTable::toString(DataTable::DOUBLE), "DOUBLE");
    EXPECT_EQ(DataTable::toString(DataTable::DATE), "DATE");
    EXPECT_EQ(DataTable::toString(DataTable::UNDEFINED), "UNDEFINED");
    EXPECT_EQ(DataTable::toString(static_cast<DataTable::DataType>(7)), "UNDEFINED");
    EXPECT_EQ(DataTable::toEnum("STRING"), DataTable::STRING);
    EXPECT_EQ(DataTable::toEnum("DOUBLE"), DataTable::DOUBLE);
    EXPECT_EQ(DataTable::toEnum("DATE"), DataTable::DATE);
    for (const char* bad : {"double", "UNDEFINED", ""})
        EXPECT_EQ(messageOf([&] { DataTable::toEnum(bad); }), std::string("Exception Unknown DataType ") + bad + "; accepted values: STRING, DOUBLE, DATE");
    const std::string full = errorOf([] { DataTable::toEnum("double"); });
    EXPECT_NE(full.find(": DataTable.cpp, ("), std::string::npos) << full;
}

TEST_F(DataTableTest, AddColumnChecksTheRowCountBeforeChangingAnything) {
    DataTable t;
    t.addColumn("a", std::vector<double>{1.0, 2.0});
    EXPECT_EQ(messageOf([&] { t.addColumn("b", std::vector<std::string>{"x"}); }),
              "Exception DataTable::addColumn: Number of rows does not equal number rows of new column.");
    EXPECT_EQ(messageOf([&] { t.addColumn("b", std::vector<ptime>{ptime()}); }),
              "Exception DataTable::addColumn: Number of rows does not equal number rows of new column.");
    EXPECT_EQ(t.nColumns(), 1u);
    t.addColumn("b", std::vector<std::string>{"x", "y"});
    EXPECT_EQ(t.nColumns(), 2u);
    EXPECT_EQ(t.nRows(), 2u);
    EXPECT_EQ(t.getHeaderInformations(), "a;b");

    // An empty typed column is added without a check.
    t.addColumn("c", DataTable::DOUBLE);
    EXPECT_EQ(t["c"].size(), 0u);
    EXPECT_EQ(t.nRows(), 2u);
}

TEST_F(DataTableTest, UndefinedFirstColumnHasNoSize) {
    DataTable t;
    t.addColumn("u", DataTable::UNDEFINED);
    EXPECT_EQ(messageOf([&] { t.nRows(); }), "Exception Type not implemented.");
    EXPECT_EQ(messageOf([&] { t.addColumn("a", std::vector<double>{1.0}); }), "Exception Type not implemented.");
    EXPECT_EQ(messageOf([&] { t.getCellInformation(0, 0); }), "Exception Strange bug - should never be reached!");
    EXPECT_EQ(t.nColumns(), 1u);
}

TEST_F(DataTableTest, ColumnLookupFindsTheFirstOfAName) {
    DataTable t;
    t.addColumn("a", std::vector<double>{1.0});
    t.addColumn("a", std::vector<double>{2.0});
    EXPECT_EQ(t["a"].dV, std::vector<double>{1.0});
    t["a"].dV[0] = 5.0;
    const DataTable& c = t;
    EXPECT_EQ(c["a"].dV, std::vector<double>{5.0});
    const std::string what = errorOf([&] { c["b"]; });
    EXPECT_EQ(what.rfind("Exception Column with name b not found!: DataTable.h, (", 0), 0u) << what;
    EXPECT_EQ(messageOf([&] { t["b"]; }), "Exception Column with name b not found!");
}

TEST_F(DataTableTest, AddRowPushesValueByValue) {
    DataTable t;
    t.addColumn("x", std::vector<double>{});
    t.addColumn("y", std::vector<std::string>{});
    t.addRow(boost::any(1.5), boost::any(std::string("p")));
    t.addRow(std::vector<boost::any>{2.0, std::string("q")});
    EXPECT_EQ(t["x"].dV, (std::vector<double>{1.5, 2.0}));
    EXPECT_EQ(t["y"].sV, (std::vector<std::string>{"p", "q"}));

    // A wrong held type: the columns before it keep their value of the row.
    EXPECT_THROW(t.addRow(std::vector<boost::any>{3.0, 4}), boost::bad_any_cast);
    EXPECT_EQ(t["x"].size(), 3u);
    EXPECT_EQ(t["y"].size(), 2u);
    EXPECT_THROW(t.addRow(boost::any(1), boost::any(std::string("r"))), boost::bad_any_cast);

    const std::string tooMany = errorOf([&] { t.addRow(std::vector<boost::any>{1.0, std::string("a"), 2.0}); });
    EXPECT_EQ(tooMany.rfind("Assertion failed DataTable does not match the size of the inserted row.: DataTable.h, (", 0),
              0u)
        << tooMany;
    t.addColumn("z", DataTable::STRING);
    EXPECT_EQ(messageOf([&] { t.addRow(boost::any(1.0), boost::any(2.0)); }),
              "Assertion failed DataTable does not have two columns only.");

    DataTable empty;
    empty.addRow(std::vector<boost::any>{});
    EXPECT_EQ(empty.nColumns(), 0u);
}

TEST_F(DataTableTest, ColumnOperations) {
    DataTable::Column d("d", std::vector<double>{1.0});
    d.addRow();
    EXPECT_EQ(d.dV, (std::vector<double>{1.0, 0.0}));
    DataTable::Column s("s", std::vector<std::string>{"a"});
    s.addRow();
    EXPECT_EQ(s.sV, (std::vector<std::string>{"a", ""}));
    DataTable::Column u;
    u.addRow();
    u.push_back(1.0);
    EXPECT_EQ(messageOf([&] { u.size(); }), "Exception Type not implemented.");

    // A DATE column has no default value and stays unchanged.
    DataTable::Column t("t", std::vector<ptime>{ptime()});
    EXPECT_EQ(messageOf([&] { t.addRow(); }), "Exception Given type not implemented yet");
    EXPECT_EQ(t.size(), 1u);

    DataTable::Column more("d", std::vector<double>{7.0});
    d.append(more);
    EXPECT_EQ(d.dV, (std::vector<double>{1.0, 0.0, 7.0}));
    EXPECT_EQ(messageOf([&] { d.append(s); }), "Exception Cannot append a column with a different name.");
    DataTable::Column sameName("d", std::vector<std::string>{"x"});
    EXPECT_EQ(messageOf([&] { d.append(sameName); }), "Exception Cannot append a column with a different data type.");
    EXPECT_EQ(d.size(), 3u);
}

TEST_F(DataTableTest, CellTexts) {
    const DataTable t = sample();
    EXPECT_EQ(t.getCellInformation(0, 0), "1.500000");
    EXPECT_EQ(t.getCellInformation(1, 0), "2.000000");
    EXPECT_EQ(t.getCellInformation(1, 1), "q");
    EXPECT_EQ(t.getCellInformation(0, 2), "2024-Jan-31 00:00:00");
    EXPECT_EQ(t.getCellInformation(1, 2), "not-a-date-time");
    // Cells outside the table are errors, not reads of foreign memory.
    for (auto cell : {std::make_pair(2, 0), std::make_pair(-1, 0), std::make_pair(0, 3), std::make_pair(0, -1)}) {
        const std::string what = messageOf([&] { t.getCellInformation(cell.first, cell.second); });
        EXPECT_EQ(what.rfind("Exception Cell (", 0), 0u) << what;
    }
}

TEST_F(DataTableTest, PrimaryKeyJoinsKeyColumnsInNameOrder) {
    DataTable t;
    t.addColumn("ISIN", std::vector<std::string>{"X1", "X2", "X1"});
    t.addColumn("CCY", std::vector<std::string>{"EUR", "USD", "EUR"});
    t.addColumn("note", std::vector<std::string>{"", "n", "last"});
    t.setPrimaryKey({"ISIN", "CCY", "missing"});
    EXPECT_EQ(t.getPrimaryKey(0), "EUR:X1");
    EXPECT_EQ(t.getPrimaryKey(1), "USD:X2");
    EXPECT_EQ(t.getPrimaryKey(2), "EUR:X1");
    EXPECT_EQ(t.getPrimaryKey(3), "");
    EXPECT_EQ(t.findKey("EUR:X1"), 2);  // the later of two equal keys
    EXPECT_EQ(t.findKey("USD:X2"), 1);
    EXPECT_EQ(t.findKey("X1:EUR"), -1);

    // A set naming no column changes nothing; earlier keys stay findable.
    t.setPrimaryKey({"nothing"});
    EXPECT_EQ(t.getPrimaryKey(1), "USD:X2");
    t.setPrimaryKey({"ISIN"});
    EXPECT_EQ(t.getPrimaryKey(1), "X2");
    EXPECT_EQ(t.findKey("USD:X2"), 1);
    EXPECT_EQ(t.findKey("X2"), 1);

    std::map<std::string, std::string> out{{"stale", "v"}};
    t.getKeyValueMap(out, "absent", true);
    EXPECT_TRUE(out.empty());
    t.getKeyValueMap(out, "X2", false);
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"CCY", "USD"}, {"ISIN", "X2"}, {"note", "n"}}));
    t.setPrimaryKey({"note"});
    t.getKeyValueMap(out, "", false);
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"CCY", "EUR"}, {"ISIN", "X1"}}));
    t.getKeyValueMap(out, "", true);
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"CCY", "EUR"}, {"ISIN", "X1"}, {"note", ""}}));

    t.addColumn("px", std::vector<double>{1.0, 2.0, 3.0});
    EXPECT_EQ(messageOf([&] { t.getKeyValueMap(out, "n", true); }), "Exception datatable contains non-string data!");
    EXPECT_EQ(out.size(), 3u);  // the text columns before it
}

TEST_F(DataTableTest, KeyColumnsMustBeTextsCoveringEveryRow) {
    DataTable t;
    t.addColumn("id", std::vector<std::string>{"a", "b"});
    t.addColumn("px", std::vector<double>{1.0, 2.0});
    EXPECT_EQ(messageOf([&] { t.setPrimaryKey({"px"}); }), "Exception Key column px is not a STRING column");
    t.addColumn("late", DataTable::STRING);
    t["late"].push_back(std::string("only one"));
    EXPECT_EQ(messageOf([&] { t.setPrimaryKey({"id", "late"}); }),
              "Exception Key column late has 1 values for 2 rows");
    EXPECT_EQ(t.getPrimaryKey(0), "");
    EXPECT_EQ(t.findKey("a"), -1);
}

TEST_F(DataTableTest, AppendTables) {
    const DataTable source = sample();
    DataTable empty;
    empty.append(source);
    EXPECT_EQ(empty.nColumns(), 3u);
    EXPECT_EQ(empty.getHeaderInformations(), "x;y;d");
    empty.append(source);
    EXPECT_EQ(empty["x"].dV, (std::vector<double>{1.5, 2.0, 1.5, 2.0}));
    EXPECT_EQ(empty["d"].size(), 4u);

    DataTable two;
    two.addColumn("x", std::vector<double>{1.0});
    two.addColumn("y", std::vector<std::string>{"a"});
    DataTable three = sample();
    EXPECT_EQ(messageOf([&] { three.append(two); }), "Exception Cannot append a table with different columns.");
    DataTable renamed;
    renamed.addColumn("x", std::vector<double>{1.0});
    renamed.addColumn("z", std::vector<std::string>{"a"});
    EXPECT_EQ(messageOf([&] { two.append(renamed); }), "Exception Cannot append a column with a different name.");
    EXPECT_EQ(two["x"].size(), 2u);  // the column before the mismatch was extended
}

TEST_F(DataTableTest, AppendingATableToItselfRepeatsEveryRow) {
    // Texts long enough to live outside the string object, so that a value
    // read after the column has moved its texts shows up.
    const std::string longText(64, 'b');
    DataTable t = sample();
    t["y"].sV[1] = longText;
    t.append(t);
    ASSERT_EQ(t.nRows(), 4u);
    EXPECT_EQ(t["x"].dV, (std::vector<double>{1.5, 2.0, 1.5, 2.0}));
    EXPECT_EQ(t["y"].sV, (std::vector<std::string>{"p", longText, "p", longText}));
    EXPECT_EQ(t["d"].dateV[2], time_from_string("2024-01-31 00:00:00"));
    EXPECT_TRUE(t["d"].dateV[3].is_not_a_date_time());

    DataTable::Column c("c", std::vector<std::string>{longText, "z"});
    c.append(c);
    EXPECT_EQ(c.sV, (std::vector<std::string>{longText, "z", longText, "z"}));
}

// ---- CSV ----

namespace {
std::string csv(const DataTable& t, const std::string& separator, bool header,
                const std::string& dateFormat = "%Y%m%dT%H%M%S") {
    std::ostringstream os;
    t.writeCSV(os, separator, header, dateFormat);
    return os.str();
}
}  // namespace

TEST_F(DataTableTest, CsvLayout) {
    DataTable t;
    EXPECT_EQ(csv(t, ";", true), "\n");
    EXPECT_EQ(csv(t, ";", false), "");
    t.addColumn("x", std::vector<double>{});
    t.addColumn("y", std::vector<std::string>{});
    EXPECT_EQ(csv(t, ";", true), "x;y\n");
    EXPECT_EQ(csv(t, ";", false), "");
    t.addRow(boost::any(1.5), boost::any(std::string("p")));
    EXPECT_EQ(csv(t, ";", false), "1.50000000;p");
    t.addRow(boost::any(2.0), boost::any(std::string("q")));
    EXPECT_EQ(csv(t, ";", true), "x;y\n1.50000000;p\n2.00000000;q");
    EXPECT_EQ(csv(t, ";", false), "1.50000000;p\n2.00000000;q");
    EXPECT_EQ(csv(t, "", false), "1.50000000p\n2.00000000q");
    EXPECT_EQ(csv(t, " | ", true), "x | y\n1.50000000 | p\n2.00000000 | q");
    t.addRow(boost::any(100.0), boost::any(std::string("a;b")));
    EXPECT_EQ(csv(t, ";", false), "1.50000000;p\n2.00000000;q\n100.00000000;a;b");
}

TEST_F(DataTableTest, CsvDatesAndStreamState) {
    const DataTable t = sample();
    EXPECT_EQ(csv(t, ",", true), "x,y,d\n1.50000000,p,20240131T000000\n2.00000000,q,not-a-date-time");
    EXPECT_EQ(csv(t, ";", false, "%Y-%m-%d %H:%M:%S"),
              "1.50000000;p;2024-01-31 00:00:00\n2.00000000;q;not-a-date-time");
    std::ostringstream os;
    t.writeCSV(os, ";", false, "%d.%m.%Y");
    os << ";" << 0.25 << ";" << time_from_string("2020-02-03 04:05:06");
    EXPECT_EQ(os.str(), "1.50000000;p;31.01.2024\n2.00000000;q;not-a-date-time;0.25000000;03.02.2020");

    DataTable u;
    u.addColumn("a", std::vector<double>{1.0});
    u.addColumn("u", DataTable::UNDEFINED);
    EXPECT_EQ(csv(u, ";", false), "1.00000000;");
    DataTable firstUndefined;
    firstUndefined.addColumn("u", DataTable::UNDEFINED);
    std::ostringstream partial;
    EXPECT_EQ(messageOf([&] { firstUndefined.writeCSV(partial, ";", true, ""); }), "Exception Type not implemented.");
    EXPECT_EQ(partial.str(), "u\n");
}

TEST_F(DataTableTest, CsvOfColumnsOfUnequalLengthRaisesBeforeAnyRow) {
    // A shorter column would be read past, a longer one would lose rows.
    DataTable shorter;
    shorter.addColumn("a", std::vector<double>{1.0, 2.0});
    shorter.addColumn("b", DataTable::STRING);
    EXPECT_EQ(messageOf([&] { csv(shorter, ";", false); }),
              "Exception DataTable columns differ in length: column b has 0 values, column a has 2");
    DataTable longer;
    longer.addColumn("a", DataTable::DOUBLE);
    longer.addColumn("u", DataTable::UNDEFINED);
    longer.addColumn("b", DataTable::STRING);
    longer["b"].sV = {"p", "q"};
    std::ostringstream os;
    EXPECT_EQ(messageOf([&] { longer.writeCSV(os, ";", true, ""); }),
              "Exception DataTable columns differ in length: column b has 2 values, column a has 0");
    EXPECT_EQ(os.str(), "a;u;b\n");
    // UNDEFINED columns have no length and are left out of the comparison.
    longer["a"].dV = {1.0, 2.0};
    EXPECT_EQ(csv(longer, ";", false), "1.00000000;;p\n2.00000000;;q");
}

}  // namespace DataTableTestUnit
}  // namespace
