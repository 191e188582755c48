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

void VolatilityParametrizationFlat::init() { requirePositive(vol_, ""); }

void VolatilityParametrizationFlat::requirePositive(double vol, const std::string& owner) {
    // Written so that NaN fails as well; a volatility whose square is no
    // normal number (subnormal, 0 or infinite) is no usable variance.
    ZUR_ASSERT(vol > 0.0 && std::isnormal(vol * vol),
               "volatility must be positive! The VolatilityParametrizationFlat"
                   << (owner.empty() ? "" : " of " + owner) << " is given the volatility " << vol
                   << "; give a volatility above 0 as a decimal (0.2 for 20 %)");
}

}  // namespace Finance
}  // namespace Zureduzad
