// Sensitivities of LocalVolPdePricer by bump and reprice on the grids of the
// base solve: delta and gamma, vega and volga, vanna, rho and theta.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

#define LVPDE_HEAD "LocalVolPdePricer::price: " << id

double LocalVolPdePricer::laterPrice(const Reprice& reprice, const ptime& valDate, const ptime& later, double S,
                                     const std::shared_ptr<const VolatilitySurface>& vol,
                                     const std::shared_ptr<const DiscountCurve>& dsc) {
    const auto& fwd = vol->getForwardCurve();
    const double Sd = fwd->value(later, later);
    // Past an ex-date, the later date's solve runs on the base grid, where
    // the base solve's values after the jump stand: the base grid has a node
    // at the forward on the ex-date (the later spot when the later date is
    // that ex-date), and the strike, the barriers and, from the ex-date on,
    // the x-strikes of the local volatility stand where they stand for the
    // later solve. The two solves then differ only by the first days, the
    // day's own change. On a grid moved with the spot (as between ex-dates)
    // the strike and the nodes around it stood elsewhere relative to a
    // non-uniform grid, and theta was 4 % (a year) to 30 % (five years)
    // off on the day before a proportional dividend.
    bool pastExDate = false;
    if (const auto& div = fwd->getDIV())
        for (const ptime& ex : div->getExDates())
            if (valDate < ex && ex <= later) pastExDate = true;
    Grid1D laterGrid;
    if (!pastExDate) return reprice.solveMoved(later, S, Sd, laterGrid, vol, dsc);
    return reprice.priceAt(Sd, reprice.solve(later, Sd, laterGrid, vol, dsc));
}

void LocalVolPdePricer::computeDeltaGamma(PricingResults& results, const Bumps& bumps, double& hRel, double& pUp,
                                          double& pDown) {
    const Reprice& reprice = bumps.reprice;
    const std::string& id = reprice.id;
    const std::string& udl = reprice.spec.getUdlIds().begin()->first;
    const Grid1D& spotGrid = reprice.spotGrid;
    const double S = bumps.S, p = bumps.p;
    hRel = reprice.param.spotShift;
    if (spotGrid.size() >= 2 && reprice.spec.getExpiry() - bumps.valDate < shortDuration()) {
        const double w = (spotGrid[spotGrid.size() - 1] - spotGrid[0]) * 0.5;
        if (w > 1e-9) {
            hRel = std::min(hRel, 0.75 * w / S);
            ZUR_LOG(DEBUG) << LVPDE_HEAD << " delta Spot Shift reduced to " << hRel;
        }
    }
    // Each bumped spot on the base grids moved with it (Reprice::solveMoved).
    const double sUp = (1.0 + hRel) * S, sDown = (1.0 - hRel) * S;
    pUp = reprice.solveMoved(bumps.valDate, S, sUp, bumps.timeGrid, spotBumpedSurface(bumps.vol, bumps.valDate, sUp),
                             bumps.dsc);
    pDown = reprice.solveMoved(bumps.valDate, S, sDown, bumps.timeGrid,
                               spotBumpedSurface(bumps.vol, bumps.valDate, sDown), bumps.dsc);
    const double h = hRel * S;
    const double delta = (pUp - pDown) / (2.0 * h);
    const double gamma = (pUp - 2.0 * p + pDown) / (h * h);
    results.set(PricingResults::DELTA, udl, "", delta);
    results.set(PricingResults::GAMMA, udl, udl, gamma);
    ZUR_LOG(INFO) << LVPDE_HEAD << " delta: " << delta << " gamma: " << gamma;
}

double LocalVolPdePricer::computeVegaVolga(PricingResults& results, const Bumps& bumps, double& pVolDown) {
    const Reprice& reprice = bumps.reprice;
    const std::string& id = reprice.id;
    const std::string& volId = bumps.vol->getObjectId();
    const PricingRequest& request = bumps.request;
    const double S = bumps.S, p = bumps.p, k = reprice.param.volShift;
    const double pVolUp = reprice.priceAt(
        S, reprice.solve(bumps.valDate, S, bumps.timeGrid, std::make_shared<VolatilitySurfaceShifted>(bumps.vol, k),
                         bumps.dsc));
    pVolDown = reprice.priceAt(
        S, reprice.solve(bumps.valDate, S, bumps.timeGrid, std::make_shared<VolatilitySurfaceShifted>(bumps.vol, -k),
                         bumps.dsc));
    const double vega = request.vegaScale_ * (pVolUp - pVolDown) / (2.0 * k);
    const double volga = (pVolDown + pVolUp - 2.0 * p) / (k * k) * request.vegaScale_ * request.vegaScale_;
    results.set(PricingResults::VEGA, volId, "", vega);
    results.set(PricingResults::VOLGA, volId, volId, volga);
    ZUR_LOG(INFO) << LVPDE_HEAD << " vega: " << vega << " volga: " << volga;
    return pVolUp;
}

void LocalVolPdePricer::computeRho(PricingResults& results, const Bumps& bumps) {
    const Reprice& reprice = bumps.reprice;
    const std::string& id = reprice.id;
    const std::shared_ptr<const VolatilitySurface>& vol = bumps.vol;
    const std::shared_ptr<const DiscountCurve>& dsc = bumps.dsc;
    const std::shared_ptr<const ForwardCurve> fwd = vol->getForwardCurve();
    const ptime& valDate = bumps.valDate;
    const double S = bumps.S, p = bumps.p, m = reprice.param.rateShift, scale = bumps.request.rhoScale_;
    double rhoFwd = 0.0, rhoDsc = 0.0;
    if (fwd->getIR()) {
        const auto shiftedIr = std::make_shared<DiscountCurveShifted>("", fwd->getIR(), m);
        const auto moved = SpotBumpedMarket::movedForwardCurve(*vol, valDate, S, shiftedIr);
        const auto kinks =
            reprice.solve(valDate, S, bumps.timeGrid, VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, moved), dsc);
        rhoFwd = (reprice.priceAt(S, kinks) - p) / m * scale;
    } else {
        ZUR_LOG(WARNING) << LVPDE_HEAD << " RhoFwd Requested for Specification << " << id
                         << ", but fwdCurve()->getIR() == nullptr -> rhoFwd is set to 0.0";
    }
    if (dsc) {
        const auto kinks =
            reprice.solve(valDate, S, bumps.timeGrid, vol, std::make_shared<DiscountCurveShifted>("", dsc, m));
        rhoDsc = (reprice.priceAt(S, kinks) - p) / m * scale;
    } else {
        ZUR_LOG(WARNING) << LVPDE_HEAD << " RhoDsc Requested for Specification << " << id
                         << ", but dsc == nullptr -> rhoDsc is set to 0.0";
    }
    // The borrow curve raised on its own: a higher borrow rate lowers the
    // forward.
    double rhoBorrow = 0.0;
    if (fwd->getBC()) {
        const auto shiftedBc = std::make_shared<DiscountCurveShifted>("", fwd->getBC(), m);
        const auto moved = SpotBumpedMarket::movedForwardCurve(*vol, valDate, S, nullptr, shiftedBc);
        const auto kinks =
            reprice.solve(valDate, S, bumps.timeGrid, VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, moved), dsc);
        rhoBorrow = (reprice.priceAt(S, kinks) - p) / m * scale;
    }
    if (fwd->getIR()) results.setRho(fwd->getIR()->getObjectId(), rhoFwd);
    if (fwd->getBC()) results.setRho(fwd->getBC()->getObjectId(), rhoBorrow);
    if (dsc) results.setRho(dsc->getObjectId(), rhoDsc);
    ZUR_LOG(INFO) << LVPDE_HEAD << " fwdRho: " << rhoFwd;
    ZUR_LOG(INFO) << LVPDE_HEAD << " borrowRho: " << rhoBorrow;
    ZUR_LOG(INFO) << LVPDE_HEAD << " dscRho: " << rhoDsc;
}

void LocalVolPdePricer::computeTheta(PricingResults& results, const Bumps& bumps, double F) {
    const Reprice& reprice = bumps.reprice;
    const std::string& id = reprice.id;
    const std::size_t n = reprice.param.numDaysTimeShift;
    const ptime d = bumps.valDate + boost::gregorian::days(static_cast<long>(n));
    double theta = 0.0;
    if (d < reprice.spec.getExpiry()) {
        // The later date's time grid is built as the base's was, from that
        // date: both solves take the same steps relative to their own
        // valuation date, where a smile's local volatility changes fastest,
        // and their time errors cancel in the difference. The base's points
        // shifted by the days left a first step of another length, and
        // theta the difference of two unlike errors (8 to 23 % too small
        // on an SSVI smile).
        const double pT = laterPrice(reprice, bumps.valDate, d, bumps.S, bumps.vol, bumps.dsc);
        theta = (pT - bumps.p) / static_cast<double>(n) * bumps.request.thetaScale_;
        ZUR_LOG(INFO) << LVPDE_HEAD << " price time shifted: " << pT;
    } else {
        // The last row is the expiry's, which no right of the valuation
        // date bends.
        theta = reprice.priceAt(F, ValuationDateKinks(), reprice.surface.size1() - 1) - bumps.p;
    }
    results.setTheta(theta);
}

void LocalVolPdePricer::computeSensitivities(PricingResults& results, const Reprice& reprice, Grid1D& timeGrid,
                                             const ptime& valDate, const std::shared_ptr<const VolatilitySurface>& vol,
                                             const std::shared_ptr<const DiscountCurve>& dsc,
                                             const PricingRequest& request, double S, double F, double p) {
    const std::string& id = reprice.id;
    const Bumps bumps{reprice, timeGrid, valDate, vol, dsc, request, S, p};
    double hRel = 0.0, pUp = 0.0, pDown = 0.0, pVolUp = 0.0, pVolDown = 0.0;
    if (request.delta_) computeDeltaGamma(results, bumps, hRel, pUp, pDown);
    if (request.vega_) pVolUp = computeVegaVolga(results, bumps, pVolDown);
    if (request.vanna_) {
        if (!request.delta_ || !request.vega_)
            ZUR_THROW("Vanna calculation aborted! Vanna calculation needs delta/gamma and vega calculation!");
        // Central cross difference on the diagonal: spot and volatility both
        // raised and both lowered, with the single bumps of delta and vega,
        // (P_uu - P_u0 - P_0u + 2 p - P_d0 - P_0d + P_dd) / (2 h k): second
        // order in the bumps for one solve more than the one-sided
        // (P_uu - P_u0 - P_0u + p) / (h k), which was 5 % low at the
        // default bumps.
        const double sUp = (1.0 + hRel) * S, sDown = (1.0 - hRel) * S, h = hRel * S, k = reprice.param.volShift;
        const auto upUp = std::make_shared<VolatilitySurfaceShifted>(spotBumpedSurface(vol, valDate, sUp), k);
        const auto downDown = std::make_shared<VolatilitySurfaceShifted>(spotBumpedSurface(vol, valDate, sDown), -k);
        const double pUU = reprice.solveMoved(valDate, S, sUp, timeGrid, upUp, dsc);
        const double pDD = reprice.solveMoved(valDate, S, sDown, timeGrid, downDown, dsc);
        const double vanna =
            request.vegaScale_ * (pUU - pUp - pVolUp + 2.0 * p - pDown - pVolDown + pDD) / (2.0 * h * k);
        results.set(PricingResults::VANNA, reprice.spec.getUdlIds().begin()->first, vol->getObjectId(), vanna);
        ZUR_LOG(INFO) << LVPDE_HEAD << " vanna: " << vanna;
    }
    if (request.rho_) computeRho(results, bumps);
    if (request.theta_) computeTheta(results, bumps, F);
}

#undef LVPDE_HEAD

}  // namespace Finance
}  // namespace Zureduzad
