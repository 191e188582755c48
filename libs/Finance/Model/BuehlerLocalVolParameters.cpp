#include "Finance/Model/BuehlerLocalVolParameters.h"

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
    if (!fwd || !fwd->getDIV() || n == 0) return;
    const DividendTable& table = *fwd->getDIV();
    const std::vector<boost::posix_time::ptime>& exDates = table.getExDates();
    const std::vector<double>& cash = table.getCashDivs();
    const std::vector<double>& yield = table.getYieldDivs();
    const std::vector<double>& tax = table.getTaxFactors();
    const std::shared_ptr<const DayCounter>& dc = volSurface_->getDayCounter();
    const boost::posix_time::ptime& surfaceDate = volSurface_->getRefDate();
    const double last = timeGrid[n - 1];
    std::size_t hint = 0;
    for (std::size_t i = 0; i < exDates.size(); ++i) {
        const double t = dc->yf(surfaceDate, exDates[i]);
        if (!(t >= 0.0) || !(t < last)) continue;
        std::size_t k = timeGrid.getLeftIndex(t, hint);
        // Ex-dates out of order: search the whole grid again.
        if (k >= n) k = timeGrid.getLeftIndex(t, 0);
        // Before the first grid time, or strictly inside the first step: no
        // step of the grid can pay it.
        if (k >= n || (t != timeGrid[k] && k == 0)) continue;
        const std::size_t booking = t == timeGrid[k] ? k : k - 1;
        cashDivs[booking] += cash[i] * tax[i];
        propDivs[booking] += yield[i] * tax[i];
        hint = booking;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
