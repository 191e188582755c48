// The verdict of the local-correlation calibration on the index's slices:
// the model's options at 80 to 120 % of the index spot at each slice's
// expiry, priced as the paths step the index, against the index's, with the
// noise of the paths they are measured on.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <sstream>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationFitStep.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// The expiries of a surface given by slices (a term or SSVI surface, one of
// time slices, or the slices of its backbone) on the time axis of the day
// counter from valDate; none for another surface.
std::vector<double> localCorrelationSliceTimes(const VolatilitySurface& surface, const DayCounter& dayCounter,
                                               const boost::posix_time::ptime& valDate) {
    const VolatilityParametrization* parametrization = surface.getVolParametrization().get();
    const std::vector<double>* times = nullptr;
    if (const auto* term = dynamic_cast<const VolatilityParametrizationTerm*>(parametrization))
        times = &term->expiryTimes();
    else if (const auto* slices = dynamic_cast<const VolatilityParametrizationTimeSlice*>(parametrization))
        times = &slices->getExpiryTimes();
    else if (surface.getBackBone())
        times = &surface.getBackBone()->expiryTimes();
    std::vector<double> out;
    if (!times) return out;
    // The surface counts from its own date with its own day counter.
    for (const double t : *times)
        out.push_back(dayCounter.yf(valDate, surface.getDayCounter()->date(surface.getCalibrationDate(), t)));
    return out;
}

// A row of the strike grid read at the strike, linearly between strikes.
double localCorrelationAtStrike(const Numerics::LinearAlgebra::Matrix& rows, std::size_t row, double strike,
                                const Numerics::Grid::Grid1D& strikes) {
    std::size_t i0 = 0, i1 = 0;
    double w0 = 0.0, w1 = 0.0;
    Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, strike, strikes,
                                                                         Numerics::Extrapolation::CONSTANT);
    return w0 * rows(row, i0) + w1 * rows(row, i1);
}

// Black's volatility of an undiscounted out-of-the-money option (put below
// the forward 1, call from it) at strike x, expiry t; where the price has
// none (beyond the bounds of a lognormal law), the volatility near `vol`
// that the option's vega there gives it.
double localCorrelationSliceVolatility(double price, double x, double t, double vol) {
    const OptionType::Type type = x < 1.0 ? OptionType::Put : OptionType::Call;
    try {
        return BlackScholes::calcImpliedVol(price, x, t, 1.0, 1.0, type, 1e-10);
    } catch (const std::exception&) {
        const double at = BlackScholes::calcEuropeanPrice(x, t, 1.0, 1.0, vol, type);
        const double vega = (BlackScholes::calcEuropeanPrice(x, t, 1.0, 1.0, vol + 1e-4, type) - at) * 1e4;
        return vega > 0.0 ? vol + (price - at) / vega : vol;
    }
}

}  // namespace

const std::vector<double>& UniversalPairLocalCorrelationCalibrationPricingFunction::sliceMoneyness() {
    static const std::vector<double> moneyness{0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15, 1.2};
    return moneyness;
}

double UniversalPairLocalCorrelationCalibrationPricingFunction::sliceBand(double moneyness) {
    return moneyness >= 0.9 - 1e-12 && moneyness <= 1.1 + 1e-12 ? 0.5 : 1.0;
}

PathGeneration::PathGeneratorParameter UniversalPairLocalCorrelationCalibrationPricingFunction::defaultDensity() {
    PathGeneration::PathGeneratorParameter density;
    density.numberOfSimulations = kDefaultPaths;
    density.numberOfTimeStepsPerYear = kDefaultStepsPerYear;
    return density;
}

// The slices' expiries, those the grid reaches after its start with the
// grid time each is judged at, and the lattices: spaced for the index's
// at-the-money variance to the last of them and its narrowest step.
void UniversalPairLocalCorrelationCalibrationPricingFunction::startSlices_() {
    sliceTimes_.clear();
    sliceIndices_.clear();
    sliceLaws_.clear();
    sliceReports_.clear();
    if (indexVolSurface_ && dayCounter_) sliceTimes_ = localCorrelationSliceTimes(*indexVolSurface_, *dayCounter_, valDate_);
    for (const double t : sliceTimes_) {
        if (!(t > timeGrid_.front() + 1e-10 && t <= timeGrid_.back() + 1e-10)) continue;
        sliceIndices_.push_back(std::lower_bound(timeGrid_.begin(), timeGrid_.end(), t - 1e-10) - timeGrid_.begin());
    }
    if (sliceIndices_.empty()) return;
    const std::size_t last = sliceIndices_.back();
    const double atTheMoney = localCorrelationAtStrike(indexImpliedVol_, last, indexForwards_[last], strikeGrid_);
    const double total = atTheMoney * atTheMoney * (timeGrid_[last] - timeGrid_.front());
    double narrowest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < last; ++k) {
        const double vol = localCorrelationAtStrike(indexLocalVol_, k, indexForwards_[k], strikeGrid_);
        if (vol > 0.0) narrowest = std::min(narrowest, vol * vol * (timeGrid_[k + 1] - timeGrid_[k]));
    }
    if (!(total > 0.0) || !(narrowest < std::numeric_limits<double>::infinity())) {
        sliceIndices_.clear();
        return;
    }
    const LocalVolatilityStepsImpliedVariance law(LocalVolatilityStepsImpliedVariance::spacing(total, narrowest),
                                                  8.0 * std::sqrt(total) + 0.5 * total);
    sliceLaws_.assign(kSliceGroups + 1, law);
}

// The step leaving the step's grid time, on all paths and on each group:
// the model's index local variance per strike (per unit of squared strike),
// the kernel average of the paths' variances (the index's own where no path
// is near); the slices judged at the next grid time are judged, and the
// lattices carried on while a slice lies ahead.
void UniversalPairLocalCorrelationCalibrationPricingFunction::advanceSlices_(const FitStep& step,
                                                                            const std::vector<double>& pathVariances) {
    const std::size_t k = step.timeIndex;
    if (sliceIndices_.empty() || k >= sliceIndices_.back()) return;
    const std::size_t K = step.K, groups = kSliceGroups;
    std::vector<double> sums((groups + 1) * K, 0.0), mass((groups + 1) * K, 0.0);
    for (std::size_t p = 0; p < step.N; ++p) {
        std::uint64_t i = 0;
        double omega = 0.0;
        computeFirstNonVanishingDecompositionFunction(i, omega, step.indexValues[p], strikeGrid_.getGridPoints());
        for (const std::size_t row : {std::size_t(0), 1 + p % groups}) {
            sums[row * K + i] += omega * pathVariances[p];
            mass[row * K + i] += omega;
            if (i + 1 < K) {
                sums[row * K + i + 1] += (1.0 - omega) * pathVariances[p];
                mass[row * K + i + 1] += 1.0 - omega;
            }
        }
    }
    std::vector<StartStep> steps(groups + 1);
    for (std::size_t row = 0; row <= groups; ++row) {
        StartStep& s = steps[row];
        s.dt = timeGrid_[k + 1] - timeGrid_[k];
        s.forward = step.forward;
        s.variance.resize(K);
        for (std::size_t i = 0; i < K; ++i) {
            const double mean = sums[row * K + i] / mass[row * K + i], K2 = strikeGrid_[i] * strikeGrid_[i];
            s.variance[i] = mass[row * K + i] > 0.0 ? std::max(mean, 0.0) / K2 : indexLocalVol_(k, i) * indexLocalVol_(k, i);
        }
    }
    for (std::size_t s = 0; s < sliceIndices_.size(); ++s)
        if (sliceIndices_[s] == k + 1) judgeSlice_(s, steps);
    if (k + 1 < sliceIndices_.back())
        for (std::size_t row = 0; row <= groups; ++row) sliceLaws_[row].advance(steps[row], strikeGrid_);
}

// The slice's options after the steps (the last one given, on all paths and
// on each group) against the index's, in implied volatility of the pure
// process: an option on the index struck at K is (F - D) / F options on
// its pure process over the forward, struck at the x-strike.
void UniversalPairLocalCorrelationCalibrationPricingFunction::judgeSlice_(std::size_t slice,
                                                                         const std::vector<StartStep>& steps) {
    const std::size_t j = sliceIndices_[slice];
    const double t = timeGrid_[j], F = indexForwards_[j], D = indexDividends_[j];
    const double spot = indexVolSurface_->getForwardCurve()->getRefSpot();
    const boost::posix_time::ptime date = dayCounter_->date(valDate_, t);
    const std::vector<double>& moneyness = sliceMoneyness();
    std::vector<double> relative;
    for (const double m : moneyness) relative.push_back(m * spot / F);
    std::vector<std::vector<double> > prices(steps.size());
    for (std::size_t row = 0; row < steps.size(); ++row)
        sliceLaws_[row].outOfTheMoney(steps[row], strikeGrid_, relative, prices[row]);

    SliceReport report;
    report.sliceTime = sliceTimes_[slice];
    report.time = t;
    const double groups = static_cast<double>(kSliceGroups);
    for (std::size_t i = 0; i < moneyness.size(); ++i) {
        const double strike = moneyness[i] * spot, x = Buehler::computeXStrike(strike, F, D);
        if (!(x > 0.0) || !(F > D)) continue;
        const double vol = indexVolSurface_->calcImpliedVol(valDate_, date, x), scale = F / (F - D);
        std::vector<double> misses(steps.size());
        for (std::size_t row = 0; row < steps.size(); ++row)
            misses[row] = 100.0 * (localCorrelationSliceVolatility(prices[row][i] * scale, x, t, vol) - vol);
        double mean = 0.0, squares = 0.0;
        for (std::size_t row = 1; row < steps.size(); ++row) mean += misses[row] / groups;
        for (std::size_t row = 1; row < steps.size(); ++row) squares += (misses[row] - mean) * (misses[row] - mean);
        const double error = std::sqrt(squares / (groups * (groups - 1.0))), band = sliceBand(moneyness[i]);
        const bool missed = std::fabs(misses[0]) - kSliceStandardErrors * error > band;
        report.strikes.push_back(strike);
        report.indexVols.push_back(vol);
        report.misses.push_back(misses[0]);
        report.standardErrors.push_back(error);
        report.bands.push_back(band);
        report.missed.push_back(missed ? 1 : 0);
        if (missed) report.reached = false;
    }
    sliceReports_.push_back(report);
    if (!report.reached) warnSliceMissed_(report);
}

// The WARNING of a slice not reached: its expiry, each strike missed with
// its miss, standard error and band, and what moves the miss.
void UniversalPairLocalCorrelationCalibrationPricingFunction::warnSliceMissed_(const SliceReport& report) const {
    std::ostringstream strikes;
    const double spot = indexVolSurface_->getForwardCurve()->getRefSpot();
    for (std::size_t i = 0, said = 0; i < report.strikes.size(); ++i) {
        if (!report.missed[i]) continue;
        strikes << (said++ > 0 ? ", " : "") << report.strikes[i] << " (" << 100.0 * report.strikes[i] / spot
                << " % of the spot: " << report.misses[i] << " +- " << report.standardErrors[i] << " against "
                << report.bands[i] << ")";
    }
    ZUR_LOG(WARNING) << "the local correlation fit does not reprice the index's slice expiring at t = "
                     << report.sliceTime << " (judged at the grid time t = " << report.time
                     << "): the model's options miss the index's beyond their bands, in volatility points, at strikes "
                     << strikes.str()
                     << "; over each step the paths run at the local variance where the step starts, and under a "
                        "skew the paths that end in a wing come from elsewhere: put more steps a year";
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
