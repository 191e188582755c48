#include "Finance/MarketData/BondQuoteTable.h"

namespace Zureduzad {
namespace Finance {

BondQuoteTable::BondQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate,
                               const std::vector<std::string>& isins,
                               const std::vector<boost::posix_time::ptime>& quoteTimes, const std::vector<double>& bid,
                               const std::vector<double>& ask)
    : MarketDataObject(objId, refDate), data_(std::make_shared<Utilities::DataTable>("BOND_QUOTE_TABLE")) {
    data_->addColumn("ISIN", isins);
    data_->addColumn("TIME", quoteTimes);
    data_->addColumn("BID", bid);
    data_->addColumn("ASK", ask);
}

BondQuoteTable::~BondQuoteTable() = default;

std::string BondQuoteTable::getClassName() const { return "BondQuoteTable"; }

Utilities::ObjectType::Enum BondQuoteTable::getObjectType() const { return Utilities::ObjectType::BOND_QUOTE_TABLE; }

}  // namespace Finance
}  // namespace Zureduzad
