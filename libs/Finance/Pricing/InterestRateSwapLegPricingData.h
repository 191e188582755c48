// What the swap pricer needs of one leg: the leg, the curve that discounts its
// cash flows, the FX forward curve that converts a resetting notional into
// the leg's currency, the factor from the leg's currency into the swap's and
// the sign of the leg (+1 received, -1 paid). Floating and overnight legs add
// the curve that projects their rates.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapLegPricingData {
public:
    InterestRateSwapLegPricingData() = default;
    virtual ~InterestRateSwapLegPricingData() = default;

    std::shared_ptr<const IrSwapLegSpecification> spec;
    std::shared_ptr<const DiscountCurve> discountCurve;
    std::shared_ptr<const FxForwardCurve> fxForwardCurve;
    double fxRate = 0.0;
    double weight = 0.0;

    // Version 1 keeps the FX forward curve after "weight", so that the dump of
    // a swap with a resetting notional prices again; version 0 data has none.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(CEREAL_NVP(spec), CEREAL_NVP(discountCurve), CEREAL_NVP(fxRate), CEREAL_NVP(weight));
        if (version >= 1) ar(CEREAL_NVP(fxForwardCurve));
        if (Archive::is_loading::value) checkFxRate();
    }

    // Raises unless fxRate is a positive finite number, as an exchange rate
    // is: the pricer checks it before it prices the leg, reading checks the
    // one it read.
    void checkFxRate() const {
        ZUR_REQUIRE(fxRate > 0.0 && std::isfinite(fxRate),
                    "fxRate of the swap leg must be a positive finite number, not " << fxRate);
    }
};

class InterestRateSwapFloatLegPricingData : public InterestRateSwapLegPricingData {
public:
    InterestRateSwapFloatLegPricingData() = default;

    std::shared_ptr<const DiscountCurve> fixingCurve;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<InterestRateSwapLegPricingData>(this), CEREAL_NVP(fixingCurve));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateSwapLegPricingData, 1)
