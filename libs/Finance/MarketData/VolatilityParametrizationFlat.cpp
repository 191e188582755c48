#include "Finance/MarketData/VolatilityParametrizationFlat.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

VolatilityParametrizationFlat::VolatilityParametrizationFlat() = default;

VolatilityParametrizationFlat::VolatilityParametrizationFlat(double vol) : vol_(vol) { init(); }

VolatilityParametrizationFlat::~VolatilityParametrizationFlat() = default;

std::string VolatilityParametrizationFlat::getClassName() const { return "VolatilityParametrizationFlat"; }

double VolatilityParametrizationFlat::calcImpliedVol(double /*ttm*/, double /*xStrike*/) const { return vol_; }

void VolatilityParametrizationFlat::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M,
                                                   const Numerics::Grid::Grid1D& timeGrid,
                                                   const std::vector<double>& xStrikes,
                                                   const std::vector<double>& /*logXStrikes*/) const {
    M.resize(timeGrid.size(), xStrikes.size(), false);
    const double var = vol_ * vol_;
    std::fill(M.data().begin(), M.data().end(), var);
}

void VolatilityParametrizationFlat::init() {
    // Written so that NaN fails as well; a volatility whose square is no
    // normal number (subnormal, 0 or infinite) is no usable variance.
    ZUR_ASSERT(vol_ > 0.0 && std::isnormal(vol_ * vol_), "volatility must be positive!");
}

}  // namespace Finance
}  // namespace Zureduzad
