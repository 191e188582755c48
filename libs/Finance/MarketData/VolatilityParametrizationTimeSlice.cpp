#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"

#include <cmath>
#include <utility>

#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

VolatilityParametrizationTimeSlice::VolatilityParametrizationTimeSlice() = default;

VolatilityParametrizationTimeSlice::VolatilityParametrizationTimeSlice(const std::vector<double>& expiryTimes,
                                                                       const std::vector<SlicePtr>& slices)
    : parametrization_(slices), expiryTimes_(expiryTimes) {
    init();
}

VolatilityParametrizationTimeSlice::VolatilityParametrizationTimeSlice(std::vector<double> expiryTimes,
                                                                       std::vector<std::vector<double>> strikes,
                                                                       std::vector<std::vector<double>> volas,
                                                                       std::string splineType)
    : expiryTimes_(std::move(expiryTimes)) {
    if (volas.size() != expiryTimes_.size() || strikes.size() != volas.size())
        ZUR_THROW("Error: wrong array dimensions");
    for (std::size_t i = 0; i < volas.size(); ++i)
        if (strikes[i].size() != volas[i].size()) ZUR_THROW("Error: wrong array dimensions");
    parametrization_.reserve(volas.size());
    for (std::size_t i = 0; i < volas.size(); ++i)
        parametrization_.push_back(std::make_shared<VolSliceParametrizationSpline>(strikes[i], volas[i], splineType));
    init();
}

VolatilityParametrizationTimeSlice::~VolatilityParametrizationTimeSlice() = default;

std::string VolatilityParametrizationTimeSlice::getClassName() const { return "VolatilityParametrizationTimeSlice"; }

void VolatilityParametrizationTimeSlice::init() {
    ZUR_ASSERT(!parametrization_.empty(), "no slice parametrizations given!");
    ZUR_ASSERT(expiryTimes_.size() == parametrization_.size(),
               "number of expiryTimes does not match number of slice parametrizations!");
    for (std::size_t i = 0; i < parametrization_.size(); ++i)
        ZUR_REQUIRE(parametrization_[i], "Error: slice parametrization " << i << " is empty!");
    // The look-ups rely on ascending times; a time below 0 would put 0 inside
    // the expiry range, where the interpolation divides by the time.
    ZUR_REQUIRE(expiryTimes_.front() >= 0.0 && std::isfinite(expiryTimes_.back()),
                "Error: expiryTimes must be finite and not negative, they run from " << expiryTimes_.front() << " to "
                                                                                     << expiryTimes_.back());
    for (std::size_t i = 1; i < expiryTimes_.size(); ++i)
        ZUR_REQUIRE(expiryTimes_[i - 1] < expiryTimes_[i], "Error: expiryTimes must be strictly ascending: "
                                                               << expiryTimes_[i - 1] << " >= " << expiryTimes_[i]
                                                               << " at position " << i);
}

void VolatilityParametrizationTimeSlice::requireSlices() const {
    ZUR_REQUIRE(!parametrization_.empty(), "Error: " << getClassName() << " is not initialised!");
}

double VolatilityParametrizationTimeSlice::calcImpliedVol(double ttm, double xStrike) const {
    if (xStrike <= 1e-10) ZUR_THROW("Error: xStrike must be positive, xStrike is " << xStrike);
    requireSlices();
    const std::size_t n = expiryTimes_.size();
    if (ttm <= expiryTimes_.front()) return parametrization_.front()->calcVol(xStrike);
    if (ttm >= expiryTimes_.back()) return parametrization_.back()->calcVol(xStrike);
    std::size_t j = 1;
    while (j < n && !(expiryTimes_[j] >= ttm)) ++j;
    if (j == n) return parametrization_.back()->calcVol(xStrike);  // a time that is not a number
    const std::size_t i = j - 1;
    const double ti = expiryTimes_[i], tj = expiryTimes_[j];
    const double volI = parametrization_[i]->calcVol(xStrike);
    const double volJ = parametrization_[j]->calcVol(xStrike);
    const double wi = volI * volI * ti;
    const double wj = volJ * volJ * tj;
    const double w = wi + (wj - wi) / (tj - ti) * (ttm - ti);
    return std::sqrt(w / ttm);
}

void VolatilityParametrizationTimeSlice::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M,
                                                        const Numerics::Grid::Grid1D& timeGrid,
                                                        const std::vector<double>& xStrikes,
                                                        const std::vector<double>& /*logXStrikes*/) const {
    requireSlices();
    ZUR_REQUIRE(!timeGrid.empty(), "Error: the time grid must not be empty!");
    if (timeGrid[0] < 0.0) ZUR_THROW("Expiry is in the past!");
    const std::size_t nt = timeGrid.size(), nx = xStrikes.size(), n = expiryTimes_.size();
    M.resize(nt, nx, false);
    const double tFirst = expiryTimes_.front(), tLast = expiryTimes_.back();
    // Each slice's variances at the x-strikes, computed the first time a row needs them.
    std::vector<std::vector<double>> sliceVars(n);
    std::vector<bool> done(n, false);
    const auto varsOf = [&](std::size_t k) -> const std::vector<double>& {
        if (!done[k]) {
            parametrization_[k]->calcVar(sliceVars[k], xStrikes);
            done[k] = true;
        }
        return sliceVars[k];
    };
    for (std::size_t r = 0; r < nt; ++r) {
        const double t = timeGrid[r];
        if (t <= tFirst || t >= tLast) {
            const std::vector<double>& vars = varsOf(t <= tFirst ? 0 : n - 1);
            for (std::size_t c = 0; c < nx; ++c) M(r, c) = vars[c];
            continue;
        }
        std::size_t j = 1;
        while (j < n && !(expiryTimes_[j] > t)) ++j;
        ZUR_REQUIRE(j < n, "Error: time " << t << " of the time grid is not a number");
        const std::size_t i = j - 1;
        const double ti = expiryTimes_[i], tj = expiryTimes_[j];
        const double lambda = (t - ti) / (tj - ti);
        const double wLower = (1.0 - lambda) * ti, wUpper = lambda * tj, invT = 1.0 / t;
        const std::vector<double>& lower = varsOf(i);
        const std::vector<double>& upper = varsOf(j);
        for (std::size_t c = 0; c < nx; ++c) M(r, c) = (wLower * lower[c] + wUpper * upper[c]) * invT;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
