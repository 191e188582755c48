// A swaption cube read at the forwards of another swap curve: the base cube's
// volatility function, volatility type and day counter with a replacement
// curve, so that the date-based queries take their forward from that curve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"
#include "Finance/MarketData/SwapCurve.h"

namespace Zureduzad {
namespace Finance {

class SwaptionVolatilityCubeShiftedCurve : public AbstractSwaptionVolatilityCube {
public:
    // Archive constructor: empty id, no members.
    SwaptionVolatilityCubeShiftedCurve();
    // The base's id and start of validity, valid to the maximal date-time, a
    // fresh UID; neither the base nor the curve may be empty.
    SwaptionVolatilityCubeShiftedCurve(const std::shared_ptr<const AbstractSwaptionVolatilityCube>& baseVolaCube,
                                       const std::shared_ptr<const SwapCurve>& swapCurve);
    ~SwaptionVolatilityCubeShiftedCurve() override;

    std::string getClassName() const override;  // "SwaptionVolatilityCubeShiftedCurve"

    // The base's type and day counter, the replacement curve.
    VolatilityType getVolatilityType() const override;
    const std::shared_ptr<const DayCounter>& getDayCounter() const override;
    const std::shared_ptr<const SwapCurve>& getSwapCurve() const override { return swapCurve_; }
    const std::shared_ptr<const AbstractSwaptionVolatilityCube>& getBaseVolaCube() const { return baseVolaCube_; }

    using AbstractSwaptionVolatilityCube::calcImpliedVol;
    // The base's volatility at the same four numbers.
    double calcImpliedVol(double ttm, double tenor, double strike, double forward) const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("AbstractSwaptionVolatilityCube", cereal::base_class<AbstractSwaptionVolatilityCube>(this)),
           CEREAL_NVP(baseVolaCube_), CEREAL_NVP(swapCurve_));
        if (Archive::is_loading::value) checkMembers();
    }

private:
    const AbstractSwaptionVolatilityCube& base() const;
    void checkMembers() const;

    std::shared_ptr<const AbstractSwaptionVolatilityCube> baseVolaCube_;
    std::shared_ptr<const SwapCurve> swapCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::SwaptionVolatilityCubeShiftedCurve, 0)
