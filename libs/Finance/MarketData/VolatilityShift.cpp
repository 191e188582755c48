#include "Finance/MarketData/VolatilityShift.h"

#include <cmath>

#include "Finance/MarketData/VolatilitySurface.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace VolatilityShift {

const VolatilitySurface& requireSurface(const std::shared_ptr<const VolatilitySurface>& vol, const char* emptyMessage) {
    if (!vol) ZUR_THROW(emptyMessage);
    ZUR_REQUIRE(vol->getDayCounter() && vol->getVolParametrization(),
                "volatility surface " << vol->getObjectId() << " is empty: it was never initialised");
    return *vol;
}

const VolatilitySurface& requireBase(const std::shared_ptr<const VolatilitySurface>& vol) {
    return requireSurface(vol, "base vol must not be empty");
}

double shiftedVol(double vol, double shift) {
    const double shifted = vol + shift;
    ZUR_REQUIRE(shifted >= 0.0, "Shifted volatility " << shifted << " must not be negative: volatility " << vol
                                                      << " plus shift " << shift);
    return shifted;
}

double shiftedVar(double var, double shift) {
    ZUR_REQUIRE(var >= 0.0, "Variance " << var << " of the base surface is negative: it has no volatility to shift");
    const double shifted = std::sqrt(var) + shift;
    ZUR_REQUIRE(shifted >= 0.0, "Shifted volatility " << shifted << " must not be negative: volatility "
                                                      << std::sqrt(var) << " plus shift " << shift);
    return shifted * shifted;
}

}  // namespace VolatilityShift
}  // namespace Finance
}  // namespace Zureduzad
