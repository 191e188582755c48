// Implied volatility as a function of the time to maturity in years and the
// x-strike (the strike relative to the dividend-adjusted forward, 1 at the
// money). Knows nothing of dates, forward curves or day counters: the
// volatility surfaces turn dates into times before they ask.
#pragma once

#include <cstdint>
#include <vector>

#include <cereal/cereal.hpp>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class VolatilityParametrization : public Utilities::Clonable {
public:
    ~VolatilityParametrization() override;

    // Annualised implied volatility at (ttm, xStrike).
    virtual double calcImpliedVol(double ttm, double xStrike) const = 0;

    // M is replaced by a timeGrid.size() x xStrikes.size() matrix with
    // M(i, j) = calcImpliedVol(timeGrid[i], xStrikes[j])^2, a variance per year
    // (not a total variance). logXStrikes holds ln(xStrikes[j]) for smiles that
    // depend on the logarithm; implementations may require equal lengths.
    virtual void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Numerics::Grid::Grid1D& timeGrid,
                                const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const = 0;

    // Checks the parameters and rebuilds what is derived from them. Every
    // constructor with parameters and every archive read ends with it.
    virtual void init() = 0;

    // The base node carries nothing but its class version.
    template <class Archive>
    void serialize(Archive& /*ar*/, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityParametrization, 0)
