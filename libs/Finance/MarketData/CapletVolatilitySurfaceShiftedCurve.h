// A caplet surface read at the forwards of another Libor curve: the base surface's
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

#include "Finance/MarketData/AbstractCapletVolatilitySurface.h"
#include "Finance/MarketData/LiborCurve.h"

namespace Zureduzad {
namespace Finance {

class CapletVolatilitySurfaceShiftedCurve : public AbstractCapletVolatilitySurface {
public:
    // Archive constructor: empty id, no members.
    CapletVolatilitySurfaceShiftedCurve();
    // The base's id and start of validity, valid to the maximal date-time, a
    // fresh UID; neither the base nor the curve may be empty.
    CapletVolatilitySurfaceShiftedCurve(const std::shared_ptr<const AbstractCapletVolatilitySurface>& baseVolaSurface,
                                        const std::shared_ptr<const LiborCurve>& liborCurve);
    ~CapletVolatilitySurfaceShiftedCurve() override;

    std::string getClassName() const override;  // "CapletVolatilitySurfaceShiftedCurve"

    // The base's type and day counter, the replacement curve.
    VolatilityType getVolatilityType() const override;
    const std::shared_ptr<const DayCounter>& getDayCounter() const override;
    const std::shared_ptr<const LiborCurve>& getLiborCurve() const override { return liborCurve_; }
    const std::shared_ptr<const AbstractCapletVolatilitySurface>& getBaseVolaSurface() const {
        return baseVolaSurface_;
    }

    using AbstractCapletVolatilitySurface::calcImpliedVol;
    // The base's volatility at the same three numbers.
    double calcImpliedVol(double ttm, double strike, double forward) const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("AbstractCapletVolatilitySurface",
                            cereal::base_class<AbstractCapletVolatilitySurface>(this)),
           CEREAL_NVP(baseVolaSurface_), CEREAL_NVP(liborCurve_));
        if (Archive::is_loading::value) checkMembers();
    }

private:
    const AbstractCapletVolatilitySurface& base() const;
    void checkMembers() const;

    std::shared_ptr<const AbstractCapletVolatilitySurface> baseVolaSurface_;
    std::shared_ptr<const LiborCurve> liborCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CapletVolatilitySurfaceShiftedCurve, 0)
