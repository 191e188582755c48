// A forward rate agreement in curve bootstrapping: its model quote is the fair
// rate on its "forward" curve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"

namespace Zureduzad {
namespace Finance {

class BootstrapForwardRateAgreement : public BootstrapInstrumentFromSpec {
public:
    static const std::string CRV_FORWARD;  // "forward"

    // Archive target: no specification, no curves.
    BootstrapForwardRateAgreement() = default;
    // spec must be a ForwardRateAgreementSpecification.
    BootstrapForwardRateAgreement(const std::shared_ptr<BaseSpecification>& spec, const CurveMapping& curveMapping)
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
