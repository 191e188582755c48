#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <sstream>

#include "Utilities/DataTableView.h"

#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DataTableViewTestUnit {

using Zureduzad::Utilities::DataTable;
using Zureduzad::Utilities::DataTableView;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using TessrinTest::messageOf;

namespace {

std::shared_ptr<DataTable> legs() {
    auto t = std::make_shared<DataTable>("legs");
    t->addColumn("leg", std::vector<std::string>{"fix", "float", "fix"});
    t->addColumn("rate", std::vector<double>{0.01, 0.0, 0.02});
    t->addColumn("start", std::vector<ptime>{time_from_string("2024-01-31 00:00:00"), ptime(),
                                             time_from_string("2025-01-31 00:00:00")});
    return t;
}

std::string csv(const DataTableView& v, bool header) {
    std::ostringstream os;
    v.writeCSV(os, ";", header, "%Y-%m-%d");
    return os.str();
}

class DataTableViewTest : public ::testing::Test {
protected:
    TessrinTest::LogCapture quiet_{Zureduzad::VERBOSE};
};

}  // namespace

TEST_F(DataTableViewTest, SelectedRowsByColumnName) {
    const DataTableView view(legs(), {2, 0});
    EXPECT_EQ(view.nRows(), 2u);
    EXPECT_EQ(view.nColumns(), 3u);
    EXPECT_EQ(view["leg"].getString(0), "fix");
    EXPECT_DOUBLE_EQ(view["rate"].getDouble(0), 0.02);
    EXPECT_DOUBLE_EQ(view["rate"].getDouble(1), 0.01);
    EXPECT_EQ(view["start"].getDate(1), time_from_string("2024-01-31 00:00:00"));
    EXPECT_EQ(view["rate"].type(), DataTable::DOUBLE);
    EXPECT_EQ(messageOf([&] { view["notional"]; }), "Exception Column with name notional not found!");

    // A column view outlives the view and keeps the table alive.
    const auto rate = DataTableView(legs())["rate"];
    EXPECT_EQ(rate.size(), 3u);
    EXPECT_DOUBLE_EQ(rate.getDouble(2), 0.02);
}

TEST_F(DataTableViewTest, ReadsOutsideTheViewOrTheColumnRaise) {
    EXPECT_EQ(messageOf([] { DataTableView(legs(), {3}); }), "Exception Row 3 lies outside the table of 3 rows");
    const DataTableView view(legs(), {1});
    EXPECT_EQ(messageOf([&] { view["rate"].getDouble(1); }), "Exception Row 1 lies outside the view of 1 rows");
    EXPECT_EQ(messageOf([&] { view["rate"].getString(0); }), "Exception Column rate holds DOUBLE values, not STRING");

    auto table = legs();
    table->addColumn("late", DataTable::STRING);  // shorter than the others
    const DataTableView withShort(table);
    EXPECT_EQ(messageOf([&] { withShort["late"].getString(0); }), "Exception Row 0 lies outside column late of 0 values");
    EXPECT_EQ(messageOf([&] { csv(withShort, false); }),
              "Exception DataTable columns differ in length: column late has 0 values, column leg has 3");
}

TEST_F(DataTableViewTest, CsvFollowsTheTableColumnOrder) {
    const DataTableView view(legs(), {2, 1});
    EXPECT_EQ(csv(view, true), "leg;rate;start\nfix;0.02000000;2025-01-31\nfloat;0.00000000;not-a-date-time");
    EXPECT_EQ(csv(view, false), "fix;0.02000000;2025-01-31\nfloat;0.00000000;not-a-date-time");
    EXPECT_EQ(csv(DataTableView(legs(), {}), true), "leg;rate;start\n");

    // A view without a table writes nothing, even a header.
    EXPECT_EQ(csv(DataTableView(), true), "");
    EXPECT_EQ(DataTableView().nRows(), 0u);

    // A table without columns: rows but no cells give empty lines.
    const auto noColumns = std::make_shared<DataTable>();
    EXPECT_EQ(csv(DataTableView(noColumns), false), "");

    // With two columns of one name the view has fewer columns than the table;
    // it writes the table's first columns, each name reaching its first column.
    auto twice = std::make_shared<DataTable>();
    twice->addColumn("a", std::vector<double>{1.0});
    twice->addColumn("a", std::vector<double>{2.0});
    twice->addColumn("b", std::vector<double>{3.0});
    const DataTableView shortView(twice);
    EXPECT_EQ(shortView.nColumns(), 2u);
    EXPECT_EQ(csv(shortView, true), "a;a\n1.00000000;1.00000000");
}

}  // namespace DataTableViewTestUnit
}  // namespace
