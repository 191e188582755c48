// Shared by the yield-curve tests: interest-rate quote tables written as rows
// of texts, a store with a calendar without holidays, and the rows of the
// single-curve and two-curve examples.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/IrQuoteTable.h"
#include "Utilities/DataTable.h"

namespace YieldCurveTest {

using boost::posix_time::ptime;
using Zureduzad::Utilities::DataTable;
typedef std::map<std::string, std::string> Row;
typedef std::vector<std::string> Columns;

inline ptime at(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }

// A table of text columns; a cell missing from a row is the empty text.
inline std::shared_ptr<DataTable> textTable(const Columns& columns, const std::vector<Row>& rows) {
    auto table = std::make_shared<DataTable>("TABLE");
    for (const std::string& column : columns) {
        std::vector<std::string> cells;
        for (const Row& row : rows) {
            const auto found = row.find(column);
            cells.push_back(found == row.end() ? std::string() : found->second);
        }
        table->addColumn(column, cells);
    }
    return table;
}

inline const Columns& depositColumns() {
    static const Columns c{"crv_discount", "calendar", "roll", "dcc", "maturity", "spot_days", "ccy", "name"};
    return c;
}
inline const Columns& swapColumns() {
    static const Columns c{"crv_discount", "crv_forward", "calendar",  "float_type", "pay_lag",   "fixing_lag",
                           "rate_roll",    "rate_dcc",    "rate_freq", "float_roll", "float_dcc", "float_freq",
                           "fix_roll",     "fix_dcc",     "fix_freq",  "maturity",   "spot_days", "ccy",
                           "name"};
    return c;
}
inline const Columns& fraColumns() {
    static const Columns c{"crv_forward", "calendar", "index_dcc", "index_roll", "dcc", "roll",
                           "freq",        "start",    "spot_days", "ccy",        "name"};
    return c;
}
inline const Columns& fxForwardColumns() {
    static const Columns c{"crv_quote", "crv_base", "cal_base", "cal_quote", "cal_third", "spot_id",
                           "point_value", "roll", "maturity", "spot_days", "name"};
    return c;
}
inline const Columns& basisSwapColumns() {
    static const Columns c{"crv_discount",   "crv_fwd_pay",   "crv_fwd_rec",    "calendar",      "rec_index_roll",
                           "rec_index_dcc",  "rec_index_freq", "rec_roll",      "rec_dcc",       "rec_freq",
                           "pay_index_roll", "pay_index_dcc", "pay_index_freq", "pay_roll",      "pay_dcc",
                           "pay_freq",       "spread_roll",   "spread_dcc",     "spread_freq",   "maturity",
                           "spot_days",      "ccy",           "name"};
    return c;
}
inline const Columns& crossCurrencySwapColumns() {
    static const Columns c{"crv_discount_flat", "crv_forward_flat", "crv_discount_spread", "crv_forward_spread",
                           "flat_cal",          "spread_cal",       "rebalancing",         "spread_fixing_lag",
                           "spread_rate_roll",  "spread_rate_dcc",  "spread_rate_freq",    "spread_roll",
                           "spread_dcc",        "spread_freq",      "spread_ccy",          "flat_fixing_lag",
                           "flat_rate_roll",    "flat_rate_dcc",    "flat_rate_freq",      "flat_roll",
                           "flat_dcc",          "flat_freq",        "flat_ccy",            "maturity",
                           "spot_days",         "name"};
    return c;
}

// A deposit on curve, spot 0, Act365Fixed, unadjusted, on calendar "CAL".
inline Row depositRow(const std::string& name, const std::string& maturity, const std::string& curve = "DSC") {
    return Row{{"crv_discount", curve}, {"calendar", "CAL"}, {"roll", "Unadjusted"}, {"dcc", "Act365Fixed"},
               {"maturity", maturity},  {"spot_days", "0"},  {"ccy", "EUR"},         {"name", name}};
}

// An annual fixed against annual IBOR swap, spot 0, Act365Fixed, unadjusted.
inline Row swapRow(const std::string& name, const std::string& maturity, const std::string& discount = "DSC",
                   const std::string& forward = "DSC", const std::string& floatFreq = "1Y") {
    return Row{{"crv_discount", discount}, {"crv_forward", forward},     {"calendar", "CAL"},
               {"float_type", "IBOR"},     {"pay_lag", "0"},            {"fixing_lag", "0"},
               {"rate_roll", "Unadjusted"}, {"rate_dcc", "Act365Fixed"}, {"rate_freq", floatFreq},
               {"float_roll", "Unadjusted"}, {"float_dcc", "Act365Fixed"}, {"float_freq", floatFreq},
               {"fix_roll", "Unadjusted"}, {"fix_dcc", "Act365Fixed"},  {"fix_freq", "1Y"},
               {"maturity", maturity},     {"spot_days", "0"},          {"ccy", "EUR"},
               {"name", name}};
}

struct QuoteRow {
    std::string id, bid, ask;
};

inline std::shared_ptr<DataTable> quoteTable(const std::vector<QuoteRow>& quotes) {
    std::vector<Row> rows;
    for (const QuoteRow& q : quotes) rows.push_back(Row{{"id", q.id}, {"bid", q.bid}, {"ask", q.ask}});
    return textTable({"id", "bid", "ask"}, rows);
}

// The instrument tables by position; null for a kind without rows given.
struct InstrumentTables {
    std::vector<Row> swaps, deposits, basisSwaps, fras, fxForwards, crossCurrencySwaps;
};

inline std::shared_ptr<const Zureduzad::Finance::IrQuoteTable> irQuoteTable(const std::string& id, const ptime& date,
                                                                            const std::vector<QuoteRow>& quotes,
                                                                            const InstrumentTables& t) {
    const auto table = [](const Columns& columns, const std::vector<Row>& rows) -> std::shared_ptr<DataTable> {
        return rows.empty() ? nullptr : textTable(columns, rows);
    };
    return std::make_shared<const Zureduzad::Finance::IrQuoteTable>(
        id, date, quoteTable(quotes), table(swapColumns(), t.swaps), table(depositColumns(), t.deposits),
        table(basisSwapColumns(), t.basisSwaps), table(fraColumns(), t.fras), nullptr,
        table(fxForwardColumns(), t.fxForwards), table(crossCurrencySwapColumns(), t.crossCurrencySwaps));
}

// A store holding the calendars "CAL" (no holidays) and "WE" (weekends).
inline std::shared_ptr<Zureduzad::Finance::InMemoryInterface> calendarStore() {
    auto store = std::make_shared<Zureduzad::Finance::InMemoryInterface>(false);
    store->addObject(std::make_shared<Zureduzad::Finance::SimpleHolidayCalendar>("CAL"));
    auto weekends = std::make_shared<Zureduzad::Finance::SimpleHolidayCalendar>("WE");
    weekends->setWeekdayAsHoliday(0);
    weekends->setWeekdayAsHoliday(6);
    store->addObject(weekends);
    return store;
}

}  // namespace YieldCurveTest

namespace YieldCurveTest {

// The two-curve example of 2024-01-02: deposits of 1, 3, 6 and 9 months on
// "DSC" and swaps of 1 to 10 years, fixed annual against 6-monthly IBOR, with
// "DSC" to discount and "FWD" to project; each quote given as bid and ask
// 0.0002 apart.
struct TwoCurveMarket {
    ptime date = at(2024, 1, 2);
    std::vector<QuoteRow> quotes;
    InstrumentTables tables;
    std::map<std::string, double> mids;

    TwoCurveMarket() {
        const std::vector<std::pair<std::string, double>> deposits{
            {"1M", 0.0300}, {"3M", 0.0310}, {"6M", 0.0320}, {"9M", 0.0325}};
        for (const auto& d : deposits) add("DEP_" + d.first, d.second, depositRow("DEP_" + d.first, d.first), true);
        const double swapRates[] = {0.0330, 0.0335, 0.0340, 0.0350, 0.0355, 0.0360, 0.0362, 0.0365, 0.0370, 0.0372};
        for (int y = 1; y <= 10; ++y) {
            const std::string name = "IRS_" + std::to_string(y) + "Y";
            add(name, swapRates[y - 1], swapRow(name, std::to_string(y) + "Y", "DSC", "FWD", "6M"), false);
        }
    }
    void add(const std::string& name, double mid, const Row& row, bool deposit) {
        char bid[32], ask[32];
        std::snprintf(bid, sizeof bid, "%.10g", mid - 0.0001);
        std::snprintf(ask, sizeof ask, "%.10g", mid + 0.0001);
        quotes.push_back(QuoteRow{name, bid, ask});
        mids[name] = (std::stod(bid) + std::stod(ask)) * 0.5;
        (deposit ? tables.deposits : tables.swaps).push_back(row);
    }
    std::shared_ptr<const Zureduzad::Finance::IrQuoteTable> table(const std::string& id = "7") const {
        return irQuoteTable(id, date, quotes, tables);
    }
};

}  // namespace YieldCurveTest
