// Volatility quotes of one currency pair as FX option markets quote them: per
// expiry an at-the-money volatility and, at 25 and 10 delta, a risk reversal
// (skew) and a butterfly or strangle (convexity), each bid and ask, together
// with the conventions under which the deltas are read.
//
// Columns, exactly these eleven in any order: EXPIRY (dates), ATM_BID,
// ATM_ASK, 25D-SKEW-BID, 25D-SKEW-ASK, 25D-CONV-BID, 25D-CONV-ASK,
// 10D-SKEW-BID, 10D-SKEW-ASK, 10D-CONV-BID, 10D-CONV-ASK (doubles, absolute
// volatilities).
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/MarketData/QuoteTable.h"

namespace Zureduzad {
namespace Finance {

class FxOptionQuoteTable : public QuoteTable {
public:
    FxOptionQuoteTable();
    // convexityType "BUT" (butterflies) or "STG" (strangles); deltaType "RAW"
    // (plain) or "PA" (premium adjusted); below spotDeltaBoundary years from
    // the reference date the deltas are spot deltas, from it on forward
    // deltas. Checks the table.
    FxOptionQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
                       const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
                       const Currency& currency, QuoteCategory::Enum quoteCategory, const std::string& convexityType,
                       const std::string& deltaType, const double& spotDeltaBoundary,
                       const std::shared_ptr<const Utilities::DataTable>& data);
    ~FxOptionQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // FX_OPTION_QUOTE_TABLE

    const std::string& getConvexityType() const { return convexityType_; }
    const std::string& getDeltaType() const { return deltaType_; }
    double getSpotDeltaBoundary() const { return spotDeltaBoundary_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("QuoteTable", cereal::base_class<QuoteTable>(this)), CEREAL_NVP(convexityType_),
           CEREAL_NVP(deltaType_), CEREAL_NVP(spotDeltaBoundary_));
    }

protected:
    void validate_() const override;

private:
    std::string convexityType_;
    std::string deltaType_;
    double spotDeltaBoundary_;
};

}  // namespace Finance
}  // namespace Zureduzad
