// A basis swap in curve bootstrapping: its model quote is the spread that
// equates the receive leg (projected on "forward_receive") with the pay leg
// (projected on "forward_pay"), both discounted on "discount".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"

namespace Zureduzad {
namespace Finance {

class BootstrapBasisSwap : public BootstrapInstrumentFromSpec {
public:
    static const std::string CRV_DISCOUNT;  // "discount"
    static const std::string CRV_FORWARD_PAY;  // "forward_pay"
    static const std::string CRV_FORWARD_RECEIVE;  // "forward_receive"

    // Archive target: no specification, no curves.
    BootstrapBasisSwap() = default;
    // spec must be a InterestRateBasisSwapSpecification.
    BootstrapBasisSwap(const std::shared_ptr<BaseSpecification>& spec, const CurveMapping& curveMapping)
        : BootstrapInstrumentFromSpec(spec, curveMapping) {}

    double getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const override;
    void getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves, const std::string& curveId,
                      BootstrapQuoteForm& form) const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BootstrapInstrumentFromSpec>(this));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
