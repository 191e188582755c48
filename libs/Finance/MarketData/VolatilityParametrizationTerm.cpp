#include "Finance/MarketData/VolatilityParametrizationTerm.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::Grid::Grid1D;
namespace Interpolation = Numerics::Interpolation;
namespace Extrapolation = Numerics::Extrapolation;

VolatilityParametrizationTerm::VolatilityParametrizationTerm() = default;

VolatilityParametrizationTerm::VolatilityParametrizationTerm(const std::vector<double>& expiryTimes,
                                                             const std::vector<double>& atmfVols)
    : expiryTimes_(expiryTimes), atmfVols_(atmfVols) {
    initTerm();
}

VolatilityParametrizationTerm::~VolatilityParametrizationTerm() = default;

std::string VolatilityParametrizationTerm::getClassName() const { return "VolatilityParametrizationTerm"; }

void VolatilityParametrizationTerm::init() { initTerm(); }

void VolatilityParametrizationTerm::initTerm() {
    ZUR_ASSERT(expiryTimes_.size() == atmfVols_.size(), "number of expiries must equal number of atmf variances!");
    ZUR_REQUIRE(!expiryTimes_.empty(), "Error: at least one expiry is required!");
    // Only the square enters the total variance: a negative volatility would
    // come back with its sign dropped. NaN is caught with the total variance.
    for (std::size_t i = 0; i < atmfVols_.size(); ++i)
        if (atmfVols_[i] < 0.0)
            ZUR_THROW("Error: ATMF volatility " << atmfVols_[i] << " at time " << expiryTimes_[i]
                                                << " must not be negative");

    std::vector<double> times(expiryTimes_);
    std::vector<double> variances(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) variances[i] = times[i] * atmfVols_[i] * atmfVols_[i];
    // The total variance starts at 0; an expiry at exactly 0 is that point.
    if (!(times.front() == 0.0)) {
        times.insert(times.begin(), 0.0);
        variances.insert(variances.begin(), 0.0);
    }
    const Grid1D grid(times);
    // A total variance that falls in time is calendar arbitrage, and along the
    // last segment it turns negative (NaN volatilities). A level one that
    // rounding has moved by a few ulps passes. NaN fails.
    for (std::size_t i = 1; i < variances.size(); ++i) {
        if (!(variances[i] >= variances[i - 1] * (1.0 - 1e-12)))
            ZUR_THROW("Error: ATMF total variance must not decrease in time: " << variances[i - 1] << " at time "
                                                                                << times[i - 1] << ", " << variances[i]
                                                                                << " at time " << times[i]);
    }
    atmfTotalVarianceInterpolation_ = Interpolation::Interpolation1D_Factory::create(
        Interpolation::LINEAR, grid, variances, Extrapolation::LINEAR);
}

void VolatilityParametrizationTerm::set(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols) {
    ZUR_REQUIRE(expiryTimes.size() == atmfVols.size(),
                "The size of new atm forward vols must equal csize of expiries.");
    // Copies first: the arguments may be this object's own vectors. The old
    // state comes back when any check of init fails.
    std::vector<double> times(expiryTimes), vols(atmfVols);
    auto oldInterpolation = atmfTotalVarianceInterpolation_;
    expiryTimes_.swap(times);
    atmfVols_.swap(vols);
    try {
        init();
    } catch (...) {
        expiryTimes_.swap(times);
        atmfVols_.swap(vols);
        atmfTotalVarianceInterpolation_ = std::move(oldInterpolation);
        throw;
    }
}

double VolatilityParametrizationTerm::atmfTotalVariance(double t) const {
    ZUR_REQUIRE(atmfTotalVarianceInterpolation_, "Error: " << getClassName() << " is not initialised!");
    return atmfTotalVarianceInterpolation_->compute(t);
}

double VolatilityParametrizationTerm::calcImpliedVol(double ttm, double xStrike) const {
    if (isRefusedXStrike(xStrike)) ZUR_THROW("Error: xStrike must be positive, xStrike is " << xStrike);
    const double t = flooredTime(ttm);
    return std::sqrt(atmfTotalVariance(t) / t);
}

void VolatilityParametrizationTerm::checkVarInputs(const Grid1D& timeGrid, const std::vector<double>& xStrikes,
                                                   const std::vector<double>& logXStrikes, const char* file,
                                                   unsigned long line) {
    std::ostringstream message;
    if (xStrikes.size() != logXStrikes.size())
        message << "xStrikes.size() != logXStrikes.size() " << xStrikes.size() << "  " << logXStrikes.size();
    else if (timeGrid.empty())
        message << "Error: the time grid must not be empty!";
    else if (timeGrid[0] < 0.0)
        message << "Expiry is in the past!";
    else
        return;
    raiseError("Exception ", message.str(), file, line);
}

void VolatilityParametrizationTerm::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Grid1D& timeGrid,
                                                   const std::vector<double>& xStrikes,
                                                   const std::vector<double>& logXStrikes) const {
    checkVarInputs(timeGrid, xStrikes, logXStrikes, sourceBaseName(__FILE__), __LINE__);
    const std::size_t nt = timeGrid.size(), nx = logXStrikes.size();
    M.resize(nt, nx, false);
    for (std::size_t i = 0; i < nt; ++i) {
        const double t = flooredTime(timeGrid[i]);
        const double v = atmfTotalVariance(t) / t;
        for (std::size_t j = 0; j < nx; ++j) M(i, j) = v;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
