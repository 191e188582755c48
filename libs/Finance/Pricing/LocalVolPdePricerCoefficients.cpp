// Coefficients of LocalVolPdePricer: diffusion, convection and reaction from
// the local volatility, the rates and the quanto drift; the recovery term;
// the exercise types and values of early exercise.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/StorageLease.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::LUType;

namespace {

typedef LocalVolPdePricer::Grid1D LvPdeGrid;

// Interval rates ln(P(t_i) / P(t_i+1)) / (t_i+1 - t_i) of a curve on the time grid.
void lvPdeIntervalRates(std::vector<double>& rates, const DiscountCurve& curve, const ptime& valDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const LvPdeGrid& timeGrid) {
    const std::size_t nT = timeGrid.size();
    rates.assign(nT, 0.0);
    if (nT < 2) return;
    std::vector<double> df;
    curve.value(df, valDate, dayCounter, timeGrid);
    for (std::size_t i = 0; i + 1 < nT; ++i) rates[i] = std::log(df[i] / df[i + 1]) / (timeGrid[i + 1] - timeGrid[i]);
}

// Per spot node, the engine's three-point first and second derivatives in
// x = ln S of e^x, over e^x: 1 + O(h^2), but far from 1 where the grid is
// coarse (a call at 250 % over ten years lives where the spacing is 0.6).
// The convection is fitted with them so that the discrete operator takes
// S itself exactly: the stock grows at its drift however coarse the grid,
// and with it every value linear in the spot (forward contracts, deep
// in-the-money options, put-call parity) stays on its line.
// Computed once per spot grid, in storage the process keeps: a pricing's
// solves share one.
struct LvPdeSpotFactors {
    std::vector<double> nodes, inverseSlope, curvature;
};

const LvPdeSpotFactors& lvPdeSpotStencilFactors(LvPdeSpotFactors& factors, const LvPdeGrid& spotGrid) {
    const std::vector<double>& x = spotGrid.getGridPoints();
    if (factors.nodes == x && factors.inverseSlope.size() == x.size()) return factors;
    const std::size_t n = x.size();
    factors.nodes = x;
    factors.inverseSlope.assign(n, 1.0);
    factors.curvature.assign(n, 1.0);
    if (n < 2) return factors;
    // Per cell k: its width in ln S and e^(+-width) - 1.
    std::vector<double> h(n - 1), up(n - 1), down(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = std::log(x[k + 1] / x[k]);
        up[k] = std::expm1(h[k]);
        down[k] = std::expm1(-h[k]);
    }
    for (std::size_t j = 0; j < n; ++j) {
        // The stencil's left and right cells (the end nodes take their one
        // cell on both sides).
        const std::size_t left = j == 0 ? 0 : j - 1, right = j == n - 1 ? n - 2 : j;
        const double span = h[left] + h[right];
        factors.inverseSlope[j] = span / (up[right] - down[left]);
        factors.curvature[j] = 2.0 / span * (down[left] / h[left] + up[right] / h[right]);
    }
    return factors;
}

// The local volatility of a surface that is flat in strike and time and
// whose forward curve has no dividends (the volatility of S itself then
// equals that of S - D): its one volatility; not-a-number for any other
// surface, derived classes included.
double lvPdeFlatLocalVolatility(const VolatilitySurface& vol) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (typeid(vol) != typeid(VolatilitySurface) || vol.getBackBone()) return none;
    if (!vol.getForwardCurve() || vol.getForwardCurve()->getDIV()) return none;
    const auto* flat = dynamic_cast<const VolatilityParametrizationFlat*>(vol.getVolParametrization().get());
    return flat && typeid(*flat) == typeid(VolatilityParametrizationFlat) ? flat->getVol() : none;
}

LUType::Type lvPdeLuTypeOf(const PayoffStructure& payoff) {
    switch (OptionType::fromString(payoff.getOptionType())) {
        case OptionType::Call:
        case OptionType::LongStock:
            return LUType::AmericanCall;
        case OptionType::Put:
        case OptionType::Rebate:
            return LUType::AmericanPut;
        case OptionType::ShortStock:
            return static_cast<LUType::Type>(3);
        case OptionType::ShortRebate:
            return static_cast<LUType::Type>(4);
        default:
            ZUR_THROW("Solver for early exercise for products different to Call or Put not implemented");
    }
}

// The local volatility of every step at the spot nodes into sigma, or, on a
// flat surface without dividends, its one volatility into flatRow (true).
bool lvPdeLocalVolatilities(LocalVolPdePricer::Matrix& sigma, std::vector<double>& flatRow, const ptime& valDate,
                            const LvPdeGrid& timeGrid, const LvPdeGrid& spotGrid,
                            const std::shared_ptr<const VolatilitySurface>& vol) {
    const auto& dc = vol->getDayCounter();
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    // A flat surface without dividends has its one volatility as local
    // volatility everywhere: no total-variance grid and no differencing.
    const double flatVol = lvPdeFlatLocalVolatility(*vol);
    const bool flat = !std::isnan(flatVol);
    if (flat) {
        // The limits of the general path, so that a volatility prices the
        // same whichever form of surface holds it.
        const double variance = flatVol * flatVol;
        if (variance > LocalVolParameters::kMaxLocalVariance)
            LocalVolParameters::warnLocalVarianceCapped("LocalVolPdePricer::computePdeCoefficients",
                                                        vol->getObjectId(), nT * nS, nT * nS, variance);
        flatRow.assign(nS, std::sqrt(std::min(std::max(variance, LocalVolParameters::kMinLocalVariance),
                                              LocalVolParameters::kMaxLocalVariance)));
    } else {
        // One local volatility per step, taken over the step's interval and
        // read by both halves of it, as the rates are: the step takes the
        // variance the surface adds over it, also where the local variance
        // varies fast or is singular (an SSVI smile off the money grows its
        // total variance as sqrt(t) near the valuation date).
        const LocalVolParametersFromImpliedVol localVol(valDate, dc, vol);
        localVol.computeStepLocalVolatilitySminusDdivS(sigma, timeGrid, spotGrid, vol->getForwardCurve(), false);
    }
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: local-volatility grid computed";
    return flat;
}

// The rates of the curves over every step (reaction, drift and the default
// intensity that scales the recovery term), the drift fitted to the grid.
void lvPdeStepRates(Numerics::FiniteDifference::PdeStepRates& stepRates, const LvPdeSpotFactors& fitted,
                    const ptime& valDate, const LvPdeGrid& timeGrid, const ForwardCurve& fwd,
                    const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const DayCounter>& dc) {
    const std::size_t nT = timeGrid.size();
    // The rates of the curves over every step.
    std::vector<double> r(nT, 0.0), d(nT, 0.0), b(nT, 0.0), h(nT, 0.0);
    if (fwd.getIR()) lvPdeIntervalRates(r, *fwd.getIR(), valDate, dc, timeGrid);
    if (dsc) lvPdeIntervalRates(d, *dsc, valDate, dc, timeGrid);
    if (fwd.getBC()) lvPdeIntervalRates(b, *fwd.getBC(), valDate, dc, timeGrid);
    if (fwd.getSC()) lvPdeIntervalRates(h, *fwd.getSC(), valDate, dc, timeGrid);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: step rates of the curves computed"
                   << (fwd.getIR() ? "" : ", no funding curve") << (dsc ? "" : ", no discount curve")
                   << (fwd.getBC() ? "" : ", no borrow curve") << (fwd.getSC() ? "" : ", no survival curve");
    const std::size_t nSteps = nT > 0 ? nT - 1 : 0;
    stepRates.reaction.resize(nSteps);
    stepRates.drift.resize(nSteps);
    stepRates.driftWeights = fitted.inverseSlope;
    for (std::size_t i = 0; i < nSteps; ++i) {
        stepRates.reaction[i] = -(d[i] + h[i]);
        stepRates.drift[i] = r[i] + h[i] - b[i];
    }
    // The default intensity of a step scales the recovery term.
    const bool anyIntensity = std::any_of(h.begin(), h.end(), [](double x) { return x != 0.0; });
    if (anyIntensity) {
        stepRates.sourceScale.assign(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(nSteps));
    } else {
        stepRates.sourceScale.clear();
    }
}

// The forward fx volatility of every step (none without an fx surface).
std::vector<double> lvPdeFxStepVolatilities(const std::shared_ptr<const VolatilitySurface>& fxVol,
                                            const ptime& valDate, const DayCounter& dayCounter,
                                            const LvPdeGrid& timeGrid) {
    const std::size_t nT = timeGrid.size();
    std::vector<double> v(nT, 0.0);
    if (fxVol) {
        std::vector<double> var(nT, 0.0);
        for (std::size_t i = 1; i < nT; ++i) {
            const double s = fxVol->calcImpliedVol(valDate, dayCounter.date(valDate, timeGrid[i]), 1.0);
            var[i] = s * s * timeGrid[i];
        }
        for (std::size_t i = 0; i + 1 < nT; ++i) {
            const double radicand = (var[i + 1] - var[i]) / (timeGrid[i + 1] - timeGrid[i]);
            // A total variance that falls between two nodes has no forward
            // volatility: the interval takes none rather than a NaN.
            v[i] = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
        }
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: fx volatility grid computed";
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: Empty fxVol -> no quanto product";
    }
    return v;
}

}  // namespace

bool LocalVolPdePricer::coefficientsConstantInTime(const VolatilitySurface& vol,
                                                   const std::shared_ptr<const VolatilitySurface>& fxVol) {
    return !fxVol && !std::isnan(lvPdeFlatLocalVolatility(vol));
}

void LocalVolPdePricer::computePdeCoefficients(Matrix& diff, Matrix& conv, Matrix& reac,
                                               Numerics::FiniteDifference::PdeStepRates& stepRates, Matrix& sigma,
                                               const ptime& valDate, double /*spot*/, const Grid1D& timeGrid,
                                               const Grid1D& spotGrid,
                                               const std::shared_ptr<const VolatilitySurface>& vol,
                                               const std::shared_ptr<const DiscountCurve>& dsc,
                                               const std::shared_ptr<const VolatilitySurface>& fxVol, double qtoCorr) {
    const auto& dc = vol->getDayCounter();
    const auto& fwd = vol->getForwardCurve();
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    std::vector<double> flatRow;
    const bool flat = lvPdeLocalVolatilities(sigma, flatRow, valDate, timeGrid, spotGrid, vol);

    const std::size_t nSteps = nT > 0 ? nT - 1 : 0;
    Utilities::StorageLease<LvPdeSpotFactors> factors;
    const LvPdeSpotFactors& fitted = lvPdeSpotStencilFactors(factors.get(), spotGrid);
    lvPdeStepRates(stepRates, fitted, valDate, timeGrid, *fwd, dsc, dc);

    const std::vector<double> v = lvPdeFxStepVolatilities(fxVol, valDate, *dc, timeGrid);
    // The rates are the steps': no reaction at the time points. The
    // diffusion and convection hold over the steps, one row each (the
    // engine reads row k in both halves of step k); a flat surface without a
    // quanto drift has one row for every step.
    reac.resize(0, 0, false);
    const std::size_t nRows = coefficientsConstantInTime(*vol, fxVol) ? std::min<std::size_t>(nT, 1)
                                                                      : std::max<std::size_t>(nSteps, 1);
    diff.resize(nRows, nS, false);
    conv.resize(nRows, nS, false);
    const double* inverseSlope = fitted.inverseSlope.data();
    const double* curvature = fitted.curvature.data();
    // Row-major storage: one contiguous row per step.
    for (std::size_t i = 0; i < nRows; ++i) {
        // Step i: its local volatility and the fx volatility over it.
        const double quanto = qtoCorr * v[i];
        const double* sigmaRow = flat ? flatRow.data() : &sigma.data()[i * nS];
        double* diffRow = &diff.data()[i * nS];
        double* convRow = &conv.data()[i * nS];
        for (std::size_t j = 0; j < nS; ++j) {
            const double s = sigmaRow[j];
            const double halfVar = 0.5 * s * s;
            diffRow[j] = halfVar;
            // With the step's drift times inverseSlope: -halfVar - quanto s
            // fitted, conv D1(e^x) + diff D2(e^x) = (drift - quanto s) e^x
            // on the grid.
            convRow[j] = (-quanto * s - halfVar * curvature[j]) * inverseSlope[j];
        }
    }
    if (Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT) {
        writeDiagnosticFile("diff.txt", diff);
        writeDiagnosticFile("conv.txt", conv);
        // The reaction of every step (one row per step).
        Matrix stepReaction(nSteps, 1);
        for (std::size_t i = 0; i < nSteps; ++i) stepReaction(i, 0) = stepRates.reaction[i];
        writeDiagnosticFile("reac.txt", stepReaction);
        writeDiagnosticFile("timeGrid.txt", timeGrid);
        writeDiagnosticFile("spotGrid.txt", spotGrid);
    }
}

void LocalVolPdePricer::computeInhomogenuousTerm(Matrix& inhom, const ptime& valDate, const Grid1D& timeGrid,
                                                 std::size_t nS, const std::shared_ptr<const BarrierSchedule>& barriers,
                                                 const std::shared_ptr<const PayoffStructure>& payoff,
                                                 const std::shared_ptr<const DayCounter>& dayCounter,
                                                 const std::shared_ptr<const DiscountCurve>& dsc,
                                                 const std::vector<double>& intensity) {
    const std::size_t nT = timeGrid.size();
    const bool anyIntensity = std::any_of(intensity.begin(), intensity.end(), [](double h) { return h != 0.0; });
    if (nT == 0 || !anyIntensity) {
        // Without default intensity there is no recovery term.
        inhom.resize(0, 0, false);
        return;
    }
    // Every row is written below.
    inhom.resize(nT, nS, false);
    // The recovery's value at every node; the steps' intensities scale it.
    const ptime last = dayCounter->date(valDate, timeGrid[nT - 1]);
    const double recovery = payoff->value(0.0);
    for (std::size_t i = 0; i < nT; ++i) {
        const ptime ti = dayCounter->date(valDate, timeGrid[i]);
        const double R = dsc ? recovery * dsc->valueFwd(valDate, ti, last) : recovery;
        for (std::size_t j = 0; j < nS; ++j) inhom(i, j) = R;
    }
    if (!barriers) return;
    for (std::size_t m = 0; m < nT; ++m) {
        const ptime tm = dayCounter->date(valDate, timeGrid[m]);
        for (const auto& b : barriers->getDownBarriers()) {
            // In force at the node by the grid's rule, not by the date the
            // node's time rounds to.
            if (b->getEndDate() < valDate) continue;
            const double start = b->getStartDate() < valDate ? 0.0 : dayCounter->yf(valDate, b->getStartDate());
            if (!Numerics::FiniteDifference::PdeTimeNodes::inForceAt(start, dayCounter->yf(valDate, b->getEndDate()), timeGrid[m])) continue;
            const auto& bp = b->getBarrierPayoff();
            if (bp->getBarriers())
                ZUR_THROW("Survival curve for barrier instruments that knock into a new barrier instrument is not yet "
                          "supported");
            double R = bp->getPayoff()->value(0.0);
            if (dsc && !bp->getExpiry().is_not_a_date_time()) R *= dsc->valueFwd(valDate, tm, bp->getExpiry());
            for (std::size_t j = 0; j < nS; ++j) inhom(m, j) = R;
        }
    }
}

LocalVolPdePricer::ExerciseWindows LocalVolPdePricer::exerciseWindowsOf(const ExerciseSchedule& exercise,
                                                                         const ptime& valDate,
                                                                         const DayCounter& dayCounter,
                                                                         const Grid1D& spots) {
    const std::size_t n = exercise.getStartDates().size();
    ExerciseWindows windows;
    windows.start.assign(n, 0.0);
    windows.end.assign(n, 0.0);
    windows.live.assign(n, 0);
    windows.holder.assign(n, 0);
    windows.oneDate.assign(n, 0);
    windows.types.assign(n, LUType::Regular);
    windows.values.resize(n);
    for (std::size_t w = 0; w < n; ++w) {
        const ptime& startDate = exercise.getStartDates()[w];
        const ptime& endDate = exercise.getEndDates()[w];
        const PayoffStructure& payoff = *exercise.getPayoffs()[w];
        payoff.value(windows.values[w], spots);
        windows.types[w] = lvPdeLuTypeOf(payoff);
        windows.holder[w] = exerciseRaises(payoff) ? 1 : 0;
        windows.oneDate[w] = startDate == endDate ? 1 : 0;
        if (endDate < valDate) continue;
        windows.live[w] = 1;
        windows.start[w] = startDate < valDate ? 0.0 : dayCounter.yf(valDate, startDate);
        windows.end[w] = dayCounter.yf(valDate, endDate);
    }
    return windows;
}

LocalVolPdePricer::ExerciseRights LocalVolPdePricer::exerciseRightsAt(const ExerciseWindows& windows, double t,
                                                                      bool bounds, RightsAt when) {
    using Numerics::FiniteDifference::PdeTimeNodes;
    ExerciseRights rights;
    for (std::size_t w = 0; w < windows.live.size(); ++w) {
        if (!windows.live[w]) continue;
        const double start = windows.start[w], end = windows.end[w];
        if (!(when == RightsAt::StepAfter ? PdeTimeNodes::inForceOver(start, end, t)
                                          : PdeTimeNodes::inForceAt(start, end, t, when == RightsAt::JustBefore)))
            continue;
        const bool holder = windows.holder[w] != 0;
        std::vector<double>& bound = holder ? rights.floor : rights.cap;
        if (holder ? !rights.holder : !rights.issuer) {
            (holder ? rights.holderType : rights.issuerType) = windows.types[w];
            (holder ? rights.holder : rights.issuer) = true;
            if (bounds) bound = windows.values[w];
            continue;
        }
        if (!bounds) continue;
        // The holder takes the best of their rights, the issuer the lowest.
        const std::vector<double>& values = windows.values[w];
        for (std::size_t j = 0; j < bound.size(); ++j)
            bound[j] = holder ? std::max(bound[j], values[j]) : std::min(bound[j], values[j]);
    }
    return rights;
}

void LocalVolPdePricer::setLUType(std::vector<LUType::Type>& luTypes, Matrix& exerciseValues, const ptime& valDate,
                                  const std::shared_ptr<const ExerciseSchedule>& exercise,
                                  const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& spotGrid,
                                  const Grid1D& timeGrid) {
    if (!exercise) {
        luTypes.clear();
        return;
    }
    setLUType(luTypes, exerciseValues, exerciseWindowsOf(*exercise, valDate, *dayCounter, spotGrid), spotGrid.size(),
              timeGrid);
}

bool LocalVolPdePricer::ExerciseWindows::endsInside(std::size_t w, double T) const {
    return live[w] && Numerics::FiniteDifference::PdeTimeNodes::after(T, end[w]);
}

void LocalVolPdePricer::setLUType(std::vector<LUType::Type>& luTypes, Matrix& exerciseValues,
                                  const ExerciseWindows& windows, std::size_t nS, const Grid1D& timeGrid) {
    const std::size_t nT = timeGrid.size();
    luTypes.assign(nT > 0 ? nT - 1 : 0, LUType::Regular);
    // Rows outside the exercise windows are read by no step; one window
    // (an American option) has one row for every step.
    const bool oneRow = windows.live.size() == 1;
    exerciseValues.resize(oneRow ? 1 : (nT > 0 ? nT - 1 : 0), nS, false);
    if (oneRow) std::copy(windows.values[0].begin(), windows.values[0].end(), &exerciseValues.data()[0]);
    // Every window in force over a step, whatever its place in the
    // schedule; where the holder's and the issuer's rights meet, the step's
    // solve takes the issuer's and a projection after it the holder's.
    for (std::size_t i = 0; i + 1 < nT; ++i) {
        ExerciseRights rights = exerciseRightsAt(windows, timeGrid[i], !oneRow, RightsAt::StepAfter);
        if (!rights.holder && !rights.issuer) continue;
        luTypes[i] = rights.issuer ? rights.issuerType : rights.holderType;
        // Under a conversion the value rises with the spot and the call
        // binds above a spot: the solve projects from the right.
        if (rights.issuer && rights.holder && rights.holderType == LUType::AmericanCall)
            luTypes[i] = LUType::UpperObstacleFromRight;
        if (oneRow) continue;
        std::vector<double>& row = rights.issuer ? rights.cap : rights.floor;
        // A called holder may still convert or put: the issuer's call caps
        // the value at the holder's exercise value where that is higher, so
        // that the solve's projection and the floor after it agree.
        if (rights.issuer && rights.holder)
            for (std::size_t j = 0; j < nS; ++j) row[j] = std::max(row[j], rights.floor[j]);
        std::copy(row.begin(), row.end(), &exerciseValues.data()[i * nS]);
    }
}

bool LocalVolPdePricer::exerciseRaises(const PayoffStructure& payoff) {
    const LUType::Type type = lvPdeLuTypeOf(payoff);
    return type == LUType::AmericanCall || type == LUType::AmericanPut;
}

}  // namespace Finance
}  // namespace Zureduzad
