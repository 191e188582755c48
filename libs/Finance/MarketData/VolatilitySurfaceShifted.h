// A base surface shifted in parallel: every implied volatility of the base
// plus one constant. The bumped surface of vega and volga scenarios; transient,
// never persisted.
#pragma once

#include <memory>
#include <vector>

#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurfaceShifted : public VolatilitySurface {
public:
    // The surface part shares the base's forward curve, parametrization and
    // backbone under the id "<base id>_shifted"; the shift must be a number.
    VolatilitySurfaceShifted(const std::shared_ptr<const VolatilitySurface>& baseVol, double shift);
    ~VolatilitySurfaceShifted() override;

    std::string getClassName() const override;

    // The base's volatility (through its own rule) plus the shift. A shift that
    // would make the volatility negative is refused.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          double xStrike) const override;
    // The base's variances v turned into (sqrt(v) + shift)^2 in place, under
    // the same refusal.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const boost::posix_time::ptime& calcDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;
    // Volatilities come from the base surface only; this always raises.
    virtual double calcImpliedVolImpl(double time, double xStrike) const;

    const std::shared_ptr<const VolatilitySurface>& getBaseVol() const { return baseVol_; }
    double getShift() const { return shift_; }

private:
    std::shared_ptr<const VolatilitySurface> baseVol_;
    double shift_;
};

}  // namespace Finance
}  // namespace Zureduzad
