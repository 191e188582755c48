// A cross-currency swap in curve bootstrapping: its model quote is the spread
// on the spread leg (discounted on "discount_spread", projected on
// "forward_spread") that equates it with the flat leg (discounted on
// "discount_flat", projected on "forward_flat"), the legs compared per unit
// of the FX spot, which cancels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"

namespace Zureduzad {
namespace Finance {

class BootstrapCrossCurrencySwap : public BootstrapInstrumentFromSpec {
public:
    static const std::string CRV_DISCOUNT_FLAT;  // "discount_flat"
    static const std::string CRV_FORWARD_FLAT;  // "forward_flat"
    static const std::string CRV_DISCOUNT_SPREAD;  // "discount_spread"
    static const std::string CRV_FORWARD_SPREAD;  // "forward_spread"

    // Archive target: no specification, no curves.
    BootstrapCrossCurrencySwap() = default;
    // spec must be a InterestRateSwapSpecification.
    BootstrapCrossCurrencySwap(const std::shared_ptr<BaseSpecification>& spec, const CurveMapping& curveMapping)
        : BootstrapInstrumentFromSpec(spec, curveMapping) {}

    double getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const override;
    // "Cannot cast to swap spec" when the specification is not a swap.
    void validate() const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BootstrapInstrumentFromSpec>(this));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
