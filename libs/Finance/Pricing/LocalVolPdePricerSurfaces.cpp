// Price surfaces of LocalVolPdePricer: the outer solve that assembles grids,
// dividend jumps, exercise types and coefficients, the inner solve with the
// barrier conditions, and the memo of the nested products' surfaces.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/Pde1D.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::BoundaryCondition1D;
using Numerics::FiniteDifference::LUType;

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

double LocalVolPdePricer::keptGridValues(const Matrix& priceSurface, std::size_t nT) {
    // Matrices over the same time grid (a row per time point or per step)
    // are refilled in place: the spot grid goes with the time grid.
    const auto onTheGrid = [nT](std::size_t rows) { return rows > 1 && (rows == nT || rows + 1 == nT); };
    const Workspace& work = workspace();
    double kept = 0.0;
    for (const Matrix* m : {&priceSurface, &work.diff, &work.conv, &work.localVol, &work.reac, &work.inhom,
                            &work.exerciseValues})
        if (onTheGrid(m->size1())) kept += static_cast<double>(m->data().size());
    if (onTheGrid(LocalVolParametersFromImpliedVol::keptTotalVarianceRows()))
        kept += static_cast<double>(LocalVolParametersFromImpliedVol::keptTotalVarianceValues());
    return kept;
}

void LocalVolPdePricer::requireGridMemory(const std::string& id, const Matrix& priceSurface, std::size_t nT,
                                          std::size_t nS, double matrices, bool constantInTime,
                                          std::size_t nTimeStepsPerYear, std::size_t nSpotSteps) {
    const std::string what = "LocalVolPdePricer: " + id + ": the grid of " + std::to_string(nT) +
                             " time points (nTimeStepsPerYear " + std::to_string(nTimeStepsPerYear) + ") by " +
                             std::to_string(nS) + " spot points (nSpotSteps " + std::to_string(nSpotSteps) + ")";
    const double values = static_cast<double>(nT) * static_cast<double>(nS);
    const double need = matrices * values;
    const double kept = keptGridValues(priceSurface, nT);
    // The peak of this thread's solves so far, of which the kept storage is
    // the rest: a later solve raises it only by what it holds beyond.
    thread_local double threadPeak = 0.0;
    if (kept <= 0.0) {
        Utilities::MemoryLimit::require(need, sizeof(double), what);
        threadPeak = std::max(threadPeak, need);
        return;
    }
    // Off a flat surface, mapping the local volatility onto the spots holds
    // a matrix of local variances until it returns: in a fresh solve before
    // the other matrices exist, in a solve on kept storage on top of it.
    double fresh = need > kept ? need - kept : 0.0;
    if (!constantInTime) fresh = std::max(fresh, values);
    const double peak = kept + fresh;
    Utilities::MemoryLimit::requireBeyondKept(fresh, peak > threadPeak ? peak - threadPeak : 0.0, sizeof(double),
                                              what);
    threadPeak = std::max(threadPeak, peak);
}

// The forward on the next ex-date, where the spot is after the jump: as a
// node of the spot grid it stands where the spot of a solve from that date
// stands on the same grid (theta across the ex-date compares the two).
std::vector<double> LocalVolPdePricer::spotsAfterTheNextDividend(const ptime& valDate, const ptime& expiry,
                                                                 const VolatilitySurface& vol) {
    const auto& fwd = vol.getForwardCurve();
    if (!fwd || !fwd->getDIV()) return {};
    ptime next;
    for (const ptime& ex : fwd->getDIV()->getExDates())
        if (valDate < ex && ex < expiry && (next.is_not_a_date_time() || ex < next)) next = ex;
    if (next.is_not_a_date_time()) return {};
    return {fwd->value(valDate, next)};
}

void LocalVolPdePricer::computePriceSurface(
    const std::string& id, Matrix& priceSurface, Grid1D& logSpotGrid, Grid1D& spotGrid, Grid1D& timeGrid,
    const ptime& valDate, double spot, const ptime& expiry, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff, const std::shared_ptr<const ExerciseSchedule>& exercise,
    const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const DiscountCurve>& dsc,
    std::size_t nTimeStepsPerYear, double nStdDev, double nStdDevLimit, std::size_t nSpotSteps,
    std::size_t nEulerStepsAfterSingularity, const std::shared_ptr<const VolatilitySurface>& fxVol, double qtoCorr,
    bool exceptionBarrierNotInGrid, double minEulerDomainAfterSingularity) {
    ZUR_REQUIRE(vol && vol->getForwardCurve(), "LocalVolPdePricer::computePriceSurface: " << id
                                                                                          << " needs a volatility surface with a forward curve");
    ZUR_REQUIRE(payoff, "LocalVolPdePricer::computePriceSurface: " << id << " needs a payoff");
    const auto& dayCounter = vol->getDayCounter();
    if (timeGrid.empty()) {
        computeTimeGrid(timeGrid, valDate, expiry, barriers, vol, static_cast<int>(nTimeStepsPerYear), exercise,
                        nEulerStepsAfterSingularity, minEulerDomainAfterSingularity);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": Time grid computed, size() = " << timeGrid.size();
    }
    if (expiry - valDate < shortDuration() && exceptionBarrierNotInGrid) {
        exceptionBarrierNotInGrid = false;
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": exceptionBarrierNotInGrid set to false due to a short duration ";
    }
    if (logSpotGrid.empty()) {
        const double T = timeGrid[timeGrid.size() - 1];
        computeLogSpotAndSpotGrid(logSpotGrid, spotGrid, spot, barriers, payoff, T, nStdDev, nStdDevLimit, nSpotSteps,
                                  computeGridVolatility(valDate, T, *vol, payoff->getPayoffSpots(), nStdDev),
                                  spotsAfterTheNextDividend(valDate, expiry, *vol),
                                  hasSmile(valDate, expiry, *vol));
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": LogSpotGrid computed, size() = " << logSpotGrid.size() << ", spotMin: " << spotGrid[0]
                       << ", spotMax: " << spotGrid[spotGrid.size() - 1] << ", nStdDev: " << nStdDev
                       << ", nStdDevLimit: " << nStdDevLimit;
    }
    requireGridMemory(id, priceSurface, timeGrid.size(), logSpotGrid.size(), gridMatrices(*vol, fxVol, exercise),
                      coefficientsConstantInTime(*vol, fxVol), nTimeStepsPerYear, nSpotSteps);
    const auto& fwd = vol->getForwardCurve();
    Modifiers dividendModifiers;
    if (fwd->getDIV()) {
        createDividendJumpConditions(dividendModifiers, valDate, expiry, timeGrid, dayCounter, fwd->getDIV(),
                                     fwd->getIR(), fwd->getSC());
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": DividendJumpConditions created";
    }
    // The matrices of one outer solve live in the thread's workspace.
    Workspace& work = workspace();
    std::vector<LUType::Type> luTypes;
    Matrix& exerciseValues = work.exerciseValues;
    // The nested products take the dividends alone; this one's own exercise
    // at the final time joins them for its own solve.
    Modifiers modifiers = dividendModifiers;
    if (exercise) {
        setLUType(luTypes, exerciseValues, valDate, exercise, dayCounter, spotGrid, timeGrid);
        addExerciseAtFinalTime(modifiers, valDate, exercise, dayCounter, spotGrid, timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": LUTypes set";
    } else {
        exerciseValues.resize(0, 0, false);
    }
    const bool oneRow = coefficientsConstantInTime(*vol, fxVol);
    Matrix& diff = oneRow ? work.diffOneRow : work.diff;
    Matrix& conv = oneRow ? work.convOneRow : work.conv;
    Matrix& reac = work.reac;
    Matrix& inhom = work.inhom;
    Numerics::FiniteDifference::PdeStepRates& stepRates = work.stepRates;
    computePdeCoefficients(diff, conv, reac, stepRates, valDate, spot, timeGrid, spotGrid, vol, dsc, fxVol, qtoCorr);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": PdeCoefficients computed";
    computeInhomogenuousTerm(inhom, valDate, timeGrid, spotGrid.size(), barriers, payoff, dayCounter, dsc,
                             stepRates.sourceScale);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": inhomogeneousTerm computed";

    Cache cache(valDate, timeGrid, logSpotGrid, spotGrid, diff, conv, reac, inhom, stepRates, dsc, dayCounter,
                dividendModifiers, nEulerStepsAfterSingularity, exceptionBarrierNotInGrid,
                minEulerDomainAfterSingularity);
    computePriceSurface(id, priceSurface, valDate, logSpotGrid, spotGrid, timeGrid, barriers, payoff, diff, conv, reac,
                        inhom, stepRates, exerciseValues, dsc, luTypes, modifiers, dayCounter, cache,
                        nEulerStepsAfterSingularity, exceptionBarrierNotInGrid, minEulerDomainAfterSingularity);
}

namespace {

// The payoff f(e^x) over [u, v] in x = ln S, where no payoff point lies
// inside: f is a + b S there, fitted at two inner points, and integrated
// exactly. Returns the integral and the piece (a, b).
struct LvPdePiece {
    double a, b;
};

LvPdePiece lvPdePieceOf(const PayoffStructure& payoff, double u, double v) {
    const double s1 = std::exp(u + (v - u) / 3.0), s2 = std::exp(u + 2.0 * (v - u) / 3.0);
    const double f1 = payoff.value(s1), f2 = payoff.value(s2);
    const double b = (f2 - f1) / (s2 - s1);
    return {f1 - b * s1, b};
}

double lvPdeIntegral(const LvPdePiece& p, double u, double v) { return p.a * (v - u) + p.b * (std::exp(v) - std::exp(u)); }

}  // namespace

// A kink sampled at the nodes enters the solution by an error that depends
// on its place between two nodes (a hundredth of a price's curvature at the
// default grid, 3 % of a gamma whose bumped solves see the strike move
// against the nodes); taken by its mean over the node's volume it enters by
// its mass, and the error varies smoothly with the place.
void LocalVolPdePricer::averagePayoffAtItsPoints(std::vector<double>& g, const PayoffStructure& payoff,
                                                 const Grid1D& logSpotGrid) {
    const std::vector<double>& x = logSpotGrid.getGridPoints();
    const std::size_t n = x.size();
    if (n < 3 || g.size() != n) return;
    std::vector<double> knots;
    for (double k : payoff.getPayoffSpots())
        if (k > 0.0 && std::isfinite(k)) knots.push_back(std::log(k));
    std::sort(knots.begin(), knots.end());
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double lo = 0.5 * (x[i - 1] + x[i]), hi = 0.5 * (x[i] + x[i + 1]);
        auto first = std::upper_bound(knots.begin(), knots.end(), lo);
        const auto last = std::lower_bound(knots.begin(), knots.end(), hi);
        if (first == last) continue;
        // The volume cut at the payoff points inside it.
        double integral = 0.0, u = lo, own = 0.0;
        int pieces = 0;
        std::vector<double> cuts(first, last);
        cuts.push_back(hi);
        for (double c : cuts) {
            if (c > u) {
                const LvPdePiece piece = lvPdePieceOf(payoff, u, c);
                integral += lvPdeIntegral(piece, u, c);
                // The piece or pieces through the node.
                if (u <= x[i] && x[i] <= c) {
                    own += lvPdeIntegral(piece, lo, hi) - (piece.a + piece.b * std::exp(x[i])) * (hi - lo);
                    ++pieces;
                }
            }
            u = c;
        }
        if (pieces == 0) continue;
        g[i] += (integral - own / pieces) / (hi - lo) - g[i];
    }
}

void LocalVolPdePricer::computePriceSurface(
    const std::string& id, Matrix& priceSurface, const ptime& valDate, const Grid1D& logSpotGrid,
    const Grid1D& spotGrid, const Grid1D& timeGrid, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff, const Matrix& diff, const Matrix& conv, const Matrix& reac,
    const Matrix& inhom, const Numerics::FiniteDifference::PdeStepRates& stepRates, const Matrix& exerciseValues,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::vector<LUType::Type>& luTypes, const Modifiers& dividendModifiers,
    const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache, std::size_t nEulerStepsAfterSingularity,
    bool exceptionBarrierNotInGrid, double minEulerDomainAfterSingularity, Slices* beforeModifiers) {
    const std::vector<std::shared_ptr<BarrierDefinition> > none;
    std::vector<BoundaryCondition1D> lower, upper;
    CashflowMap cashflows, observations;
    computeBoundaryConditions(lower, valDate, spotGrid, timeGrid, barriers ? barriers->getDownBarriers() : none, dsc,
                              true, dayCounter, cache, exceptionBarrierNotInGrid, cashflows, &observations);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " lower boundary conditions computed";
    computeBoundaryConditions(upper, valDate, spotGrid, timeGrid, barriers ? barriers->getUpBarriers() : none, dsc,
                              false, dayCounter, cache, exceptionBarrierNotInGrid, cashflows, &observations);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " upper boundary conditions computed";
    std::vector<double> g;
    payoff->value(g, spotGrid);
    averagePayoffAtItsPoints(g, *payoff, logSpotGrid);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " finalPayoff computed";

    // At a date: the observations (lower side, then upper), its cash flows,
    // then the dividend's jump; at the final time the exercise comes first.
    Modifiers combined;
    const Modifiers* modifiers = &dividendModifiers;
    if (!cashflows.empty() || !observations.empty()) {
        combined = dividendModifiers;
        combined.resize(timeGrid.size());
        addConditionsAtDates(combined, observations, cashflows);
        modifiers = &combined;
    }
    Numerics::FiniteDifference::Pde1D::BackwardPde1DSolve(priceSurface, timeGrid, logSpotGrid, reac, conv, diff,
                                                          exerciseValues, inhom, g, lower, upper, luTypes, *modifiers,
                                                          nEulerStepsAfterSingularity, minEulerDomainAfterSingularity,
                                                          stepRates, beforeModifiers);
}

void LocalVolPdePricer::addConditionsAtDates(Modifiers& modifiers, const CashflowMap& observations,
                                             const CashflowMap& cashflows) {
    using Numerics::FiniteDifference::CombiningModifier;
    const std::size_t nT = modifiers.size();
    // The cash flows, then the observations, each put inside the grid
    // before what is at the node (so that the observations come first, then
    // the cash flows, then a dividend's jump, which carries them to the spot
    // before it), at the final time after it (the exercise there).
    for (const CashflowMap* map : {&cashflows, &observations}) {
        for (const auto& entry : *map) {
            auto& slot = modifiers[entry.first];
            if (!slot)
                slot = entry.second;
            else if (entry.first + 1 < nT)
                slot = std::make_shared<CombiningModifier>(entry.second, slot);
            else
                slot = std::make_shared<CombiningModifier>(slot, entry.second);
        }
    }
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
    Modifiers modifiers = modifiers_;
    if (exercise) {
        setLUType(luTypes, exerciseValues, valDate_, exercise, dayCounter_, spotGrid_, timeGrid_);
        addExerciseAtFinalTime(modifiers, valDate_, exercise, dayCounter_, spotGrid_, timeGrid_);
    }
    Slices before;
    computePriceSurface(id, *surface, valDate_, logSpotGrid_, spotGrid_, timeGrid_, barriers, payoff, diff_, conv_,
                        reac_, inhom_, stepRates_, exerciseValues, dsc_, luTypes, modifiers, dayCounter_, *this, nEulerSteps_,
                        exceptionBarrierNotInGrid_, minEulerDomain_, &before);
    // Only the dividends' times are kept: the product's own conditions at
    // other times are part of its value there.
    Slices& kept = beforeDividends_[key];
    for (auto& entry : before)
        if (entry.first < modifiers_.size() && modifiers_[entry.first]) kept[entry.first].swap(entry.second);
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
