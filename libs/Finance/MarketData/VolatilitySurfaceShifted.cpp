#include "Finance/MarketData/VolatilitySurfaceShifted.h"

#include <cmath>

#include "Finance/MarketData/VolatilityShift.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

const VolatilitySurface& base(const std::shared_ptr<const VolatilitySurface>& vol) {
    return VolatilityShift::requireSurface(vol, "base vol must not be empty");
}

}  // namespace

VolatilitySurfaceShifted::VolatilitySurfaceShifted(const std::shared_ptr<const VolatilitySurface>& baseVol,
                                                   double shift)
    // Every argument goes through the check: their order of evaluation is open.
    : VolatilitySurface(base(baseVol).getObjectId() + "_shifted", base(baseVol).getRefDate(),
                        base(baseVol).getForwardCurve(), base(baseVol).getDayCounter()->getType(),
                        base(baseVol).getVolParametrization(), base(baseVol).getBackBone()),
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
