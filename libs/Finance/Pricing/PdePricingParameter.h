// Grid settings of the local-volatility finite-difference pricer.
#pragma once

#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class PdePricingParameter : public PricingParameter {
public:
    PdePricingParameter();
    explicit PdePricingParameter(const std::string& objId);

    std::string getClassName() const override { return "PdePricingParameter"; }

    // Divides both grid sizes by the square root of the factor (truncated), so
    // the number of grid nodes changes by about the factor.
    void applyScenarioFactor(double factor) override;

    std::size_t nTimeStepsPerYear = 60;
    // The two widths, in standard deviations, from which the spot grid is built.
    double nStdDev = 4;
    double nStdDevLimit = 5;
    std::size_t nSpotSteps = 200;
    // Euler steps taken after a payoff, barrier or cash-flow date, and the
    // smallest time span (years) they cover.
    std::size_t nEulerStepsAfterSingularity = 3;
    double minEulerDomainAfterSingularity = 0.1 / 365;
    bool exceptionBarrierNotInGrid = false;
    double splineLambda = 0;

    // Version 1 appends nEulerStepsAfterSingularity, which version 0 files lack
    // (they read with the default).
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<PricingParameter>(this)),
           CEREAL_NVP(nTimeStepsPerYear), CEREAL_NVP(nStdDev), CEREAL_NVP(nStdDevLimit), CEREAL_NVP(nSpotSteps),
           CEREAL_NVP(minEulerDomainAfterSingularity), CEREAL_NVP(exceptionBarrierNotInGrid),
           CEREAL_NVP(splineLambda));
        if (version >= 1) ar(CEREAL_NVP(nEulerStepsAfterSingularity));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PdePricingParameter, 1)
