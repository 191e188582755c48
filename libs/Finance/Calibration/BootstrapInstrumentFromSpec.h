// A bootstrap instrument described by a product specification; it fixes the
// curve node at the specification's expiry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/BootstrapInstrument.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class BootstrapInstrumentFromSpec : public BootstrapInstrument {
public:
    BootstrapInstrumentFromSpec() = default;
    BootstrapInstrumentFromSpec(const std::shared_ptr<BaseSpecification>& spec, const CurveMapping& curveMapping)
        : BootstrapInstrument(curveMapping), spec_(spec) {}

    // The specification's expiry; raises for an instrument without a specification.
    boost::posix_time::ptime getEndDate() const override;

    const std::shared_ptr<BaseSpecification>& getSpecification() const { return spec_; }

    // What the swap quote functions are given in bootstrapping: a default
    // swap pricing parameter and no past fixings (shared, made once).
    static const std::shared_ptr<const InterestRateSwapPricingParameter>& defaultSwapParameter();
    static const std::shared_ptr<const FixingMap>& noFixings();

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BootstrapInstrument", cereal::base_class<BootstrapInstrument>(this)), CEREAL_NVP(spec_));
    }

protected:
    // The specification as a T; raises when there is none or it is of another class.
    template <class T>
    std::shared_ptr<const T> specAs(const char* what) const {
        requireSpecification();
        auto typed = std::dynamic_pointer_cast<const T>(spec_);
        if (!typed) wrongSpecification(what);
        return typed;
    }
    void requireSpecification() const;
    [[noreturn]] void wrongSpecification(const char* what) const;

    std::shared_ptr<BaseSpecification> spec_;
};

}  // namespace Finance
}  // namespace Zureduzad
