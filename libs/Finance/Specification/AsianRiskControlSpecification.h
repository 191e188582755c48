// Asian call or put on a risk-control index built on the product's
// underlying: the index follows the volatility-targeting weight rule of the
// strategy, and the option pays on the index's average over the Asian dates.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Specification/AsianVanillaSpecification.h"
#include "Finance/Specification/RiskControlStrategy.h"

namespace Zureduzad {
namespace Finance {

class AsianRiskControlSpecification : public AsianVanillaSpecification {
public:
    // Archive constructor: no strategy, product type "ASIAN_RISK_CONTROL".
    AsianRiskControlSpecification();
    // The Asian vanilla's terms and checks, the strategy shared with the
    // caller (not copied), product type "ASIAN_RISK_CONTROL".
    AsianRiskControlSpecification(const std::shared_ptr<RiskControlStrategy>& strategy, const std::string& id,
                                  const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
                                  const std::string& udlId, OptionType::Type type,
                                  const boost::posix_time::ptime& expiry, double strike,
                                  const std::vector<boost::posix_time::ptime>& asianDates,
                                  AsianingType::Type asianType, double shareRatio, const std::string& holidays,
                                  std::int32_t exSettle, std::int32_t tradeSettle,
                                  const StringMap& descriptionFields);

    std::string getClassName() const override { return "AsianRiskControlSpecification"; }

    // The rainbow description has no risk-control index: a conversion would
    // price the plain Asian option on the underlying, so it is refused.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;

    const std::shared_ptr<RiskControlStrategy>& getRiskControlStrategy() const { return riskCS_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("AsianVanillaSpecification", cereal::base_class<AsianVanillaSpecification>(this)),
           CEREAL_NVP(riskCS_));
    }

private:
    std::shared_ptr<RiskControlStrategy> riskCS_;
};

}  // namespace Finance
}  // namespace Zureduzad
