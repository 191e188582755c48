// Framework and pricing of LocalVolPdePricer: the pricing data, the base
// solve and its results, the price spline, and the helpers that the units of
// the class share. Grids, coefficients, conditions, price surfaces,
// sensitivities and the implied volatility have units of their own
// (LocalVolPdePricer<Concern>.cpp).
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/Pricing/ExpiryDayGreeks.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/StorageLease.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// A diagnostic file of the FILE_OUTPUT level: written whole or not at all,
// as a regular file only (a link, a folder or a device of that name is left
// alone), and a file that cannot be written is logged without stopping the
// pricing.
void lvPdeWriteDiagnosticFile(const char* name, const std::function<void(std::ostream&)>& write) {
    try {
        Utilities::AtomicFileWriter::writeRegular(name, write);
        ZUR_LOG(FILE_OUTPUT) << name;
    } catch (const std::exception& e) {
        ZUR_LOG(ERROR) << "LocalVolPdePricer: " << e.what();
    }
}

// Price-surface matrices of the pricings, kept by the process for the next.
// A pricing may run others while it holds its surface (the implied
// volatility prices the product again), so each leases a matrix of its own.
struct LvPdeSurfaceTag {};
typedef Utilities::StorageLease<LocalVolPdePricer::Matrix, LvPdeSurfaceTag> LvPdeSurfaceLease;

}  // namespace

double LocalVolPdePricer::keptGridBytes() {
    double values = static_cast<double>(LocalVolParametersFromImpliedVol::keptTotalVarianceValues());
    LvPdeSurfaceLease::forEachKept([&values](const Matrix& m) { values += static_cast<double>(m.data().size()); });
    Utilities::StorageLease<Workspace>::forEachKept([&values](const Workspace& work) {
        for (const Matrix* m : {&work.diff, &work.conv, &work.diffOneRow, &work.convOneRow, &work.reac, &work.inhom,
                                &work.exerciseValues, &work.localVol})
            values += static_cast<double>(m->data().size());
    });
    return values * sizeof(double);
}

#define LVPDE_HEAD "LocalVolPdePricer::price: " << id

// ---------------------------------------------------------------------------
// Helpers of the class's units
// ---------------------------------------------------------------------------

std::shared_ptr<const VolatilitySurface> LocalVolPdePricer::spotBumpedSurface(
    const std::shared_ptr<const VolatilitySurface>& vol, const ptime& valDate, double spot) {
    return VolatilitySurface::createVolatilitySurfaceShiftedFwd(
        vol, SpotBumpedMarket::movedForwardCurve(*vol, valDate, spot));
}

void LocalVolPdePricer::writeDiagnosticFile(const char* name, const Matrix& m) {
    lvPdeWriteDiagnosticFile(name, [&m](std::ostream& os) { Numerics::LinearAlgebra::writeMatlab(os, m); });
}

void LocalVolPdePricer::writeDiagnosticFile(const char* name, const Grid1D& grid) {
    lvPdeWriteDiagnosticFile(
        name, [&grid](std::ostream& os) { Numerics::LinearAlgebra::writeMatlab(os, grid.getGridPoints(), false); });
}

LocalVolPdePricer::ValuationDateKinks LocalVolPdePricer::Reprice::solve(const ptime& date, double spot, Grid1D& timeGrid,
                                                            const std::shared_ptr<const VolatilitySurface>& vol,
                                                            const std::shared_ptr<const DiscountCurve>& dsc,
                                                            double plannedMatrices) const {
    const OuterSolve outer{id,
                           date,
                           spot,
                           spec.getExpiry(),
                           spec.getBarriers(),
                           spec.getPayoff(),
                           spec.getExerciseSchedule(),
                           vol,
                           dsc,
                           fxVol,
                           qtoCorr,
                           param.nTimeStepsPerYear,
                           param.nStdDev,
                           param.nStdDevLimit,
                           param.nSpotSteps,
                           param.nEulerStepsAfterSingularity,
                           param.exceptionBarrierNotInGrid,
                           param.minEulerDomainAfterSingularity,
                           plannedMatrices};
    computePriceSurface(outer, surface, logSpotGrid, spotGrid, timeGrid);
    const auto& exercise = spec.getExerciseSchedule();
    if (!exercise) return ValuationDateKinks();
    return valuationDateKinks(*exercise, date, *vol->getDayCounter(), logSpotGrid, spotGrid, surface);
}

// The problem scales with the spot where the smile moves with it (sticky
// moneyness, proportional dividends): a solve at
// spot s on the base grid moved by ln(s / S) sees the local volatility at its
// nodes as the base solve saw it at its own, the singular short-dated local
// volatility around the spot included, so the two discretisation errors are
// alike and cancel in a difference. On the unmoved grid the spot moved
// against the nodes, and the error with it, by up to 8e-4 in a price over a
// cell's width. The spots where shares and a call or put price are worth
// the same stay nodes, as the barrier levels do: where the holder's
// conversion meets the issuer's call the value bends at that spot through
// the call's window, and moved off its node, a convertible's gamma on a
// smile was 0.32 at spot 100 (0.0076 on fine grids) with the call in force.
double LocalVolPdePricer::Reprice::solveMoved(const ptime& date, double S, double s, Grid1D& timeGrid,
                                              const std::shared_ptr<const VolatilitySurface>& vol,
                                              const std::shared_ptr<const DiscountCurve>& dsc) const {
    const std::vector<double> kinks = spec.getPayoff()->getPayoffSpots();
    std::set<double> critical;
    if (spec.getBarriers()) spec.getBarriers()->getCriticalSpotPoints(critical);
    for (double k : exerciseKinkSpots(spec.getBarriers().get(), spec.getExerciseSchedule().get(), true))
        if (k > 0.0 && std::isfinite(k)) critical.insert(k);
    Grid1D movedLog, movedSpot;
    // Without a smile the local volatility does not move with the spot, and
    // the base grid keeps the strike on its node in every solve.
    if (!hasSmile(date, spec.getExpiry(), *vol) ||
        !moveLogSpotGrid(movedLog, movedSpot, logSpotGrid, S, s, kinks,
                         std::vector<double>(critical.begin(), critical.end()))) {
        return priceAt(s, solve(date, s, timeGrid, vol, dsc));
    }
    std::swap(logSpotGrid, movedLog);
    std::swap(spotGrid, movedSpot);
    double value = 0.0;
    try {
        value = priceAt(s, solve(date, s, timeGrid, vol, dsc));
    } catch (...) {
        std::swap(logSpotGrid, movedLog);
        std::swap(spotGrid, movedSpot);
        throw;
    }
    std::swap(logSpotGrid, movedLog);
    std::swap(spotGrid, movedSpot);
    return value;
}

namespace {

// The Lagrange polynomial through the (at most) four nodes first ... of
// [lo, hi] nearest the cell [g[i], g[i + 1]] at x (i may lie outside [lo,
// hi] by one: a reading extrapolated into the cell from one side).
double lvPdeReadNodes(const std::vector<double>& g, const double* v, double x, std::size_t i, std::size_t lo,
                      std::size_t hi) {
    const std::size_t count = std::min<std::size_t>(4, hi - lo + 1);
    const std::size_t first = std::min(std::max(i > 0 ? i - 1 : 0, lo), hi + 1 - count);
    double value = 0.0;
    for (std::size_t a = first; a < first + count; ++a) {
        double weight = 1.0;
        for (std::size_t b = first; b < first + count; ++b)
            if (b != a) weight *= (x - g[b]) / (g[a] - g[b]);
        value += weight * v[a];
    }
    return value;
}

}  // namespace

// Price at spot x: a row of the surface (row 0 unless said otherwise), read
// in ln x by the cubic through the four nodes around it (the three nearest at
// either end), so that the reading error is of higher order than the scheme's
// and a difference quotient over bumps smaller than the grid spacing keeps its
// accuracy. On row 0 the nodes come from one side of each kink a right of the
// valuation date leaves (the value is smooth up to it from either side): a
// cubic across the kink spread it over the cells around it, and a
// convertible called at 106 that day, worth the share above 106, read a gamma
// of -0.018 at 106.75 (exactly 0) and -0.021 at 105.25 (+0.0049). A kink at
// a node bounds the nodes read on either side; in a cell that today's
// exercise boundary crosses, each side's reading is carried into the cell
// and the right takes the larger (a floor) or the smaller (a cap) of the
// two, as the projection takes the value and the bound at the boundary
// itself. Read across that kink by one cubic, a convertible called up to
// the valuation instant read gammas of 0.021 and -0.028 at 109.5 and 109.7
// (0.0088), and -0.049 at 110.9, where the value is flat at the call price.
// A spot outside the grid is refused.
double LocalVolPdePricer::Reprice::priceAt(double x, const ValuationDateKinks& kinks, std::size_t row) const {
    const std::vector<double>& g = logSpotGrid.getGridPoints();
    const std::size_t n = g.size();
    const double xv = std::log(x);
    if (n == 0 || !(g[0] <= xv && xv <= g[n - 1]))
        ZUR_THROW("Error: Extrapolation::NONE: x value "
                  << xv << " for interpolation must lie within the domain defined by the interpolation points "
                  << (n ? g[0] : 0.0) << " " << (n ? g[n - 1] : 0.0));
    const double* v = &surface.data()[row * surface.size2()];
    if (n < 4) {
        const std::size_t i = std::min<std::size_t>(std::upper_bound(g.begin(), g.end(), xv) - g.begin(), n - 1);
        if (i == 0) return v[0];
        const double w = (xv - g[i - 1]) / (g[i] - g[i - 1]);
        return (1.0 - w) * v[i - 1] + w * v[i];
    }
    // Cell [g[i], g[i + 1]] holding xv, stencil i - 1 ... i + 2 kept inside
    // [lo, hi], the nodes between the kinks around the cell (fewer than four
    // where they stand closer).
    std::size_t i = static_cast<std::size_t>(std::upper_bound(g.begin(), g.end(), xv) - g.begin());
    i = i == 0 ? 0 : std::min(i - 1, n - 2);
    std::size_t lo = 0, hi = n - 1;
    int boundary = 0;
    if (row == 0) {
        for (std::size_t m : kinks.nodes) {
            if (m <= i) lo = std::max(lo, m);
            else hi = std::min(hi, m);
        }
        for (const ValuationDateKinks::Cell& c : kinks.cells) {
            if (c.i < i) lo = std::max(lo, c.i + 1);
            else if (c.i > i) hi = std::min(hi, c.i);
            else boundary = c.sign;
        }
    }
    if (boundary == 0) return lvPdeReadNodes(g, v, xv, i, lo, hi);
    const double left = lvPdeReadNodes(g, v, xv, i, lo, i), right = lvPdeReadNodes(g, v, xv, i, i + 1, hi);
    return boundary > 0 ? std::max(left, right) : std::min(left, right);
}

// ---------------------------------------------------------------------------
// Framework
// ---------------------------------------------------------------------------

std::unique_ptr<BasePricer> LocalVolPdePricer::create() const { return std::make_unique<LocalVolPdePricer>(); }

std::shared_ptr<BasePricingData> LocalVolPdePricer::getPricingData(CalibrationStorage& /*storage*/,
                                                                   const ptime& valDate,
                                                                   std::shared_ptr<const BaseSpecification> spec,
                                                                   const MarketDataManager& marketData,
                                                                   const ParameterManager& parameters,
                                                                   const std::shared_ptr<const PricingRequest>& request) const {
    ZUR_ASSERT(spec, "spec must not be null!");
    auto data = std::make_shared<LocalVolPdePricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    if (auto barrier = std::dynamic_pointer_cast<const BarrierSpecification>(spec)) {
        data->spec = barrier;
    } else if (auto vanilla = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec)) {
        data->spec = vanilla->convertIntoBarrierSpecification(std::shared_ptr<const DividendTable>());
    }
    ZUR_REQUIRE(!spec->getUdlIds().empty(),
                "LocalVolPdePricer::getPricingData(): " << spec->getObjectId() << " has no underlying.");
    const std::string& udl = spec->getUdlIds().begin()->first;
    data->vol = marketData.getVolatilitySurface(udl);
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(spec->getSecuritizationLevel()));
    const Currency instrumentCurrency(spec->getCurrencyText());
    data->dsc = marketData.getDiscountCurve(spec->getIssuer(), instrumentCurrency, secLvl);

    const Currency udlCurrency = marketData.getCurrency(udl);
    if (udlCurrency.toString() != instrumentCurrency.toString()) {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::getPricingData(): " << spec->getObjectId() << " Instrument Currency "
                       << instrumentCurrency.toString() << " unequal to UnderlyingCurrency " << udlCurrency.toString();
        data->fxVol = marketData.getVolatilityTermStructure(udlCurrency, instrumentCurrency);
        // The stored correlation data decides; the manager falls back to its
        // fixed value with a WARNING naming the underlying and currency.
        std::vector<double> correlations;
        marketData.getQuantoCorrelations(correlations, std::vector<std::string>{udl}, instrumentCurrency.toString());
        ZUR_REQUIRE(correlations.size() == 1, "LocalVolPdePricer::getPricingData(): no quanto correlation for "
                                                  << udl << " and " << instrumentCurrency.toString());
        data->qtoCorr = correlations.front();
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::getPricingData(): " << spec->getObjectId()
                       << " Instrument Currency equals UnderlyingCurrency " << instrumentCurrency.toString()
                       << ", non-quanto calculation started...";
    }
    data->param = std::dynamic_pointer_cast<const PdePricingParameter>(
        parameters.getPricingParameter(getClassName(), spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to PdePricingParameter.");
    return data;
}

void LocalVolPdePricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto lv = std::dynamic_pointer_cast<const LocalVolPdePricingData>(data);
    if (!lv) ZUR_THROW("Pricing data does not have correct type.");
    ZUR_REQUIRE(lv->pricingRequest, "pricingRequest must not be null!");
    ZUR_REQUIRE(lv->param, "param must not be null!");
    price(results, lv->valDate, lv->spec, lv->vol, lv->dsc, *lv->pricingRequest, *lv->param, lv->fxVol, lv->qtoCorr);
}

// ---------------------------------------------------------------------------
// Pricing
// ---------------------------------------------------------------------------

namespace {

// Value on the expiry date: the final payoff at the spot, replaced by what a
// callable barrier active on that date delivers when the spot breaches it,
// then exercised as the solve's terminal slice is: raised to (or, for the
// issuer's rights, lowered to) what the window deciding that date pays.
double lvPdeValueAtExpiry(const BarrierSpecification& spec, const ptime& date, double S,
                          const std::shared_ptr<const DayCounter>& dayCounter) {
    double value = spec.getPayoff()->value(S);
    ZUR_REQUIRE(dayCounter || (!spec.getBarriers() && !spec.getExerciseSchedule()),
                "LocalVolPdePricer::price: " << spec.getObjectId() << " the volatility surface has no day counter.");
    if (const auto& barriers = spec.getBarriers()) {
        auto hit = [&](const std::vector<std::shared_ptr<BarrierDefinition> >& list, bool up) {
            for (const auto& b : list) {
                if (!b || !b->isCallable() || b->getEndDate() < date) continue;
                // In force at the expiry's node, time 0, by the grid's rule.
                const double start = b->getStartDate() < date ? 0.0 : dayCounter->yf(date, b->getStartDate());
                if (!Numerics::FiniteDifference::PdeTimeNodes::inForceAt(start, dayCounter->yf(date, b->getEndDate()),
                                                                         0.0))
                    continue;
                if (up ? S >= b->getLevel() : S <= b->getLevel()) {
                    value = b->getBarrierPayoff()->getPayoff()->value(S);
                    return true;
                }
            }
            return false;
        };
        if (!hit(barriers->getUpBarriers(), true)) hit(barriers->getDownBarriers(), false);
    }
    if (const auto& exercise = spec.getExerciseSchedule()) {
        const auto windows = LocalVolPdePricer::exerciseWindowsOf(*exercise, date, *dayCounter,
                                                                  Numerics::Grid::Grid1D(std::vector<double>{S}));
        const auto rights = LocalVolPdePricer::exerciseRightsAt(windows, 0.0);
        if (rights.issuer) value = std::min(value, rights.cap[0]);
        if (rights.holder) value = std::max(value, rights.floor[0]);
    }
    return value;
}

}  // namespace

namespace {

// The sensitivities on the expiry day: delta and gamma by central differences
// of what the product pays at the spot moved by the relative spot shift, as
// the solves before it take them; the rest 0 (ExpiryDayGreeks).
void lvPdeExpiryDayGreeks(PricingResults& results, const BarrierSpecification& spec, const ptime& date, double S,
                          const VolatilitySurface& vol, const std::shared_ptr<const DiscountCurve>& dsc,
                          const PricingRequest& request, double spotShift) {
    double delta = 0.0, gamma = 0.0;
    if (request.delta_) {
        const double h = spotShift * S;
        const double up = lvPdeValueAtExpiry(spec, date, S + h, vol.getDayCounter());
        const double down = lvPdeValueAtExpiry(spec, date, S - h, vol.getDayCounter());
        delta = (up - down) / (2.0 * h);
        gamma = (up - 2.0 * results.getPrice() + down) / (h * h);
    }
    ExpiryDayGreeks::set(results, request, spec.getUdlIds().begin()->first, delta, gamma, vol, dsc);
}

// The inputs a pricing needs before anything is solved: a product with a
// payoff and an underlying, a surface with its forward curve, a quanto
// correlation in [-1, 1] and, for rho, a positive finite rate shift.
void lvPdeRequirePriceInputs(const std::shared_ptr<const BarrierSpecification>& spec,
                             const std::shared_ptr<const VolatilitySurface>& vol, const PricingRequest& request,
                             const PdePricingParameter& param, double qtoCorr) {
    if (!spec) ZUR_THROW("LocalVolPdePricer::price: Null Pointer for BarrierSpecification - don't know what to calculate!");
    const std::string& id = spec->getObjectId();
    if (!vol)
        ZUR_THROW("LocalVolPdePricer::price: " << id << " Null Pointer for VolatilitySurface - don't know how to calculate!");
    ZUR_REQUIRE(vol->getForwardCurve(), "LocalVolPdePricer::price: " << id << " the volatility surface has no forward curve.");
    ZUR_REQUIRE(spec->getPayoff(), "LocalVolPdePricer::price: " << id << " has no payoff.");
    ZUR_REQUIRE(!spec->getUdlIds().empty(), "LocalVolPdePricer::price: " << id << " has no underlying.");
    // The quanto drift takes -rho sigma sigmaFx: a correlation outside
    // [-1, 1] gives a price of no market.
    ZUR_REQUIRE(std::isfinite(qtoCorr) && qtoCorr >= -1.0 && qtoCorr <= 1.0,
                "LocalVolPdePricer::price: " << id << " the quanto correlation must be a finite number in [-1, 1], is "
                                             << qtoCorr);
    // Rho divides by the rate shift.
    ZUR_REQUIRE(!request.rho_ || (param.rateShift > 0.0 && std::isfinite(param.rateShift)),
                "LocalVolPdePricer::price: " << id << " rateShift must be a positive finite number when rho is "
                                                      "requested, got "
                                             << param.rateShift << ".");
}

// The rates behind the forward to the expiry and the discount factor to it,
// added to the results when the request asks for more information.
void lvPdeAddRateInformation(PricingResults& results, const ptime& valDate, const ptime& expiry,
                             const std::string& udl, const ForwardCurve& fwdCurve,
                             const std::shared_ptr<const DiscountCurve>& dsc, double S, double F) {
    ZUR_LOG(INFO) << "Adding additional pricing information.";
    const double T = DayCounter::yf_Act365Fixed(valDate, expiry);
    const double r = fwdCurve.getIR() ? -std::log(fwdCurve.getIR()->value(valDate, expiry)) / T : 0.0;
    const double b = fwdCurve.getBC() ? -std::log(fwdCurve.getBC()->value(valDate, expiry)) / T : 0.0;
    const double q = (r - b) - std::log(F / S) / T;
    results.set(PricingResults::DIV_RATE, udl, "", q);
    results.set(PricingResults::FUNDING_RATE, udl, "", r);
    results.set(PricingResults::BORROW_RATE, udl, "", b);
    if (dsc) results.set(PricingResults::DISCOUNT_FACTOR, "", "", dsc->value(valDate, expiry));
}

}  // namespace

void LocalVolPdePricer::price(PricingResults& results, const ptime& valDate,
                              const std::shared_ptr<const BarrierSpecification>& spec,
                              const std::shared_ptr<const VolatilitySurface>& vol,
                              const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                              const PdePricingParameter& param, const std::shared_ptr<const VolatilitySurface>& fxVol,
                              double qtoCorr) {
    lvPdeRequirePriceInputs(spec, vol, request, param, qtoCorr);
    const std::string& id = spec->getObjectId();
    const std::shared_ptr<const ForwardCurve> fwd = vol->getForwardCurve();
    const ptime& expiry = spec->getExpiry();
    const std::string& udl = spec->getUdlIds().begin()->first;

    if (spec->isExpiredAt(valDate)) {
        ZUR_LOG(INFO) << "LocalVolPdePricer::price(): " << id << " ValuationDate " << valDate
                      << " is after the instrument expiry: " << expiry;
        return;
    }
    // The grid runs from the valuation date to the expiry: a payment still
    // owed after it has no time left to be valued on.
    ZUR_REQUIRE(!(expiry < valDate), "LocalVolPdePricer::price: " << id << " expired on " << expiry
                                                                  << " but still pays on "
                                                                  << spec->getLastPaymentDate()
                                                                  << "; the PDE values a product only up to its "
                                                                     "expiry, not at "
                                                                  << valDate);
    const double S = fwd->value(valDate, valDate);
    ZUR_REQUIRE(S > 0.0 && std::isfinite(S),
                "LocalVolPdePricer::price: " << id << " the spot must be a positive finite number, got " << S);
    ZUR_LOG(INFO) << "LocalVolPdePricer::price(): InstrumentId: " << id << ", ValDate: " << valDate
                  << ", Spot: " << S;
    if (expiry == valDate) {
        // Nothing left to solve: the product is worth what it pays today.
        results.set(PricingResults::SPOT, udl, "", S);
        results.set(PricingResults::FORWARD, udl, "", S);
        results.volCalibDate_ = vol->getCalibrationDate();
        results.setPrice(lvPdeValueAtExpiry(*spec, valDate, S, vol->getDayCounter()));
        lvPdeExpiryDayGreeks(results, *spec, valDate, S, *vol, dsc, request, param.spotShift);
        results.applyShareRatio(spec->getShareRatio());
        return;
    }
    const double F = fwd->value(valDate, expiry);
    const auto start = boost::posix_time::microsec_clock::local_time();

    LvPdeSurfaceLease lease;
    Grid1D logSpotGrid, spotGrid, timeGrid;
    const Reprice reprice{id, lease.get(), logSpotGrid, spotGrid, *spec, param, fxVol, qtoCorr};
    // The base solve checks the room of every solve of the request before it allocates.
    const ValuationDateKinks kinks = reprice.solve(
        valDate, S, timeGrid, vol, dsc, requestMatrices(request, param, vol, fxVol, spec->getExerciseSchedule(), valDate, S));
    const double p = reprice.priceAt(S, kinks);
    results.set(PricingResults::SPOT, udl, "", S);
    results.set(PricingResults::FORWARD, udl, "", F);
    results.volCalibDate_ = vol->getCalibrationDate();
    results.setPrice(p);

    if (request.additionalInformation_) lvPdeAddRateInformation(results, valDate, expiry, udl, *fwd, dsc, S, F);
    if (request.impliedVol_) {
        try {
            const double iv = calcImpliedVol(p * spec->getShareRatio(), valDate, spec, fwd, dsc, param,
                                             vol->getDayCounter()->getType(), 0.25);
            results.set(PricingResults::IMPLIED_VOL, "", "", iv);
        } catch (const std::exception&) {
            ZUR_LOG(ERROR) << "Implied Vol calculation failed for product with id " << id;
        }
    }
    if (request.gridSizes_) {
        results.setNSpotPoints(spotGrid.size());
        results.setNTimePoints(timeGrid.size());
    }
    if (request.spline_) computeSpline(results, reprice, timeGrid, valDate, vol, dsc, S);
    const auto end = boost::posix_time::microsec_clock::local_time();
    if (Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT) {
        writeDiagnosticFile("price.txt", reprice.surface);
    }
    ZUR_LOG(INFO) << LVPDE_HEAD << " price " << results.getPrice() << ", Calculation time: " << (end - start);

    computeSensitivities(results, reprice, timeGrid, valDate, vol, dsc, request, S, F, p);
    ZUR_LOG(DEBUG) << LVPDE_HEAD << " Apply share ratio " << spec->getShareRatio();
    results.applyShareRatio(spec->getShareRatio());
}

void LocalVolPdePricer::computeSpline(PricingResults& results, const Reprice& reprice, Grid1D& timeGrid,
                                      const ptime& valDate, const std::shared_ptr<const VolatilitySurface>& vol,
                                      const std::shared_ptr<const DiscountCurve>& dsc, double S) {
    ZUR_LOG(DEBUG) << "Computing spline";
    auto spline = std::make_shared<PricingResults::SplineResults>();
    std::vector<std::size_t> k;
    const PdePricingParameter& param = reprice.param;
    createUniformIndexSubGrid(k, param.spotMinSpline * S, S * param.spotMaxSpline, param.nSplinePoints,
                              reprice.spotGrid);
    const std::size_t n = k.size();
    spline->x.resize(n);
    spline->y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        spline->x[i] = reprice.spotGrid[k[i]];
        spline->y[i] = reprice.surface(0, k[i]);
    }
    if (param.splineLambda > 0.0) {
        ZUR_LOG(DEBUG) << "Using volatility adjustment in spline computation.";
        const double sL = reprice.spotGrid[reprice.spotGrid.getLeftIndex(S, 0)];
        const double sMax = spline->x[n - 1], sMin = spline->x[0];
        reprice.solve(valDate, sMax, timeGrid, spotBumpedSurface(vol, valDate, sMax), dsc);
        for (std::size_t i = 0; i < n; ++i) {
            if (spline->x[i] < sL || sMax <= sL) continue;
            const double w = std::pow((spline->x[i] - sL) / (sMax - sL), param.splineLambda);
            spline->y[i] += w * (reprice.surface(0, k[i]) - spline->y[i]);
        }
        reprice.solve(valDate, sMin, timeGrid, spotBumpedSurface(vol, valDate, sMin), dsc);
        for (std::size_t i = 0; i < n; ++i) {
            if (spline->x[i] > sL || sL <= sMin) continue;
            const double w = std::pow((sL - spline->x[i]) / (sL - sMin), param.splineLambda);
            spline->y[i] += w * (reprice.surface(0, k[i]) - spline->y[i]);
        }
    }
    results.splineResults_ = spline;
    ZUR_LOG(DEBUG) << "Spline computed, nPoints=" << n;
}

#undef LVPDE_HEAD

}  // namespace Finance
}  // namespace Zureduzad
