// A deposit in curve bootstrapping: its model quote is the simply compounded
// rate implied by its "discount" curve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"

namespace Zureduzad {
namespace Finance {

class BootstrapDeposit : public BootstrapInstrumentFromSpec {
public:
    static const std::string CRV_DISCOUNT;  // "discount"

    // Archive target: no specification, no curves.
    BootstrapDeposit() = default;
    // spec must be a DepositSpecification.
    BootstrapDeposit(const std::shared_ptr<BaseSpecification>& spec, const CurveMapping& curveMapping)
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
