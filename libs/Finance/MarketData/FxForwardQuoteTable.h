// Forward points quoted on one currency pair, one row per forward expiry,
// each with a bid and an ask. The forward rate of a row is the reference spot
// plus its points; no pip factor is applied.
//
// Columns, exactly these three: EXPIRY (dates), FWD_POINTS_BID and
// FWD_POINTS_ASK (doubles).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/QuoteTable.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;

class FxForwardQuoteTable : public QuoteTable {
public:
    FxForwardQuoteTable();
    // Checks the table.
    FxForwardQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
                        const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
                        const Currency& currency, QuoteCategory::Enum quoteCategory,
                        const std::shared_ptr<const Utilities::DataTable>& data);
    ~FxForwardQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // FX_FORWARD_QUOTE_TABLE

    // One FX swap per row, in table order, from the reference date to the
    // row's expiry at the mid forward rate, with the row's (bid, ask) points
    // at the same index. Both vectors are cleared first.
    virtual void getQuoteData(std::vector<std::pair<double, double> >& quotes,
                              std::vector<std::shared_ptr<const BaseSpecification> >& specs) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("QuoteTable", cereal::base_class<QuoteTable>(this)));
    }

protected:
    void validate_() const override;
};

}  // namespace Finance
}  // namespace Zureduzad
