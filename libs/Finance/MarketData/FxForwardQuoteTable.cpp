#include "Finance/MarketData/FxForwardQuoteTable.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Finance/Specification/FxSwapSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;

namespace {
const char* const kBid = "FWD_POINTS_BID";
const char* const kAsk = "FWD_POINTS_ASK";
}  // namespace

FxForwardQuoteTable::FxForwardQuoteTable() = default;

FxForwardQuoteTable::FxForwardQuoteTable(const std::string& objId, const ptime& refDate, double refSpot,
                                         const std::string& udlId, const std::string& issuer,
                                         const SecuritizationLevel& secLvl, const Currency& currency,
                                         QuoteCategory::Enum quoteCategory,
                                         const std::shared_ptr<const DataTable>& data)
    : QuoteTable(objId, refDate, refSpot, udlId, issuer, secLvl, currency, quoteCategory, data) {
    validate_();
}

FxForwardQuoteTable::~FxForwardQuoteTable() = default;

std::string FxForwardQuoteTable::getClassName() const { return "FxForwardQuoteTable"; }

Utilities::ObjectType::Enum FxForwardQuoteTable::getObjectType() const {
    return Utilities::ObjectType::FX_FORWARD_QUOTE_TABLE;
}

void FxForwardQuoteTable::validate_() const {
    QuoteTable::validate_();
    if (table_().nColumns() != 3) ZUR_THROW("FxForwardQuoteTable(): data_ must have 3 columns!");
    table_()[kBid];
    table_()[kAsk];
    column_("EXPIRY", DataTable::DATE);
    finiteColumn_(kBid);
    finiteColumn_(kAsk);
}

void FxForwardQuoteTable::getQuoteData(std::vector<std::pair<double, double> >& quotes,
                                       std::vector<std::shared_ptr<const BaseSpecification> >& specs) const {
    quotes.clear();
    specs.clear();
    const std::size_t n = rowCount_();
    if (n == 0) return;
    // A table read from an archive has not been checked.
    const auto& expiry = column_("EXPIRY", DataTable::DATE).dateV;
    const auto& bid = finiteColumn_(kBid).dV;
    const auto& ask = finiteColumn_(kAsk).dV;
    quotes.reserve(n);
    specs.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string id = udlId_ + "_" + boost::gregorian::to_iso_string(expiry[i].date());
        const SecuritizationLevel secLvl = SecuritizationLevel::fromString(secLvl_);
        const Currency currency(Currency::fromString(currency_));
        specs.push_back(std::make_shared<const FxSwapSpecification>(id, issuer_, secLvl, currency, udlId_, validFrom_,
                                                                    validFrom_, expiry[i], 1.0, refSpot_,
                                                                    refSpot_ + (bid[i] + ask[i]) * 0.5));
        quotes.emplace_back(bid[i], ask[i]);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
