#include "Finance/MarketData/VolatilitySurfaceBucketShifted.h"

#include <cmath>

#include "Finance/MarketData/RBFBucket.h"
#include "Finance/MarketData/SimpleExponentialLocalSupportBucket.h"
#include "Finance/MarketData/VolatilityShift.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

using VolatilityShift::requireBase;

VolatilitySurfaceBucketShifted::VolatilitySurfaceBucketShifted(const std::shared_ptr<const VolatilitySurface>& vol,
                                                               const std::vector<double>& strikeBuckets,
                                                               const std::vector<double>& maturityBuckets,
                                                               double shiftSize)
    // Every argument goes through the check: their order of evaluation is open.
    : VolatilitySurface(requireBase(vol).getObjectId() + "_shifted", requireBase(vol).getRefDate(),
                        requireBase(vol).getForwardCurve(), requireBase(vol).getDayCounter()->getType(),
                        requireBase(vol).getVolParametrization(), requireBase(vol).getBackBone()),
      baseVol_(vol),
      strikeBuckets_(strikeBuckets),
      maturityBuckets_(maturityBuckets),
      shiftSize_(shiftSize) {
    ZUR_REQUIRE(!std::isnan(shiftSize), "shiftSize must be a number");
}

VolatilitySurfaceBucketShifted::~VolatilitySurfaceBucketShifted() = default;

std::string VolatilitySurfaceBucketShifted::getClassName() const { return "VolatilitySurfaceBucketShifted"; }

void VolatilitySurfaceBucketShifted::setRBF(double xScale, double tScale) {
    bucket_ = std::make_shared<RBFBucket>(strikeBuckets_, maturityBuckets_, shiftSize_, xScale, tScale);
}

void VolatilitySurfaceBucketShifted::setSimpleExponentialLocalSupport(double xScale, double tScale) {
    bucket_ = std::make_shared<SimpleExponentialLocalSupportBucket>(strikeBuckets_, maturityBuckets_, shiftSize_,
                                                                    xScale, tScale);
}

const BaseBucket& VolatilitySurfaceBucketShifted::kernel() const {
    if (!bucket_) ZUR_THROW("Please specify a bucket first.");
    return *bucket_;
}

void VolatilitySurfaceBucketShifted::setBucket(std::size_t i, std::size_t j) {
    kernel();
    bucket_->set(i, j);
}

double VolatilitySurfaceBucketShifted::calcImpliedVol(const ptime& calcDate, const ptime& expiry,
                                                      double xStrike) const {
    const BaseBucket& k = kernel();
    const double vol = baseVol_->calcImpliedVol(calcDate, expiry, xStrike);
    // The kernel's time runs from the reference date, whatever the calculation date.
    const double t = dayCounter_->yf(validFrom_, expiry);
    return VolatilityShift::shiftedVol(vol, k.getShiftSize() * k.eval_(xStrike, t));
}

void VolatilitySurfaceBucketShifted::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const ptime& calcDate,
                                                    const std::shared_ptr<const DayCounter>& dayCounter,
                                                    const Numerics::Grid::Grid1D& timeGrid,
                                                    const std::vector<double>& xStrikes,
                                                    const std::vector<double>& logXStrikes) const {
    ZUR_LOG(DEBUG) << "Start computing implied var grid.";
    const BaseBucket& k = kernel();
    baseVol_->calcImpliedVar(M, calcDate, dayCounter, timeGrid, xStrikes, logXStrikes);
    for (std::size_t i = 0; i < timeGrid.size() && i < M.size1(); ++i)
        for (std::size_t j = 0; j < xStrikes.size() && j < M.size2(); ++j)
            M(i, j) = VolatilityShift::shiftedVar(M(i, j), k.getShiftSize() * k.eval_(xStrikes[j], timeGrid[i]));
}

double VolatilitySurfaceBucketShifted::calcImpliedVolImpl(double /*time*/, double /*xStrike*/) const {
    ZUR_THROW(
        "VolatilitySurfaceBucketShifted::calcImpliedVolImpl(time, xStrike) : Strange bug - should never be called!");
}

}  // namespace Finance
}  // namespace Zureduzad
