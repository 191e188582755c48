#include "Finance/Model/BuehlerLocalVolParameters.h"

#include <algorithm>
#include <utility>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerParameters.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BuehlerLocalVolParameters::BuehlerLocalVolParameters(const boost::posix_time::ptime& refDate,
                                                     const std::shared_ptr<const VolatilitySurface>& volSurface,
                                                     double qtoCorr, double fxVol)
    : volSurface_(volSurface) {
    ZUR_REQUIRE(volSurface_, "BuehlerLocalVolParameters: the volatility surface must be set");
    const std::shared_ptr<const ForwardCurve>& fwd = volSurface_->getForwardCurve();
    ZUR_REQUIRE(fwd, "BuehlerLocalVolParameters: the volatility surface " << volSurface_->getObjectId()
                                                                         << " has no forward curve");
    const std::shared_ptr<const DayCounter>& dc = volSurface_->getDayCounter();
    localVol_ = std::make_shared<const LocalVolParametersFromImpliedVol>(refDate, dc, volSurface_);
    BuehlerParameters::bindCurves(refDate, fwd, dc, qtoCorr, fxVol, aCurve_, divCurve_, quantoCurve_);
    spot_ = fwd->value(refDate, refDate);
}

void BuehlerLocalVolParameters::computeDividends(std::vector<double>& cashDivs, std::vector<double>& propDivs,
                                                 const Numerics::Grid::Grid1D& timeGrid) const {
    if (!volSurface_) ZUR_THROW("Error: a volatility surface must be given to compute cash and proportional dividends");
    const std::shared_ptr<const ForwardCurve>& fwd = volSurface_->getForwardCurve();
    const std::size_t n = timeGrid.size();
    cashDivs.assign(n, 0.0);
    propDivs.assign(n, 0.0);
    // A forward curve without a dividend table pays nothing.
    if (!fwd || !fwd->getDIV() || n < 2) return;
    const DividendTable& table = *fwd->getDIV();
    const std::vector<boost::posix_time::ptime>& exDates = table.getExDates();
    const std::vector<double>& cash = table.getCashDivs();
    const std::vector<double>& yield = table.getYieldDivs();
    const std::vector<double>& tax = table.getTaxFactors();
    const std::shared_ptr<const DayCounter>& dc = volSurface_->getDayCounter();
    const boost::posix_time::ptime& surfaceDate = volSurface_->getRefDate();
    // The dividends each step pays, in the order they go ex (a row's
    // proportional part before its cash part, as the forward curve takes
    // them).
    std::vector<std::pair<double, std::size_t> > paid;
    for (std::size_t i = 0; i < exDates.size(); ++i) {
        const double t = dc->yf(surfaceDate, exDates[i]);
        if (t > timeGrid[0] && t <= timeGrid[n - 1]) paid.emplace_back(t, i);
    }
    std::stable_sort(paid.begin(), paid.end(),
                     [](const std::pair<double, std::size_t>& a, const std::pair<double, std::size_t>& b) {
                         return a.first < b.first;
                     });
    // Per step, what is left of the spot S it starts from: alpha S + beta.
    std::vector<double> alpha(n, 1.0), beta(n, 0.0);
    for (const auto& dividend : paid) {
        const std::size_t i = dividend.second;
        const std::size_t e = stepPaying(timeGrid, dividend.first);
        const double kept = 1.0 - yield[i] * tax[i];
        alpha[e] *= kept;
        beta[e] = beta[e] * kept - cash[i] * tax[i];
    }
    for (std::size_t e = 0; e + 1 < n; ++e) {
        propDivs[e] = 1.0 - alpha[e];
        cashDivs[e] = -beta[e];
    }
}

std::size_t BuehlerLocalVolParameters::stepPaying(const Numerics::Grid::Grid1D& timeGrid, double t) {
    const std::vector<double>& x = timeGrid.getGridPoints();
    // The first grid time at or after t ends the step.
    const std::size_t end = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), t) - x.begin());
    ZUR_REQUIRE(end > 0 && end < x.size(), "BuehlerLocalVolParameters: the dividend time "
                                               << t << " lies in no step of the grid from " << x.front() << " to "
                                               << x.back());
    return end - 1;
}

}  // namespace Finance
}  // namespace Zureduzad
