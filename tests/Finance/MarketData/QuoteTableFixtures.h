// Small hand-written quote tables for the tests of the quote tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/MarketData/FxOptionQuoteTable.h"
#include "Utilities/DataTable.h"

namespace TessrinTest {

namespace ZF = Zureduzad::Finance;
using Zureduzad::Utilities::DataTable;
using boost::posix_time::ptime;

inline ptime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return ptime(boost::gregorian::date(y, m, d), boost::posix_time::time_duration(h, min, s));
}

// One option row of an equity table.
struct OptionRow {
    ptime expiry;
    double strike;
    double isCall;
    double isEuropean;
    double bid;
    double ask;
};

// The six required columns of an equity option table, filled with the rows.
inline std::shared_ptr<DataTable> equityData(const std::vector<OptionRow>& rows) {
    std::vector<ptime> expiry;
    std::vector<double> strike, isCall, isEuropean, bid, ask;
    for (const auto& r : rows) {
        expiry.push_back(r.expiry);
        strike.push_back(r.strike);
        isCall.push_back(r.isCall);
        isEuropean.push_back(r.isEuropean);
        bid.push_back(r.bid);
        ask.push_back(r.ask);
    }
    auto t = std::make_shared<DataTable>("EQ_QUOTES");
    t->addColumn("EXPIRY", expiry);
    t->addColumn("STRIKE", strike);
    t->addColumn("IS_CALL", isCall);
    t->addColumn("IS_EUROPEAN", isEuropean);
    t->addColumn("BID", bid);
    t->addColumn("ASK", ask);
    return t;
}

inline std::shared_ptr<ZF::EquityOptionQuoteTable> equityTable(const std::shared_ptr<const DataTable>& data,
                                                               ZF::QuoteCategory::Enum category = ZF::QuoteCategory::SETTLE) {
    return std::make_shared<ZF::EquityOptionQuoteTable>("EQ_TABLE", at(2021, 1, 4), 3200.0, "UDL1", "ISSUER",
                                                        ZF::SecuritizationLevel::SENIOR_UNSECURED,
                                                        ZF::Currency(ZF::Currency::EUR), category, data);
}

// Forward points: rows of (expiry, bid, ask).
struct ForwardRow {
    ptime expiry;
    double bid;
    double ask;
};

inline std::shared_ptr<DataTable> forwardData(const std::vector<ForwardRow>& rows) {
    std::vector<ptime> expiry;
    std::vector<double> bid, ask;
    for (const auto& r : rows) {
        expiry.push_back(r.expiry);
        bid.push_back(r.bid);
        ask.push_back(r.ask);
    }
    auto t = std::make_shared<DataTable>("FX_FWD_QUOTES");
    t->addColumn("EXPIRY", expiry);
    t->addColumn("FWD_POINTS_BID", bid);
    t->addColumn("FWD_POINTS_ASK", ask);
    return t;
}

inline std::shared_ptr<ZF::FxForwardQuoteTable> forwardTable(const std::shared_ptr<const DataTable>& data,
                                                             double spot = 1.1) {
    return std::make_shared<ZF::FxForwardQuoteTable>("FX_FWD", at(2021, 1, 4), spot, "EURUSD", "ISSUER",
                                                     ZF::SecuritizationLevel::NONE, ZF::Currency(ZF::Currency::USD),
                                                     ZF::QuoteCategory::LIVE, data);
}

// A text quote table: columns "id", "bid" and "ask".
inline std::shared_ptr<DataTable> textQuoteRows(const std::string& name, const std::vector<std::string>& ids,
                                                const std::vector<std::string>& bids,
                                                const std::vector<std::string>& asks) {
    auto t = std::make_shared<DataTable>(name);
    t->addColumn("id", ids);
    t->addColumn("bid", bids);
    t->addColumn("ask", asks);
    return t;
}

inline const std::vector<std::string>& fxOptionQuoteColumns() {
    static const std::vector<std::string> names = {"ATM_BID",      "ATM_ASK",      "25D-SKEW-BID", "25D-SKEW-ASK",
                                                   "25D-CONV-BID", "25D-CONV-ASK", "10D-SKEW-BID", "10D-SKEW-ASK",
                                                   "10D-CONV-BID", "10D-CONV-ASK"};
    return names;
}

// The eleven columns, one row per expiry; every quote column holds `quote`.
inline std::shared_ptr<DataTable> fxOptionData(const std::vector<ptime>& expiries, double quote = 0.1) {
    auto t = std::make_shared<DataTable>("FX_VOL_QUOTES");
    t->addColumn("EXPIRY", expiries);
    for (const auto& name : fxOptionQuoteColumns()) t->addColumn(name, std::vector<double>(expiries.size(), quote));
    return t;
}

inline std::shared_ptr<ZF::FxOptionQuoteTable> fxOptionTable(const std::shared_ptr<const DataTable>& data,
                                                             const std::string& convexity = "BUT",
                                                             const std::string& delta = "PA") {
    return std::make_shared<ZF::FxOptionQuoteTable>("FX_VOL", at(2021, 1, 4), 1.2, "EURUSD", "ISSUER",
                                                    ZF::SecuritizationLevel::NONE, ZF::Currency(ZF::Currency::USD),
                                                    ZF::QuoteCategory::SETTLE, convexity, delta, 0.5, data);
}

}  // namespace TessrinTest
