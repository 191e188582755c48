// Inputs of the Asian risk-control Monte Carlo pricer: the Asian option on a
// risk-controlled index, the market data of its underlying, an optional
// stochastic model, the quanto inputs, the recent daily levels of the
// underlying and the index's current state. Members are public and read and
// written directly; market data is shared, never copied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Specification/AsianRiskControlSpecification.h"

namespace Zureduzad {
namespace Finance {

class AsianRiskControlPricingData : public BasePricingData {
public:
    // Every pointer and vector empty, qtoCorr, lastWeight and currentRCI 0.0
    // (the pricer refuses an index level that is not positive, so an unset
    // level never prices), the pricer "AsianRiskControlMonteCarloPricer".
    AsianRiskControlPricingData();
    ~AsianRiskControlPricingData() override;

    std::shared_ptr<const BaseSpecification> getSpecification() const override;

    std::shared_ptr<const AsianRiskControlSpecification> spec;
    // Implied volatility of the underlying; also gives the forward curve and
    // the day counter of the simulation.
    std::shared_ptr<const VolatilitySurface> vol;
    // Discounting and the money-market rate of the index.
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const MonteCarloPricingParameter> param;
    // FX volatility of a quanto underlying; empty otherwise.
    std::shared_ptr<const VolatilitySurface> fxVol;
    // Stochastic model of the underlying; empty for local volatility from vol.
    std::shared_ptr<const BaseModel> model;
    double qtoCorr = 0.0;
    // Recent daily levels of the underlying, oldest first; the last one is the
    // level from which the first simulated return is measured.
    std::vector<double> spotFixings;
    // The index levels on the averaging dates at or before the valuation
    // date, one per such date in date order; not read when there is none.
    std::vector<double> indexFixings;
    // The index's current weight in the underlying and its current level.
    double lastWeight = 0.0;
    double currentRCI = 0.0;

    // The base part goes without a name of its own (written as "value0").
    // One function for both directions: the base's serialize must stay
    // hidden, or the archive would find two forms.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(vol), CEREAL_NVP(dsc),
           CEREAL_NVP(param), CEREAL_NVP(fxVol), CEREAL_NVP(model), CEREAL_NVP(qtoCorr), CEREAL_NVP(spotFixings),
           CEREAL_NVP(indexFixings), CEREAL_NVP(lastWeight), CEREAL_NVP(currentRCI));
    }

protected:
    // spec, vol, dsc and param must be set, in this order.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::AsianRiskControlPricingData, 0)
