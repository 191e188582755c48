#include "Finance/MarketData/EquityOptionQuoteTable.h"

#include <algorithm>
#include <cmath>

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
