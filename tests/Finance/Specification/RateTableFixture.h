// Small hand-written instrument tables for the table-built rates products: a
// fixed leg (id 10) against a float leg (id 11), both two years from
// 2025-01-15 on 1,000,000 EUR, the fixed leg annual at 3 %, the float leg
// semi-annual on EURIBOR6M plus 10 bp, fixed two days before each start.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Utilities/DataTable.h"
#include "Utilities/DataTableView.h"
#include "support/ErrorText.h"

namespace RateTables {

// Columns in order, each a name and its text cells.
typedef std::vector<std::pair<std::string, std::vector<std::string>>> Cols;
typedef std::shared_ptr<const Zureduzad::Utilities::DataTableView> ViewPtr;

// A view of every row of a table of text columns; columns may differ in length.
inline ViewPtr view(const Cols& cols) {
    using Zureduzad::Utilities::DataTable;
    auto table = std::make_shared<DataTable>("T");
    for (const auto& c : cols) {
        table->addColumn(c.first, DataTable::STRING);
        for (const auto& cell : c.second) (*table)[c.first].push_back(boost::any(cell));
    }
    return std::make_shared<const Zureduzad::Utilities::DataTableView>(table);
}

// The view of the columns, or no table at all for an empty column list.
inline ViewPtr viewOrNone(const Cols& cols) { return cols.empty() ? ViewPtr() : view(cols); }

// An edit of a set of tables and the error it makes their build raise.
template <class Tables>
struct ErrorCase {
    const char* what;
    void (*edit)(Tables&);
    std::string message;
};

// Each edit applied to fresh tables makes build(tables) raise its error.
template <class Tables, class Build>
void expectErrors(const std::vector<ErrorCase<Tables>>& cases, Build build) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tables t;
        c.edit(t);
        EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::quietErrorOf([&] { build(t); }), c.message));
    }
}

// The cells of a column.
inline std::vector<std::string>& col(Cols& cols, const std::string& name) {
    for (auto& c : cols)
        if (c.first == name) return c.second;
    throw std::logic_error("test table has no column " + name);
}

// The table with only row i.
inline Cols onlyRow(const Cols& cols, std::size_t i) {
    Cols result;
    for (const auto& c : cols) result.emplace_back(c.first, std::vector<std::string>{c.second.at(i)});
    return result;
}

// The table without any row.
inline Cols noRows(const Cols& cols) {
    Cols result;
    for (const auto& c : cols) result.emplace_back(c.first, std::vector<std::string>{});
    return result;
}

struct LegTables {
    Cols spec{{"id_internal", {"SWP1"}}, {"currency", {"EUR"}}};
    Cols legs{{"id", {"10", "11"}},
              {"curr", {"EUR", "EUR"}},
              {"dc", {"30U360", "Act360"}},
              {"notional_id", {"1", "2"}},
              {"leg_type", {"FIXED", "FLOAT"}},
              {"pay", {"1", "0"}}};
    Cols fixed{{"leg_id", {"10"}}, {"rate", {"0.03"}}};
    Cols floats{{"leg_id", {"11"}},
                {"spread", {"0.001"}},
                {"udl", {"EURIBOR6M"}},
                {"rate_dc", {"Act360"}},
                {"rate_frequency", {"6M"}},
                {"rate_fixing_lag", {"-2"}},
                {"rate_roll_conv", {"ModifiedFollowing"}}};
    Cols periods{{"leg_id", {"10", "11", "11", "10", "11", "11"}},
                 {"accr_start_date",
                  {"2025-01-15 00:00:00", "2025-01-15 00:00:00", "2025-07-15 00:00:00", "2026-01-15 00:00:00",
                   "2026-01-15 00:00:00", "2026-07-15 00:00:00"}},
                 {"accr_end_date",
                  {"2026-01-15 00:00:00", "2025-07-15 00:00:00", "2026-01-15 00:00:00", "2027-01-15 00:00:00",
                   "2026-07-15 00:00:00", "2027-01-15 00:00:00"}}};
    Cols notionals{{"id", {"1", "2"}},
                   {"type", {"CONST", "CONST"}},
                   {"amount", {"1000000", "1000000"}},
                   {"ref_curr", {"", ""}}};
    Cols schedules{{"notional_id", {}},
                   {"amount", {}},
                   {"pay_date_start", {}},
                   {"pay_date_end", {}},
                   {"ref_fixing_date", {}}};

    std::shared_ptr<const Zureduzad::Finance::IrSwapLegSpecification> leg(std::uint64_t row) const {
        return Zureduzad::Finance::IrSwapLegSpecification::buildLeg(view(legs), view(fixed), view(floats),
                                                                    view(periods), nullptr, view(notionals),
                                                                    view(schedules), row);
    }
};

}  // namespace RateTables
