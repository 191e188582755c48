// Closed-form pricer of European swaptions on a vanilla fixed-against-floating
// swap: the forward swap rate and the annuity come from the swap curve of the
// swaption volatility cube, the volatility from the cube, and the value is the
// Black formula on the forward swap rate for a lognormal cube or the
// Bachelier formula for a normal cube, times notional and the annuity of the
// settlement method. Its pricing data holds the swaption, the cube, the
// issuer's discount curve and an (always empty) parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilityType.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Specification/SwaptionSpecification.h"

namespace Zureduzad {
namespace Finance {

class ZureduzaDwaptionPricingData : public BasePricingData {
public:
    // The pricer name stays empty: the framework sets it, an archive supplies it.
    ZureduzaDwaptionPricingData() = default;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const SwaptionSpecification> spec;
    // Bound to the swap curve that gives forward swap rate and annuity.
    std::shared_ptr<const AbstractSwaptionVolatilityCube> volCube;
    // Gathered and kept with the data; the formula does not read it.
    std::shared_ptr<const DiscountCurve> dscCurve;
    // Empty when gathered: the pricer takes no settings.
    std::shared_ptr<const PricingParameter> param;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(volCube), CEREAL_NVP(dscCurve),
           CEREAL_NVP(param));
    }

protected:
    // The swaption and the cube must be there: the price needs both.
    void validateImpl() const override;
};

class ZureduzaDwaptionPricer : public BasePricer {
public:
    // f(strike, time to expiry, discount factor, forward, volatility).
    typedef std::function<double(double, double, double, double, double)> OptionFormula;

    std::string getClassName() const override { return "ZureduzaDwaptionPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The swaption, the issuer's discount curve and the cube of the swaption's
    // underlying on its swap curve. Only European swaptions on a fixed leg
    // against a FLOAT leg are taken.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // PRICE and CLEAN_PRICE of the swaption: notional x annuity x the option
    // on the forward swap rate, a payer swaption (fixed leg paid) as a call,
    // a receiver as a put, negated for a short position. The annuity is the
    // one of the settlement method (SwaptionSettlementAnnuity): the curve's
    // for PHYSICAL, a cash annuity at the forward swap rate for CASH and the
    // par-yield methods; the other methods are refused. On its exercise day
    // (at or after the exercise time) the swaption is worth its intrinsic
    // value; valued on a later day it raises. The discount curve, the request
    // and the parameter are not read and may be empty.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const SwaptionSpecification>& spec,
                      const std::shared_ptr<const AbstractSwaptionVolatilityCube>& volCube,
                      const std::shared_ptr<const DiscountCurve>& dscCurve,
                      const std::shared_ptr<const PricingRequest>& request,
                      const std::shared_ptr<const PricingParameter>& param);

    // The closed form of the volatility type, Black for LOGNORMAL and
    // Bachelier for NORMAL, with the option type bound; any other type raises
    // "Unknown volatility type: " and its name.
    static OptionFormula optionFormula(const VolatilityType& volatilityType, OptionType::Type optionType);
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ZureduzaDwaptionPricingData, 0)
