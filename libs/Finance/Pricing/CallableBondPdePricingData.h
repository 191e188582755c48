// Inputs of the callable-bond PDE pricer: the bond, the discount curve of its
// currency, the short-rate model, the issuer's recovery, the parameter, and
// either the issuer's survival curve or its rating with a rating-migration
// model, as the parameter's includeTransition chooses.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/ShortRateModel1D.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Specification/CallableBondSpecification.h"

namespace Zureduzad {
namespace Finance {

class CallableBondPdePricingData : public BasePricingData {
public:
    // Leaves the pricer name empty: the framework or an archive sets it.
    CallableBondPdePricingData();
    ~CallableBondPdePricingData() override;

    std::string getClassName() const override { return "CallableBondPdePricingData"; }
    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const CallableBondSpecification> spec;
    std::shared_ptr<const DiscountCurve> riskfreeCurve;
    std::shared_ptr<const ShortRateModel1D> model;
    std::shared_ptr<const BaseDatedCurve> recovery;
    std::shared_ptr<const SurvivalCurve> sc;
    std::shared_ptr<const CallableBondPdePricingParameter> param;
    std::shared_ptr<const Rating> issuerRating;
    std::shared_ptr<const RatingTransitionBase> transition;
    // Last fixing of the floating rate, for a coupon fixed before the
    // valuation date, used when the data's fixings hold no row of that day.
    // Not a number (the default, and NaN in a file) means not given: such a
    // coupon is then refused rather than priced at 0 %.
    double pastFixing = std::numeric_limits<double>::quiet_NaN();

    // The past fixing stands between the parameter and the rating in every
    // archive. (One serialize: the base's serialize is inherited.)
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(riskfreeCurve), CEREAL_NVP(model),
           CEREAL_NVP(recovery), CEREAL_NVP(sc), CEREAL_NVP(param), CEREAL_NVP(pastFixing), CEREAL_NVP(issuerRating),
           CEREAL_NVP(transition));
    }

protected:
    // Bond, curve, model, recovery and parameter, then the rating and the
    // transition model or the survival curve, as the parameter chooses; then
    // the parameter's bump sizes and the recovery rates.
    void validateImpl() const override;
    // The recovery is a share of the notional: in [0, 1] at the valuation
    // date, the expiry and every call and payment date from the valuation
    // date on (a recovery of -0.5 priced the bond at 90.44).
    void checkRecovery() const;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CallableBondPdePricingData, 0)
