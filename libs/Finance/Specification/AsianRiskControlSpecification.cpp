#include "Finance/Specification/AsianRiskControlSpecification.h"

#include "Finance/Specification/RainbowSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

const char* const kProductType = "ASIAN_RISK_CONTROL";

}  // namespace

AsianRiskControlSpecification::AsianRiskControlSpecification() { productType_ = kProductType; }

AsianRiskControlSpecification::AsianRiskControlSpecification(
    const std::shared_ptr<RiskControlStrategy>& strategy, const std::string& id, const std::string& issuer,
    const SecuritizationLevel& secLvl, const Currency& curr, const std::string& udlId, OptionType::Type type,
    const boost::posix_time::ptime& expiry, double strike, const std::vector<boost::posix_time::ptime>& asianDates,
    AsianingType::Type asianType, double shareRatio, const std::string& holidays, std::int32_t exSettle,
    std::int32_t tradeSettle, const StringMap& descriptionFields)
    : AsianVanillaSpecification(id, issuer, secLvl, curr, udlId, type, expiry, strike, asianDates, asianType,
                                shareRatio, holidays, exSettle, tradeSettle, descriptionFields),
      riskCS_(strategy) {
    productType_ = kProductType;
}

std::shared_ptr<RainbowSpecification> AsianRiskControlSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& /*fixingTable*/) const {
    ZUR_THROW(getClassName() << " " << objId_
                             << ": the rainbow description has no risk-control index and would price the plain "
                                "Asian option; use the Asian risk-control Monte Carlo pricer");
}

}  // namespace Finance
}  // namespace Zureduzad
