// Swaps built from instrument tables that hold many swaps: each leg scans the
// period, rate and notional tables for its id, so the cost of one swap grows
// with the size of the tables. Sweep over the number of swaps in the tables,
// whose rows come in random order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Utilities/DataTable.h"
#include "Utilities/DataTableView.h"

using namespace Zureduzad;

namespace {

typedef std::shared_ptr<const Utilities::DataTableView> ViewPtr;
typedef std::vector<std::vector<std::string>> Rows;

// A table of text columns from rows of cells, in a random row order.
std::shared_ptr<const Utilities::DataTable> table(const std::vector<std::string>& names, Rows rows,
                                                  std::mt19937_64& rng) {
    std::shuffle(rows.begin(), rows.end(), rng);
    auto result = std::make_shared<Utilities::DataTable>("T");
    for (std::size_t j = 0; j < names.size(); ++j) {
        std::vector<std::string> cells;
        for (const auto& row : rows) cells.push_back(row[j]);
        result->addColumn(names[j], cells);
    }
    return result;
}

std::string date(int year, int month) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-15 00:00:00", year, month);
    return text;
}

// Tables of n ten-year swaps: an annual fixed leg (id 2k) against a
// semi-annual float leg (id 2k+1), each on a notional of its own.
struct SwapTables {
    ViewPtr spec, fixed, floats, periods, notionals;
    std::shared_ptr<const Utilities::DataTable> legTable;

    explicit SwapTables(int n) {
        std::mt19937_64 rng(7);
        Rows legs, fixedRows, floatRows, periodRows, notionalRows;
        for (int k = 0; k < n; ++k) {
            const std::string fixedId = std::to_string(2 * k), floatId = std::to_string(2 * k + 1);
            legs.push_back({fixedId, "EUR", "30U360", fixedId, "FIXED", "1"});
            legs.push_back({floatId, "EUR", "Act360", floatId, "FLOAT", "0"});
            fixedRows.push_back({fixedId, "0.03"});
            floatRows.push_back({floatId, "0.001", "EURIBOR6M", "Act360", "6M", "-2", "ModifiedFollowing"});
            notionalRows.push_back({fixedId, "CONST", "1000000", ""});
            notionalRows.push_back({floatId, "CONST", "1000000", ""});
            for (int y = 0; y < 10; ++y) {
                periodRows.push_back({fixedId, date(2025 + y, 1), date(2026 + y, 1)});
                periodRows.push_back({floatId, date(2025 + y, 1), date(2025 + y, 7)});
                periodRows.push_back({floatId, date(2025 + y, 7), date(2026 + y, 1)});
            }
        }
        // The period rows of one leg must stay in date order: sort them back by date within a leg.
        std::shuffle(periodRows.begin(), periodRows.end(), rng);
        std::stable_sort(periodRows.begin(), periodRows.end(),
                         [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
                             return a[1] < b[1];
                         });
        spec = std::make_shared<Utilities::DataTableView>(table({"id_internal", "currency"}, {{"S", "EUR"}}, rng));
        legTable = table({"id", "curr", "dc", "notional_id", "leg_type", "pay"}, legs, rng);
        fixed = std::make_shared<Utilities::DataTableView>(table({"leg_id", "rate"}, fixedRows, rng));
        floats = std::make_shared<Utilities::DataTableView>(table(
            {"leg_id", "spread", "udl", "rate_dc", "rate_frequency", "rate_fixing_lag", "rate_roll_conv"}, floatRows,
            rng));
        auto periodTable = std::make_shared<Utilities::DataTable>("P");
        for (std::size_t j = 0; j < 3; ++j) {
            std::vector<std::string> cells;
            for (const auto& row : periodRows) cells.push_back(row[j]);
            periodTable->addColumn(j == 0 ? "leg_id" : j == 1 ? "accr_start_date" : "accr_end_date", cells);
        }
        periods = std::make_shared<Utilities::DataTableView>(periodTable);
        notionals = std::make_shared<Utilities::DataTableView>(table({"id", "type", "amount", "ref_curr"},
                                                                      notionalRows, rng));
    }

    // The legs view of one swap: the rows of its two legs.
    ViewPtr legsOf(int k) const {
        Utilities::DataTableView::RowList rows;
        const auto& ids = (*legTable)["id"].sV;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == std::to_string(2 * k) || ids[i] == std::to_string(2 * k + 1)) rows.push_back(i);
        return std::make_shared<Utilities::DataTableView>(legTable, rows);
    }
};

}  // namespace

static void BM_SwapFromTables(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const SwapTables tables(n);
    std::vector<ViewPtr> legViews;
    for (int k = 0; k < std::min(n, 16); ++k) legViews.push_back(tables.legsOf(k));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Finance::InterestRateSwapSpecification(tables.spec, legViews[i], tables.fixed,
                                                                        tables.floats, tables.periods, nullptr,
                                                                        tables.notionals, nullptr));
        if (++i == legViews.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tableRows"] = static_cast<double>(tables.periods->nRows());
}
BENCHMARK(BM_SwapFromTables)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond);
