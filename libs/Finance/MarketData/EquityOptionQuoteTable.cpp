#include "Finance/MarketData/EquityOptionQuoteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <boost/date_time/gregorian/formatters.hpp>

#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/Sorting/Sorting.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;

namespace {

const double kSameStrike = 1e-10;
const double kAmerican = 1e-10;

bool hasColumn(const DataTable& table, const std::string& name) {
    for (std::size_t i = 0; i < table.nColumns(); ++i)
        if (table.getColumn(i).name == name) return true;
    return false;
}

}  // namespace

EquityOptionQuoteTable::EquityOptionQuoteTable() = default;

EquityOptionQuoteTable::EquityOptionQuoteTable(const std::string& objId, const ptime& refDate, double refSpot,
                                               const std::string& udlId, const std::string& issuer,
                                               const SecuritizationLevel& secLvl, const Currency& currency,
                                               QuoteCategory::Enum quoteCategory,
                                               const std::shared_ptr<const DataTable>& data)
    : QuoteTable(objId, refDate, refSpot, udlId, issuer, secLvl, currency, quoteCategory, data) {
    init_();
    validate_();
}

EquityOptionQuoteTable::~EquityOptionQuoteTable() = default;

std::string EquityOptionQuoteTable::getClassName() const { return "EquityOptionQuoteTable"; }

Utilities::ObjectType::Enum EquityOptionQuoteTable::getObjectType() const {
    return Utilities::ObjectType::EQ_OPTION_QUOTE_TABLE;
}

const std::vector<OptionQuote>& EquityOptionQuoteTable::operator[](std::size_t i) const {
    ZUR_ASSERT(i < quotes_.size(), "EquityOptionQuoteTable: expiry index " << i << " lies outside the "
                                                                           << quotes_.size() << " expiries");
    return quotes_[i];
}

std::vector<std::size_t> EquityOptionQuoteTable::rowsToUse_(bool calibQuotesOnly) const {
    const std::size_t n = rowCount_();
    std::vector<std::size_t> rows;
    if (n == 0) return rows;
    // A table read from an archive has not been checked: every column is
    // looked up with its type and length.
    const std::vector<double>* calibQuote = calibQuotesOnly ? &column_("CALIB_QUOTE", DataTable::DOUBLE).dV : nullptr;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!calibQuote || (*calibQuote)[i] != 0.0) rows.push_back(i);
    return rows;
}

std::string EquityOptionQuoteTable::instrumentId(const std::string& udlId, const ptime& expiry, bool isEuropean,
                                                 bool isCall, double strike) {
    char strikeText[64];
    std::snprintf(strikeText, sizeof strikeText, "%.*g", 17, strike);
    return udlId + "_" + boost::gregorian::to_iso_string(expiry.date()) + (isEuropean ? "E" : "A") +
           (isCall ? "C" : "P") + strikeText;
}

void EquityOptionQuoteTable::getQuoteData(std::vector<std::pair<double, double> >& quotes,
                                          std::vector<std::shared_ptr<const BaseSpecification> >& specs,
                                          bool calibQuotesOnly) const {
    quotes.clear();
    specs.clear();
    const std::vector<std::size_t> rows = rowsToUse_(calibQuotesOnly);
    if (rows.empty()) return;
    const auto& isEuropean = column_("IS_EUROPEAN", DataTable::DOUBLE).dV;
    const auto& expiry = column_("EXPIRY", DataTable::DATE).dateV;
    const auto& strike = column_("STRIKE", DataTable::DOUBLE).dV;
    const auto& isCall = column_("IS_CALL", DataTable::DOUBLE).dV;
    const auto& bid = column_("BID", DataTable::DOUBLE).dV;
    const auto& ask = column_("ASK", DataTable::DOUBLE).dV;
    quotes.reserve(rows.size());
    specs.reserve(rows.size());
    for (const std::size_t i : rows) {
        const bool call = isCall[i] != 0.0;
        const bool european = isEuropean[i] != 0.0;
        const OptionType::Type type = OptionType::fromString(call ? "Call" : "Put");
        const std::string id = instrumentId(udlId_, expiry[i], european, call, strike[i]);
        const SecuritizationLevel secLvl(SecuritizationLevel::fromString(secLvl_));
        const Currency currency(Currency::fromString(currency_));
        if (european) {
            specs.push_back(std::make_shared<const EuropeanVanillaSpecification>(
                id, issuer_, secLvl, currency, udlId_, type, expiry[i], strike[i], 1.0, "", 0, 0,
                BaseSpecification::StringMap(), "EUROPEAN_PV"));
        } else {
            specs.push_back(std::make_shared<const AmericanVanillaSpecification>(
                id, issuer_, secLvl, currency, udlId_, type, expiry[i], strike[i], 1.0, false, "", 0, 0,
                BaseSpecification::StringMap()));
        }
        quotes.emplace_back(bid[i], ask[i]);
    }
}

void EquityOptionQuoteTable::getPlainVanillaMarketQuotes(std::vector<PlainVanillaMarketQuote>& quotes,
                                                         bool calibQuotesOnly) const {
    quotes.clear();
    const std::vector<std::size_t> rows = rowsToUse_(calibQuotesOnly);
    if (rows.empty()) return;
    const auto& isCall = column_("IS_CALL", DataTable::DOUBLE).dV;
    const auto& isEuropean = column_("IS_EUROPEAN", DataTable::DOUBLE).dV;
    const auto& strike = column_("STRIKE", DataTable::DOUBLE).dV;
    const auto& expiry = column_("EXPIRY", DataTable::DATE).dateV;
    const auto& bid = column_("BID", DataTable::DOUBLE).dV;
    const auto& ask = column_("ASK", DataTable::DOUBLE).dV;
    const auto& bidIV = column_("BID_IV", DataTable::DOUBLE).dV;
    const auto& askIV = column_("ASK_IV", DataTable::DOUBLE).dV;
    quotes.reserve(rows.size());
    for (const std::size_t i : rows) {
        PlainVanillaMarketQuote quote;
        quote.refDate = validFrom_;
        quote.isCall = isCall[i] != 0.0;
        quote.isEuropean = isEuropean[i] != 0.0;
        quote.strike = strike[i];
        quote.expiry = expiry[i];
        quote.bid = bid[i];
        quote.ask = ask[i];
        quote.bidIV = bidIV[i];
        quote.askIV = askIV[i];
        quotes.push_back(quote);
    }
}

void EquityOptionQuoteTable::validate_() const {
    QuoteTable::validate_();
    if (table_().nColumns() < 6) ZUR_THROW("EquityOptionQuoteTable(): data_ must have at least 6 columns!");
    column_("EXPIRY", DataTable::DATE);
    for (const char* name : {"STRIKE", "IS_CALL", "IS_EUROPEAN", "BID", "ASK"}) column_(name, DataTable::DOUBLE);
}

void EquityOptionQuoteTable::init_() {
    quotes_.clear();
    expiries_.clear();
    exerciseType_ = "EUROPEAN";
    const std::size_t n = rowCount_();
    if (n > 0) {
        const auto& strike = column_("STRIKE", DataTable::DOUBLE).dV;
        const auto& expiry = column_("EXPIRY", DataTable::DATE).dateV;
        const auto& isCall = column_("IS_CALL", DataTable::DOUBLE).dV;
        const auto& ask = column_("ASK", DataTable::DOUBLE).dV;
        const auto& bid = column_("BID", DataTable::DOUBLE).dV;
        const auto& isEuropean = column_("IS_EUROPEAN", DataTable::DOUBLE).dV;
        requireFlags_("IS_CALL");
        requireFlags_("IS_EUROPEAN");
        if (hasColumn(table_(), "CALIB_QUOTE")) requireFlags_("CALIB_QUOTE");
        for (std::size_t i = 0; i < n; ++i) {
            // Expiries are ordered below; not-a-date-time has no place in that order.
            if (expiry[i].is_not_a_date_time())
                ZUR_THROW("EquityOptionQuoteTable(): the expiry of row " << i << " is not a date!");
            OptionQuote& quote = getQuote_(expiry[i], strike[i]);
            quote.strike = strike[i];
            if (isCall[i] == 0.0) {
                quote.askPut = ask[i];
                quote.bidPut = bid[i];
            } else {
                quote.askCall = ask[i];
                quote.bidCall = bid[i];
            }
            if (std::fabs(isEuropean[i]) < kAmerican) exerciseType_ = "AMERICAN";
        }
    }
    sortExpiries_();

    // Implied volatilities default to -1.0, in a copy of the table.
    const DataTable& table = table_();
    const bool hasBidIv = hasColumn(table, "BID_IV");
    const bool hasAskIv = hasColumn(table, "ASK_IV");
    if (!hasBidIv || !hasAskIv) {
        auto copy = std::make_shared<DataTable>(table);
        if (!hasBidIv) copy->addColumn("BID_IV", std::vector<double>(copy->nRows(), -1.0));
        if (!hasAskIv) copy->addColumn("ASK_IV", std::vector<double>(copy->nRows(), -1.0));
        data_ = copy;
    }
    column_("BID_IV", DataTable::DOUBLE);
    column_("ASK_IV", DataTable::DOUBLE);
}

void EquityOptionQuoteTable::requireFlags_(const char* name) const {
    const std::vector<double>& flags = column_(name, DataTable::DOUBLE).dV;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != 0.0 && flags[i] != 1.0)
            ZUR_THROW("EquityOptionQuoteTable " << objId_ << ": column " << name << " holds " << flags[i] << " in row "
                                                << i << ", a flag is 0 or 1!");
}

std::size_t EquityOptionQuoteTable::getExpiryIndex_(const ptime& expiry) {
    for (std::size_t i = 0; i < expiries_.size(); ++i)
        if (expiries_[i] == expiry) return i;
    expiries_.push_back(expiry);
    quotes_.emplace_back();
    return expiries_.size() - 1;
}

OptionQuote& EquityOptionQuoteTable::getQuote_(const ptime& expiry, double strike) {
    std::vector<OptionQuote>& group = quotes_[getExpiryIndex_(expiry)];
    for (auto& quote : group)
        if (std::fabs(quote.strike - strike) < kSameStrike) return quote;
    group.emplace_back();
    return group.back();
}

void EquityOptionQuoteTable::sortExpiries_() {
    Numerics::Sorting::sortByReference(expiries_, quotes_);
    std::sort(expiries_.begin(), expiries_.end());
}

}  // namespace Finance
}  // namespace Zureduzad
