// A base surface plus a volatility shift localised around one node of a grid
// of strike buckets (x-strike) and maturity buckets (years): the shift size
// times the weight that a bucket kernel gives the selected bucket at the
// point. Repricing with each bucket selected in turn spreads one parallel
// shift over the buckets. The kernel and the selected bucket are set after
// construction; the surface is never persisted.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Finance/MarketData/BaseBucket.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurfaceBucketShifted : public VolatilitySurface {
public:
    // The surface part shares the base's forward curve, parametrization and
    // backbone under the id "<base id>_shifted". The buckets are checked when
    // a kernel is built over them; the shift size must be a number.
    VolatilitySurfaceBucketShifted(const std::shared_ptr<const VolatilitySurface>& vol,
                                   const std::vector<double>& strikeBuckets, const std::vector<double>& maturityBuckets,
                                   double shiftSize);
    ~VolatilitySurfaceBucketShifted() override;

    std::string getClassName() const override;

    // Gaussian RBF kernel with the two scales; the selection restarts at (0, 0).
    // On an error the previous kernel stays.
    void setRBF(double xScale, double tScale);
    // Exponential local-support kernel with the two scales; likewise.
    void setSimpleExponentialLocalSupport(double xScale, double tScale);
    // Selects strike bucket i and maturity bucket j of the current kernel.
    void setBucket(std::size_t i, std::size_t j);

    // The base's volatility plus shiftSize times the weight at the x-strike and
    // the time from the reference date to expiry. A result below 0 is refused.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          double xStrike) const override;
    // The base's variances v turned into (sqrt(v) + e)^2 with e the weighted
    // shift at each grid time (from calcDate) and x-strike.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const boost::posix_time::ptime& calcDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;
    // Volatilities come from the base surface only; this always raises.
    virtual double calcImpliedVolImpl(double time, double xStrike) const;

    const std::shared_ptr<const VolatilitySurface>& getBaseVol() const { return baseVol_; }
    const std::vector<double>& getStrikeBuckets() const { return strikeBuckets_; }
    const std::vector<double>& getMaturityBuckets() const { return maturityBuckets_; }
    double getShiftSize() const { return shiftSize_; }
    // Null until a kernel is chosen.
    std::shared_ptr<const BaseBucket> getBucket() const { return bucket_; }

private:
    const BaseBucket& kernel() const;

    std::shared_ptr<const VolatilitySurface> baseVol_;
    std::vector<double> strikeBuckets_;
    std::vector<double> maturityBuckets_;
    double shiftSize_;
    std::shared_ptr<BaseBucket> bucket_;
};

}  // namespace Finance
}  // namespace Zureduzad
