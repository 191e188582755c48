// The quote-table queries of the market-data manager.
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/MarketData/FxOptionQuoteTable.h"
#include "Finance/Pricing/MarketDataManager.h"

namespace Zureduzad {
namespace Finance {

using Utilities::ObjectType;

std::shared_ptr<const EquityOptionQuoteTable> MarketDataManager::getEquityOptionQuoteTable(
    const std::string& quoteTableId) const {
    return mkt_->getObject<EquityOptionQuoteTable>(quoteTableId, ObjectType::EQ_OPTION_QUOTE_TABLE, calcDate_, true);
}

std::shared_ptr<const FxForwardQuoteTable> MarketDataManager::getFxForwardQuoteTable(
    const std::string& quoteTableId) const {
    return mkt_->getObject<FxForwardQuoteTable>(quoteTableId, ObjectType::FX_FORWARD_QUOTE_TABLE, calcDate_, true);
}

std::shared_ptr<const FxOptionQuoteTable> MarketDataManager::getFxOptionQuoteTable(
    const std::string& quoteTableId) const {
    return mkt_->getObject<FxOptionQuoteTable>(quoteTableId, ObjectType::FX_OPTION_QUOTE_TABLE, calcDate_, true);
}

}  // namespace Finance
}  // namespace Zureduzad
