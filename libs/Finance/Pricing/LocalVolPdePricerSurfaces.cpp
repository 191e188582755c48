// Price surfaces of LocalVolPdePricer: the outer solve that assembles grids,
// dividend jumps, exercise types and coefficients, the inner solve with the
// barrier conditions, and the memo of the nested products' surfaces; beside
// the outer solve, the storage the process keeps for it and the check of the
// memory it needs.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Numerics/FiniteDifference/Pde1D.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"
#include "Utilities/StorageLease.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::BoundaryCondition1D;
using Numerics::FiniteDifference::LUType;
using Numerics::Grid::Grid1D;

double LocalVolPdePricer::gridMatrices(const VolatilitySurface& vol,
                                       const std::shared_ptr<const VolatilitySurface>& fxVol,
                                       const std::shared_ptr<const ExerciseSchedule>& exercise) {
    double matrices = 1.0;
    // The local volatilities and the total variances, both held for the
    // thread's next solve; the local variances over the steps that the
    // mapping takes them through are freed before the diffusion, the
    // convection and the prices exist, and so do not raise the peak.
    if (!coefficientsConstantInTime(vol, nullptr)) matrices += 2.0;
    if (!coefficientsConstantInTime(vol, fxVol)) matrices += 2.0;
    if (vol.getForwardCurve()->getSC()) matrices += 1.0;
    if (exercise && exercise->getStartDates().size() > 1) matrices += 1.0;
    return matrices;
}

double LocalVolPdePricer::solveValues(std::size_t nT, std::size_t nS) {
    // Along the spot grid, beside the solver's own: the pricer's log-spot
    // and spot grids (2), the payoff (1), the coefficients' rows that hold at
    // every time (4), a barrier window's and a boundary's values (3).
    constexpr double spotVectors = 10.0;
    // At each time point: the two boundary conditions, each with its heap
    // block of one value, the time grid's copy and the three lists of slice
    // changes (the dividends', the dates' and their merge).
    const double timePointBytes =
        2.0 * (sizeof(BoundaryCondition1D) + Utilities::MemoryLimit::heapBlockBytes(sizeof(double))) +
        sizeof(double) + 3.0 * sizeof(std::shared_ptr<const Numerics::FiniteDifference::ExplicitSliceModifier>);
    return spotVectors * static_cast<double>(nS) + timePointBytes / sizeof(double) * static_cast<double>(nT) +
           Numerics::FiniteDifference::Pde1D::workingValues(nT, nS);
}

double LocalVolPdePricer::keptGridValues(const Workspace& work, const Matrix& priceSurface, std::size_t nT) {
    // Matrices over the same time grid (a row per time point or per step)
    // are refilled in place: the spot grid goes with the time grid.
    const auto onTheGrid = [nT](std::size_t rows) { return rows > 1 && (rows == nT || rows + 1 == nT); };
    double kept = 0.0;
    for (const Matrix* m : {&priceSurface, &work.diff, &work.conv, &work.localVol, &work.reac, &work.inhom,
                            &work.exerciseValues})
        if (onTheGrid(m->size1())) kept += static_cast<double>(m->data().size());
    if (onTheGrid(LocalVolParametersFromImpliedVol::keptTotalVarianceRows()))
        kept += static_cast<double>(LocalVolParametersFromImpliedVol::keptTotalVarianceValues());
    return kept;
}

void LocalVolPdePricer::releaseOtherGrids(Workspace& work, Matrix& priceSurface, std::size_t nT, std::size_t nS) {
    if (priceSurface.size1() != nT || priceSurface.size2() != nS) Matrix().swap(priceSurface);
    if (work.timePoints == nT && work.spotPoints == nS) return;
    for (Matrix* m : {&work.diff, &work.conv, &work.localVol, &work.reac, &work.inhom, &work.exerciseValues})
        Matrix().swap(*m);
    LocalVolParametersFromImpliedVol::releaseKeptTotalVariance();
    work.timePoints = nT;
    work.spotPoints = nS;
}

double LocalVolPdePricer::requestMatrices(const PricingRequest& request, const PdePricingParameter& param,
                                          const std::shared_ptr<const VolatilitySurface>& vol,
                                          const std::shared_ptr<const VolatilitySurface>& fxVol,
                                          const std::shared_ptr<const ExerciseSchedule>& exercise,
                                          const ptime& valDate, double spot) {
    const double base = gridMatrices(*vol, fxVol, exercise);
    double peak = base;
    // A bumped solve refills the base solve's storage; off constant
    // coefficients it holds its local variances beside that storage.
    const auto bumped = [&](const VolatilitySurface& surface) {
        const double m = gridMatrices(surface, fxVol, exercise);
        peak = std::max(peak, coefficientsConstantInTime(surface, fxVol) ? m : std::max(m, base + 1.0));
    };
    // The spot, rate and spline bumps move the forward curve; vega and vanna
    // shift the volatility. Theta's later solve holds the base's matrices
    // on a shorter grid.
    if (request.delta_ || request.rho_ || (request.spline_ && param.splineLambda > 0.0))
        bumped(*spotBumpedSurface(vol, valDate, spot));
    if (request.vega_ || request.vanna_) bumped(VolatilitySurfaceShifted(vol, param.volShift));
    return peak;
}

void LocalVolPdePricer::requireGridMemory(const std::string& id, Workspace& work, Matrix& priceSurface,
                                          std::size_t nT, std::size_t nS, double matrices, bool constantInTime,
                                          std::size_t nTimeStepsPerYear, std::size_t nSpotSteps, double planned) {
    const std::string what = "LocalVolPdePricer: " + id + ": the grid of " + std::to_string(nT) +
                             " time points (nTimeStepsPerYear " + std::to_string(nTimeStepsPerYear) + ") by " +
                             std::to_string(nS) + " spot points (nSpotSteps " + std::to_string(nSpotSteps) + ")";
    releaseOtherGrids(work, priceSurface, nT, nS);
    const double values = static_cast<double>(nT) * static_cast<double>(nS);
    const double kept = keptGridValues(work, priceSurface, nT);
    const double solve = solveValues(nT, nS);
    // Every solve of the request at once, before the first allocates.
    if (planned > matrices)
        Utilities::MemoryLimit::requireAll(
            {{std::max(0.0, planned * values + solve - kept), sizeof(double), what + " and its bumped solves"}});
    // Off a flat surface, mapping the local volatility onto the spots holds
    // a matrix of local variances until it returns: in a fresh solve before
    // the other matrices exist, in a solve on kept storage on top of it.
    const double need = matrices * values + solve;
    double fresh = need > kept ? need - kept : 0.0;
    if (!constantInTime && kept > 0.0) fresh = std::max(fresh, values);
    // The peak of the solves on this storage so far, of which the kept
    // storage is the rest: a later solve raises it only by what it holds beyond.
    const double peak = kept + fresh;
    Utilities::MemoryLimit::requireBeyondKept(fresh, peak > work.peak ? peak - work.peak : 0.0, sizeof(double), what);
    work.peak = std::max(work.peak, peak);
}

// The forward on the next ex-date, where the spot is after the jump: as a
// node of the spot grid it stands where the spot of a solve from that date
// stands on the same grid (theta across the ex-date compares the two). After
// every dividend of that node: those going ex within the second its year
// fraction stands for as well.
std::vector<double> LocalVolPdePricer::spotsAfterTheNextDividend(const ptime& valDate, const ptime& expiry,
                                                                 const VolatilitySurface& vol) {
    const auto& fwd = vol.getForwardCurve();
    if (!fwd || !fwd->getDIV()) return {};
    const std::vector<ptime>& exDates = fwd->getDIV()->getExDates();
    const auto first = std::upper_bound(exDates.begin(), exDates.end(), valDate);
    if (first == exDates.end() || !(*first < expiry)) return {};
    const DayCounter& dc = *vol.getDayCounter();
    const double t = dc.yf(valDate, *first);
    return {fwd->value(valDate, fwd->getDIV()->lastExDateOfItsSecond(valDate, *first, t, dc, expiry))};
}

void LocalVolPdePricer::computePriceSurface(const OuterSolve& s, Matrix& priceSurface, Grid1D& logSpotGrid,
                                            Grid1D& spotGrid, Grid1D& timeGrid) {
    const std::string& id = s.id;
    const ptime& valDate = s.valDate;
    const std::shared_ptr<const VolatilitySurface>& vol = s.vol;
    ZUR_REQUIRE(vol && vol->getForwardCurve(), "LocalVolPdePricer::computePriceSurface: " << id
                                                                                          << " needs a volatility surface with a forward curve");
    ZUR_REQUIRE(s.payoff, "LocalVolPdePricer::computePriceSurface: " << id << " needs a payoff");
    const auto& dayCounter = vol->getDayCounter();
    if (timeGrid.empty()) {
        computeTimeGrid(timeGrid, valDate, s.expiry, s.barriers, vol, static_cast<int>(s.nTimeStepsPerYear),
                        s.exercise, s.nEulerStepsAfterSingularity, s.minEulerDomainAfterSingularity);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": Time grid computed, size() = " << timeGrid.size();
    }
    bool exceptionBarrierNotInGrid = s.exceptionBarrierNotInGrid;
    if (s.expiry - valDate < shortDuration() && exceptionBarrierNotInGrid) {
        exceptionBarrierNotInGrid = false;
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": exceptionBarrierNotInGrid set to false due to a short duration ";
    }
    if (logSpotGrid.empty()) {
        const double T = timeGrid[timeGrid.size() - 1];
        computeLogSpotAndSpotGrid(logSpotGrid, spotGrid, s.spot, s.barriers, s.payoff, T, s.nStdDev, s.nStdDevLimit,
                                  s.nSpotSteps,
                                  computeGridVolatility(valDate, T, *vol, s.payoff->getPayoffSpots(), s.nStdDev),
                                  spotsAfterTheNextDividend(valDate, s.expiry, *vol),
                                  hasSmile(valDate, s.expiry, *vol),
                                  exerciseKinkSpots(s.barriers.get(), s.exercise.get()));
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": LogSpotGrid computed, size() = " << logSpotGrid.size() << ", spotMin: " << spotGrid[0]
                       << ", spotMax: " << spotGrid[spotGrid.size() - 1] << ", nStdDev: " << s.nStdDev
                       << ", nStdDevLimit: " << s.nStdDevLimit;
    }
    // The matrices of one outer solve live in a workspace the process keeps.
    Utilities::StorageLease<Workspace> workspace;
    Workspace& work = workspace.get();
    requireGridMemory(id, work, priceSurface, timeGrid.size(), logSpotGrid.size(),
                      gridMatrices(*vol, s.fxVol, s.exercise), coefficientsConstantInTime(*vol, s.fxVol),
                      s.nTimeStepsPerYear, s.nSpotSteps, s.plannedMatrices);
    const auto& fwd = vol->getForwardCurve();
    Modifiers dividendModifiers;
    if (fwd->getDIV()) {
        createDividendJumpConditions(dividendModifiers, valDate, s.expiry, timeGrid, dayCounter, fwd->getDIV(),
                                     fwd->getIR(), fwd->getSC());
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": DividendJumpConditions created";
    }
    std::vector<LUType::Type> luTypes;
    Matrix& exerciseValues = work.exerciseValues;
    // The windows are read once for the solve: its steps' exercise types
    // here, its exercise at dates where the dates are put together.
    ExerciseWindows windows;
    if (s.exercise) {
        windows = exerciseWindowsOf(*s.exercise, valDate, *dayCounter, spotGrid);
        setLUType(luTypes, exerciseValues, windows, spotGrid.size(), timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": LUTypes set";
    } else {
        exerciseValues.resize(0, 0, false);
    }
    const bool oneRow = coefficientsConstantInTime(*vol, s.fxVol);
    Matrix& diff = oneRow ? work.diffOneRow : work.diff;
    Matrix& conv = oneRow ? work.convOneRow : work.conv;
    Matrix& reac = work.reac;
    Matrix& inhom = work.inhom;
    Numerics::FiniteDifference::PdeStepRates& stepRates = work.stepRates;
    computePdeCoefficients(diff, conv, reac, stepRates, work.localVol, valDate, s.spot, timeGrid, spotGrid, vol, s.dsc,
                           s.fxVol, s.qtoCorr);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": PdeCoefficients computed";
    computeInhomogenuousTerm(inhom, valDate, timeGrid, spotGrid.size(), s.barriers, s.payoff, dayCounter, s.dsc,
                             stepRates.sourceScale);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": inhomogeneousTerm computed";

    // The implicit steps after every change span what the grid gave the
    // condition closest to the valuation date (dampingSpan), no more: a
    // longer span there would turn the steps growing from its implicit ones
    // implicit as well.
    const double damping =
        dampingSpan(valDate, s.expiry, s.barriers, *vol, static_cast<int>(s.nTimeStepsPerYear), s.exercise,
                    s.nEulerStepsAfterSingularity, s.minEulerDomainAfterSingularity);
    Cache cache(valDate, timeGrid, logSpotGrid, spotGrid, diff, conv, reac, inhom, stepRates, s.dsc, dayCounter,
                dividendModifiers, s.nEulerStepsAfterSingularity, exceptionBarrierNotInGrid, damping);
    computePriceSurface(id, priceSurface, valDate, logSpotGrid, spotGrid, timeGrid, s.barriers, s.payoff, diff, conv,
                        reac, inhom, stepRates, exerciseValues, s.dsc, luTypes, dividendModifiers, dayCounter, cache,
                        s.nEulerStepsAfterSingularity, exceptionBarrierNotInGrid, damping, nullptr,
                        s.exercise ? &windows : nullptr);
}

namespace {

// The line f = p + slope (S - s) of the payoff's segment holding the open
// interval (e^u, e^v), read off its points (a segment of no width, a jump,
// holds no interval; beyond the ends the end segments go on, flat when they
// have no width).
struct LvPdeLine {
    double s, p, slope;
};

LvPdeLine lvPdeLineOf(const std::vector<double>& sp, const std::vector<double>& pp, double u, double v) {
    const std::size_t n = sp.size();
    if (n < 2) return {0.0, pp.empty() ? 0.0 : pp[0], 0.0};
    const double mid = std::exp(0.5 * (u + v));
    const std::size_t above = static_cast<std::size_t>(std::upper_bound(sp.begin(), sp.end(), mid) - sp.begin());
    const std::size_t b = std::min(std::max<std::size_t>(above, 1), n - 1), a = b - 1;
    if (!(sp[a] < sp[b])) return {sp[a], mid < sp[a] ? pp[a] : pp[b], 0.0};
    return {sp[a], pp[a], (pp[b] - pp[a]) / (sp[b] - sp[a])};
}

// The integral of the line over [u, v] in x = ln S, written so that a line
// as steep as a jump over a hair's width keeps its digits: f(e^u) (v - u)
// plus slope e^u (e^(v - u) - 1 - (v - u)).
double lvPdeIntegral(const LvPdeLine& l, double u, double v) {
    const double d = v - u, su = std::exp(u);
    return (l.p + l.slope * (su - l.s)) * d + l.slope * su * (std::expm1(d) - d);
}

// What the line's mean over [lo, hi] exceeds its value at x by (the
// curvature of e^x), for a line that holds x.
double lvPdeExcess(const LvPdeLine& l, double x, double lo, double hi) {
    return l.slope * std::exp(x) * (std::expm1(hi - x) - std::expm1(lo - x) - (hi - lo)) / (hi - lo);
}

// The slices at the dividends' nodes just before their jumps, from those
// before each node's whole change (the solve's): a date's own change (its
// exercise, observations and cash flows) comes before the jump in the
// backward solve, so it is applied to them; the slices of other nodes go.
void lvPdeSlicesBeforeTheJumps(LocalVolPdePricer::Slices& slices, const LocalVolPdePricer::Modifiers& own,
                               const LocalVolPdePricer::Modifiers& dividends, const Grid1D& logSpotGrid) {
    const std::shared_ptr<Grid1D> staggered = Numerics::Grid::GridGenerator1D::createStaggeredGrid(logSpotGrid);
    std::vector<double> bounds = staggered->getGridPoints();
    for (double& b : bounds) b = std::exp(b);
    const Grid1D spotBounds(bounds);
    for (auto it = slices.begin(); it != slices.end();) {
        const std::size_t k = it->first;
        if (!(k < dividends.size() && dividends[k])) {
            it = slices.erase(it);
            continue;
        }
        if (k < own.size() && own[k]) own[k]->modify(it->second, logSpotGrid, *staggered, spotBounds);
        ++it;
    }
}

}  // namespace

// A kink or a jump sampled at the nodes enters the solution by an error that
// depends on its place between two nodes (a hundredth of a price's curvature
// at the default grid for a kink, up to half the jump for a jump, 3 % of a
// gamma whose bumped solves see the strike move against the nodes); taken by
// its mean over the node's volume it enters by its mass, and the error varies
// smoothly with the place. The mean is taken less the excess of the linear
// pieces that span the node's half-volume on their side (a steep ramp
// narrower than that is part of the jump, not of the smooth payoff), so that
// a payoff linear in S keeps its values at the nodes.
void LocalVolPdePricer::averagePayoffAtItsPoints(std::vector<double>& g, const PayoffStructure& payoff,
                                                 const Grid1D& logSpotGrid) {
    const std::vector<double>& x = logSpotGrid.getGridPoints();
    const std::size_t n = x.size();
    if (n < 3 || g.size() != n) return;
    const std::vector<double> sp = payoff.getPayoffSpots(), pp = payoff.getPayoffValues();
    std::vector<double> knots;
    for (double k : sp)
        if (k > 0.0 && std::isfinite(k)) knots.push_back(std::log(k));
    std::vector<double> cuts;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double lo = 0.5 * (x[i - 1] + x[i]), hi = 0.5 * (x[i] + x[i + 1]);
        const auto first = std::upper_bound(knots.begin(), knots.end(), lo);
        const auto last = std::lower_bound(knots.begin(), knots.end(), hi);
        if (first == last) continue;
        // The volume cut at the payoff points inside it.
        cuts.assign(first, last);
        cuts.push_back(hi);
        double integral = 0.0, u = lo, own = 0.0;
        int pieces = 0;
        for (double c : cuts) {
            if (c > u) {
                const LvPdeLine line = lvPdeLineOf(sp, pp, u, c);
                integral += lvPdeIntegral(line, u, c);
                // A piece spanning the node's half-volume on its side.
                if ((u <= lo && x[i] <= c) || (u <= x[i] && hi <= c)) {
                    own += lvPdeExcess(line, x[i], lo, hi);
                    ++pieces;
                }
            }
            u = c;
        }
        g[i] = integral / (hi - lo) - (pieces > 0 ? own / pieces : 0.0);
    }
}

void LocalVolPdePricer::computePriceSurface(
    const std::string& id, Matrix& priceSurface, const ptime& valDate, const Grid1D& logSpotGrid,
    const Grid1D& spotGrid, const Grid1D& timeGrid, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff, const Matrix& diff, const Matrix& conv, const Matrix& reac,
    const Matrix& inhom, const Numerics::FiniteDifference::PdeStepRates& stepRates, const Matrix& exerciseValues,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::vector<LUType::Type>& luTypes, const Modifiers& dividendModifiers,
    const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache, std::size_t nEulerStepsAfterSingularity,
    bool exceptionBarrierNotInGrid, double minEulerDomainAfterSingularity, Slices* beforeTheJumps,
    const ExerciseWindows* windows) {
    const std::vector<std::shared_ptr<BarrierDefinition> > none;
    std::vector<BoundaryCondition1D> lower, upper;
    CashflowMap cashflows;
    ObservationMap observations;
    computeBoundaryConditions(lower, valDate, spotGrid, timeGrid, barriers ? barriers->getDownBarriers() : none, dsc,
                              true, dayCounter, cache, exceptionBarrierNotInGrid, cashflows, observations);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " lower boundary conditions computed";
    computeBoundaryConditions(upper, valDate, spotGrid, timeGrid, barriers ? barriers->getUpBarriers() : none, dsc,
                              false, dayCounter, cache, exceptionBarrierNotInGrid, cashflows, observations);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " upper boundary conditions computed";
    std::vector<double> g;
    payoff->value(g, spotGrid);
    averagePayoffAtItsPoints(g, *payoff, logSpotGrid);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " finalPayoff computed";

    Modifiers ownChanges;
    const Modifiers modifiers = conditionsAtDates(timeGrid, dividendModifiers, windows, observations, cashflows,
                                                  beforeTheJumps ? &ownChanges : nullptr);
    Numerics::FiniteDifference::Pde1D::BackwardPde1DSolve(priceSurface, timeGrid, logSpotGrid, reac, conv, diff,
                                                          exerciseValues, inhom, g, lower, upper, luTypes, modifiers,
                                                          nEulerStepsAfterSingularity, minEulerDomainAfterSingularity,
                                                          stepRates, beforeTheJumps);
    if (beforeTheJumps) lvPdeSlicesBeforeTheJumps(*beforeTheJumps, ownChanges, dividendModifiers, logSpotGrid);
}

LocalVolPdePricer::Cache::Cache(const ptime& valDate, const Grid1D& timeGrid, const Grid1D& logSpotGrid,
                                const Grid1D& spotGrid, const Matrix& diff, const Matrix& conv, const Matrix& reac,
                                const Matrix& inhom, const Numerics::FiniteDifference::PdeStepRates& stepRates,
                                const std::shared_ptr<const DiscountCurve>& dsc,
                                const std::shared_ptr<const DayCounter>& dayCounter, const Modifiers& modifiers,
                                std::size_t nEulerSteps, bool exceptionBarrierNotInGrid, double minEulerDomain)
    : valDate_(valDate),
      timeGrid_(timeGrid),
      logSpotGrid_(logSpotGrid),
      spotGrid_(spotGrid),
      diff_(diff),
      conv_(conv),
      reac_(reac),
      inhom_(inhom),
      stepRates_(stepRates),
      modifiers_(modifiers),
      dayCounter_(dayCounter),
      dsc_(dsc),
      nEulerSteps_(nEulerSteps),
      exceptionBarrierNotInGrid_(exceptionBarrierNotInGrid),
      minEulerDomain_(minEulerDomain) {}

std::string LocalVolPdePricer::Cache::keyOf(const std::string& id, const BarrierSchedule* barriers,
                                            const ExerciseSchedule* exercise, const PayoffStructure* payoff) const {
    // The objects are alive for the whole outer solve, so their addresses
    // identify them; the grids and coefficient matrices name the market.
    std::ostringstream key;
    key << id << '|' << static_cast<const void*>(payoff) << '|' << static_cast<const void*>(barriers) << '|'
        << static_cast<const void*>(exercise) << '|' << static_cast<const void*>(&timeGrid_) << '|'
        << static_cast<const void*>(&logSpotGrid_) << '|' << static_cast<const void*>(&diff_) << '|'
        << static_cast<const void*>(&conv_) << '|' << static_cast<const void*>(&reac_) << '|'
        << static_cast<const void*>(&inhom_) << '|' << static_cast<const void*>(dsc_.get());
    return key.str();
}

const LocalVolPdePricer::Matrix& LocalVolPdePricer::Cache::getPriceSurface(
    const std::string& id, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const ExerciseSchedule>& exercise, const std::shared_ptr<const PayoffStructure>& payoff) {
    const std::string key = keyOf(id, barriers.get(), exercise.get(), payoff.get());
    const auto found = surfaces_.find(key);
    if (found != surfaces_.end()) {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::Cache::getPriceSurface: " << id << " found in cache.";
        return *found->second;
    }
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::Cache::getPriceSurface: " << id
                   << " not found in cache, surface will be computed.";
    auto surface = std::make_shared<Matrix>();
    std::vector<LUType::Type> luTypes;
    Matrix exerciseValues;
    ExerciseWindows windows;
    if (exercise) {
        windows = exerciseWindowsOf(*exercise, valDate_, *dayCounter_, spotGrid_);
        setLUType(luTypes, exerciseValues, windows, spotGrid_.size(), timeGrid_);
    }
    Slices before;
    computePriceSurface(id, *surface, valDate_, logSpotGrid_, spotGrid_, timeGrid_, barriers, payoff, diff_, conv_,
                        reac_, inhom_, stepRates_, exerciseValues, dsc_, luTypes, modifiers_, dayCounter_, *this,
                        nEulerSteps_, exceptionBarrierNotInGrid_, minEulerDomain_, &before,
                        exercise ? &windows : nullptr);
    // Only the dividends' times are kept: the product's own conditions at
    // other times are part of its value there.
    beforeDividends_[key].swap(before);
    surfaces_[key] = surface;
    return *surface;
}

const LocalVolPdePricer::Slices& LocalVolPdePricer::Cache::getSlicesBeforeDividends(
    const std::string& id, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const ExerciseSchedule>& exercise, const std::shared_ptr<const PayoffStructure>& payoff) {
    getPriceSurface(id, barriers, exercise, payoff);
    return beforeDividends_[keyOf(id, barriers.get(), exercise.get(), payoff.get())];
}

}  // namespace Finance
}  // namespace Zureduzad
