// Grid settings of the local-volatility finite-difference pricer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class PdePricingParameter : public PricingParameter {
public:
    PdePricingParameter();
    explicit PdePricingParameter(const std::string& objId);

    std::string getClassName() const override { return "PdePricingParameter"; }

    // The presets a parameter manager's default store holds, in this order:
    // "PdePricingParameter_DEFAULT" and "PdePricingParameter_American" (200
    // spot steps, 60 time steps a year, 4 deviations), and
    // "PdePricingParameter_ImpliedVol" (60, 20, 3); each a new object.
    static std::vector<std::shared_ptr<PdePricingParameter> > presets();
    // The parameter an id gives: a new copy of the preset of that id; an id
    // of no preset that begins as theirs do ("PdePricingParameter_", a
    // misspelt preset) raises naming the presets; any other id gets the
    // defaults under that id.
    static std::shared_ptr<PdePricingParameter> ofId(const std::string& id);
    static constexpr const char* kPresetPrefix = "PdePricingParameter_";

    // Divides both grid sizes by the square root of the factor (truncated), so
    // the number of grid nodes changes by about the factor.
    void applyScenarioFactor(double factor) override;
    // The checks of PricingParameter, and the grid fields.
    void validate() const override;
    // nTimeStepsPerYear, nSpotSteps and nEulerStepsAfterSingularity at most
    // kMaxGridSteps each, nStdDev in [kMinStdDev, kMaxStdDev], nStdDevLimit in
    // [0, kMaxStdDevLimit], minEulerDomainAfterSingularity and splineLambda
    // finite and not below 0; made on reading too.
    void checkGridSizes() const;

    // A million steps a dimension: the solver keeps several matrices of time
    // points by spot points, so a larger count cannot be held by any memory.
    static constexpr std::size_t kMaxGridSteps = 1000000;
    // The spot grid spans nStdDev deviations at nSpotSteps steps: below one
    // its boundaries cut into the distribution, and far above the default
    // the steps grow as wide as the deviation itself (at 10^6 deviations the
    // grid's width is capped and an American put lost more than half its
    // value). Within these bounds a wider grid only costs accuracy that more
    // spot steps buy back.
    static constexpr double kMinStdDev = 1.0;
    static constexpr double kMaxStdDev = 20.0;
    // Critical spots further out than this many deviations never bear on a
    // price.
    static constexpr double kMaxStdDevLimit = 50.0;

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
        if (Archive::is_loading::value) checkGridSizes();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PdePricingParameter, 1)
