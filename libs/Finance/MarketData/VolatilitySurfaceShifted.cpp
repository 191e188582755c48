#include "Finance/MarketData/VolatilitySurfaceShifted.h"

#include <cmath>

#include "Finance/MarketData/VolatilityShift.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

using VolatilityShift::requireBase;

VolatilitySurfaceShifted::VolatilitySurfaceShifted(const std::shared_ptr<const VolatilitySurface>& baseVol,
                                                   double shift)
    // Every argument goes through the check: their order of evaluation is open.
    : VolatilitySurface(requireBase(baseVol).getObjectId() + "_shifted", requireBase(baseVol).getRefDate(),
                        requireBase(baseVol).getForwardCurve(), requireBase(baseVol).getDayCounter()->getType(),
                        requireBase(baseVol).getVolParametrization(), requireBase(baseVol).getBackBone()),
      baseVol_(baseVol),
      shift_(shift) {
    ZUR_REQUIRE(!std::isnan(shift), "shift must be a number");
}

VolatilitySurfaceShifted::~VolatilitySurfaceShifted() = default;

std::string VolatilitySurfaceShifted::getClassName() const { return "VolatilitySurfaceShifted"; }

double VolatilitySurfaceShifted::calcImpliedVol(const ptime& calcDate, const ptime& expiry, double xStrike) const {
    return VolatilityShift::shiftedVol(baseVol_->calcImpliedVol(calcDate, expiry, xStrike), shift_);
}

void VolatilitySurfaceShifted::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const ptime& calcDate,
                                              const std::shared_ptr<const DayCounter>& dayCounter,
                                              const Numerics::Grid::Grid1D& timeGrid,
                                              const std::vector<double>& xStrikes,
                                              const std::vector<double>& logXStrikes) const {
    baseVol_->calcImpliedVar(M, calcDate, dayCounter, timeGrid, xStrikes, logXStrikes);
    for (std::size_t i = 0; i < timeGrid.size() && i < M.size1(); ++i)
        for (std::size_t j = 0; j < xStrikes.size() && j < M.size2(); ++j)
            M(i, j) = VolatilityShift::shiftedVar(M(i, j), shift_);
}

double VolatilitySurfaceShifted::calcImpliedVolImpl(double /*time*/, double /*xStrike*/) const {
    ZUR_THROW("VolatilitySurfaceShifted::calcImpliedVolImpl(time, xStrike) : Strange bug - should never be called!");
}

}  // namespace Finance
}  // namespace Zureduzad
