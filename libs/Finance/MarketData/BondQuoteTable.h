// Quoted bid and ask prices of bonds, each identified by its ISIN and the
// time of the quote. Not persisted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/MarketDataObject.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class BondQuoteTable : public MarketDataObject {
public:
    // A table "BOND_QUOTE_TABLE" with the columns ISIN (texts), TIME (dates),
    // BID and ASK (doubles); every list must be as long as isins. Nothing else
    // is checked.
    BondQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate,
                   const std::vector<std::string>& isins, const std::vector<boost::posix_time::ptime>& quoteTimes,
                   const std::vector<double>& bid, const std::vector<double>& ask);
    ~BondQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // BOND_QUOTE_TABLE

    // The table itself, not a copy.
    std::shared_ptr<const Utilities::DataTable> getDataTable() const { return data_; }

private:
    std::shared_ptr<Utilities::DataTable> data_;
};

}  // namespace Finance
}  // namespace Zureduzad
