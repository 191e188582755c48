#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"

#include <algorithm>
#include <cmath>

#include "Finance/MarketData/VolatilityShift.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

const char* const kNoUnshifted = "unshifted vol must not be empty";

const VolatilitySurface& unshifted(const std::shared_ptr<const VolatilitySurface>& vol) {
    return VolatilityShift::requireSurface(vol, kNoUnshifted);
}

// The later of the two reference dates; the surface's init reports a missing curve.
ptime laterRefDate(const VolatilitySurface& vol, const std::shared_ptr<const ForwardCurve>& fwdCurve) {
    return fwdCurve ? std::max(vol.getRefDate(), fwdCurve->getRefDate()) : vol.getRefDate();
}

// ln x, floored at ln 1e-10 for x at or below 1e-10 and for NaN.
double flooredLog(double x) {
    static const double floor = std::log(1e-10);
    return x > 1e-10 ? std::log(x) : floor;
}

// Dividends that count as unchanged for the sticky-strike rescaling.
bool sameDividends(double divNew, double divOld) { return std::fabs(divNew - divOld) < 1e-10; }

// The x-strike under the old forward (fwdOld, divOld) for x under the new one.
double mappedXStrike(ForwardStickyType::Type sticky, double x, double fwdNew, double divNew, double fwdOld,
                     double divOld) {
    switch (sticky) {
        case ForwardStickyType::StickyFwdMoneyness:
            // The strike under the new forward, moved to the same moneyness K / F
            // under the old one.
            return ((x * (fwdNew - divNew) + divNew) * fwdOld / fwdNew - divOld) / (fwdOld - divOld);
        case ForwardStickyType::StickyXStrike:
            return x;
        case ForwardStickyType::StickyStrike:
            if (sameDividends(divNew, divOld)) return x * ((fwdNew - divNew) / (fwdOld - divOld));
            // The strike under the new forward, as an x-strike under the old one.
            return (x * (fwdNew - divNew) + (divNew - divOld)) * (1.0 / (fwdOld - divOld));
        default:
            ZUR_THROW("Error unsupported stickyness type. ");
    }
}

}  // namespace

// ---- the factory of the surface class: forward shifts never nest ----

std::shared_ptr<const VolatilitySurface> VolatilitySurface::createVolatilitySurfaceShiftedFwd(
    const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const ForwardCurve>& fwdCurve) {
    std::shared_ptr<const VolatilitySurface> base = vol;
    if (const auto* shifted = dynamic_cast<const VolatilitySurfaceShiftedFwd*>(vol.get()))
        base = shifted->getUnshiftedVol();
    return std::make_shared<const VolatilitySurfaceShiftedFwd>(base, fwdCurve);
}

VolatilitySurfaceShiftedFwd::VolatilitySurfaceShiftedFwd() = default;

VolatilitySurfaceShiftedFwd::VolatilitySurfaceShiftedFwd(const std::shared_ptr<const VolatilitySurface>& unshiftedVol,
                                                         const std::shared_ptr<const ForwardCurve>& fwdCurve)
    // Every argument goes through the check: their order of evaluation is open.
    : VolatilitySurface(unshifted(unshiftedVol).getObjectId(), laterRefDate(unshifted(unshiftedVol), fwdCurve),
                        fwdCurve, unshifted(unshiftedVol).getDayCounter()->getType(),
                        unshifted(unshiftedVol).getVolParametrization(), unshifted(unshiftedVol).getBackBone()),
      unshiftedVol_(unshiftedVol) {}

VolatilitySurfaceShiftedFwd::~VolatilitySurfaceShiftedFwd() = default;

std::string VolatilitySurfaceShiftedFwd::getClassName() const { return "VolatilitySurfaceShiftedFwd"; }

ptime VolatilitySurfaceShiftedFwd::getCalibrationDate() const { return unshiftedVol_->getRefDate(); }

void VolatilitySurfaceShiftedFwd::checkGrid(const Numerics::LinearAlgebra::Matrix& M, std::size_t rows,
                                            std::size_t columns) const {
    ZUR_REQUIRE(M.size1() == rows && M.size2() == columns,
                "unshifted surface " << unshiftedVol_->getObjectId() << " returned a " << M.size1() << " x "
                                     << M.size2() << " variance grid for " << rows << " x " << columns);
}

void VolatilitySurfaceShiftedFwd::checkLoaded() const {
    if (!unshiftedVol_) ZUR_THROW(kNoUnshifted);
}

void VolatilitySurfaceShiftedFwd::shiftedXStrikes(std::vector<double>& x, std::vector<double>& logx, double fwdNew,
                                                  double divNew, double fwdOld, double divOld) const {
    const ForwardStickyType::Type sticky = GlobalSettings::volStickyType.getType();
    if (sticky == ForwardStickyType::StickyXStrike) return;
    if (sticky == ForwardStickyType::StickyStrike && sameDividends(divNew, divOld)) {
        // A pure rescaling, exact in the logarithms as well.
        const double logR = std::log((fwdNew - divNew) / (fwdOld - divOld));
        for (double& xi : x) xi = mappedXStrike(sticky, xi, fwdNew, divNew, fwdOld, divOld);
        for (double& li : logx) li += logR;
        return;
    }
    for (double& xi : x) xi = mappedXStrike(sticky, xi, fwdNew, divNew, fwdOld, divOld);
    for (std::size_t i = 0; i < x.size() && i < logx.size(); ++i) logx[i] = flooredLog(x[i]);
}

double VolatilitySurfaceShiftedFwd::calcImpliedVol(const ptime& calcDate, const ptime& expiry, double xStrike) const {
    ZUR_REQUIRE(unshiftedVol_, kNoUnshifted);
    const ForwardStickyType::Type sticky = GlobalSettings::volStickyType.getType();
    if (sticky == ForwardStickyType::StickyXStrike) {
        // The x-strike stays: no forward is needed, but a calculation date
        // before the new curve still gets the curve's own error.
        if (calcDate < fwdCurve_->getRefDate()) fwdCurve_->value(calcDate, expiry);
        return unshiftedVol_->calcImpliedVol(calcDate, expiry, xStrike);
    }
    const ForwardCurve& oldFwd = *unshiftedVol_->getForwardCurve();
    const double fwdNew = fwdCurve_->value(calcDate, expiry);
    const double divNew = fwdCurve_->discountedFutureCashDivs(calcDate, expiry);
    const double fwdOld = oldFwd.value(calcDate, expiry);
    const double divOld = oldFwd.discountedFutureCashDivs(calcDate, expiry);
    return unshiftedVol_->calcImpliedVol(calcDate, expiry,
                                         mappedXStrike(sticky, xStrike, fwdNew, divNew, fwdOld, divOld));
}

void VolatilitySurfaceShiftedFwd::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const ptime& calcDate,
                                                 const std::shared_ptr<const DayCounter>& dayCounter,
                                                 const Numerics::Grid::Grid1D& timeGrid,
                                                 const std::vector<double>& xStrikes,
                                                 const std::vector<double>& logXStrikes) const {
    ZUR_REQUIRE(xStrikes.size() == logXStrikes.size(),
                "Error: size mismatch " << xStrikes.size() << " " << logXStrikes.size());
    ZUR_REQUIRE(unshiftedVol_, kNoUnshifted);
    ZUR_REQUIRE(dayCounter, "day counter must not be null");
    // The unshifted surface refuses another day counter too; refusing it here
    // spares the forward curves dates they may not be able to count.
    ZUR_ASSERT(dayCounter->getType() == dayCounter_->getType(), "inconsistent day counter!");
    const std::size_t nt = timeGrid.size(), nx = xStrikes.size();
    M.resize(nt, nx, false);
    if (nt == 0) return;
    if (GlobalSettings::volStickyType.getType() == ForwardStickyType::StickyXStrike) {
        // Every row keeps the x-strikes: one call of the unshifted surface for
        // the whole grid. A calculation date before the new curve still gets
        // the curve's own error.
        if (calcDate < fwdCurve_->getRefDate()) {
            std::vector<double> fwdNew;
            fwdCurve_->value(fwdNew, calcDate, dayCounter, timeGrid);
        }
        unshiftedVol_->calcImpliedVar(M, calcDate, dayCounter, timeGrid, xStrikes, logXStrikes);
        checkGrid(M, nt, nx);
        return;
    }
    const ForwardCurve& oldFwd = *unshiftedVol_->getForwardCurve();
    std::vector<double> fwdNew, divNew, fwdOld, divOld;
    fwdCurve_->value(fwdNew, calcDate, dayCounter, timeGrid);
    fwdCurve_->discountedFutureCashDivs(divNew, calcDate, dayCounter, timeGrid);
    oldFwd.value(fwdOld, calcDate, dayCounter, timeGrid);
    oldFwd.discountedFutureCashDivs(divOld, calcDate, dayCounter, timeGrid);
    std::vector<double> x, logx;
    Numerics::LinearAlgebra::Matrix row;
    for (std::size_t i = 0; i < nt; ++i) {
        x = xStrikes;
        logx = logXStrikes;
        shiftedXStrikes(x, logx, fwdNew[i], divNew[i], fwdOld[i], divOld[i]);
        unshiftedVol_->calcImpliedVar(row, calcDate, dayCounter, Numerics::Grid::Grid1D(1, timeGrid[i], timeGrid[i]), x,
                                      logx);
        checkGrid(row, 1, nx);
        for (std::size_t j = 0; j < nx; ++j) M(i, j) = row(0, j);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
