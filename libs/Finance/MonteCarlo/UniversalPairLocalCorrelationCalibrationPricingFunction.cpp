#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/random/mersenne_twister.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

// ---------------------------------------------------------------------------
// The calibration object: settings, set-up and debug data files.

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationFit;

// The points exp(x_i) of a grid uniform in log from lower to upper.
LocalCorrelationFit::Grid1D localCorrelationLogUniformGrid(std::uint64_t points, double lower, double upper) {
    const Numerics::Grid::Grid1D logGrid(points, std::log(lower), std::log(upper));
    std::vector<double> nodes(points);
    for (std::size_t i = 0; i < points; ++i) nodes[i] = std::exp(logGrid[i]);
    if (points > 0) {  // the ends exactly, without the rounding of exp(log(.))
        nodes.front() = lower;
        nodes.back() = upper;
    }
    return Numerics::Grid::Grid1D(nodes);
}

// How far the index goes at each grid time: kTailDeviations standard
// deviations of its log either side of the forward, the volatility that of
// the index surface at the end so found (found again from there until it no
// longer grows, so that a rising wing widens its own end).
const double kTailDeviations = 5.0;

void checkLocalCorrelationFitParameters(const LocalCorrelationFit::Parameters& p) {
    const auto finite = [](double x) { return std::isfinite(x); };
    ZUR_REQUIRE(finite(p.minMoneyness) && finite(p.maxMoneyness) && p.minMoneyness > 0.0 &&
                    p.minMoneyness < p.maxMoneyness,
                "Error: the moneyness grid needs 0 < minMoneyness < maxMoneyness, found " << p.minMoneyness << " and "
                                                                                           << p.maxMoneyness);
    ZUR_REQUIRE(p.numMoneynessPoints >= 2 && p.numMoneynessPoints <= 1000,
                "Error: numMoneynessPoints " << p.numMoneynessPoints << " must lie between 2 and 1000");
    ZUR_REQUIRE(finite(p.minStrikeFactor) && finite(p.maxStrikeFactor) && p.minStrikeFactor > 0.0 &&
                    p.minStrikeFactor < p.maxStrikeFactor,
                "Error: the strike grid needs 0 < minStrikeFactor < maxStrikeFactor, found "
                    << p.minStrikeFactor << " and " << p.maxStrikeFactor);
    // The index local volatility takes second differences along the strikes.
    ZUR_REQUIRE(p.numStrikePoints >= 3, "Error: numStrikePoints " << p.numStrikePoints << " must be at least 3");
    ZUR_REQUIRE(finite(p.lowerBound) && finite(p.upperBound) && p.lowerBound <= p.upperBound,
                "Error: the bounds of the fit need lowerBound <= upperBound, found " << p.lowerBound << " and "
                                                                                     << p.upperBound);
    ZUR_REQUIRE(finite(p.penaltyWeight) && p.penaltyWeight >= 0.0,
                "Error: penaltyWeight " << p.penaltyWeight << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.fittingWeightExponent),
                "Error: fittingWeightExponent " << p.fittingWeightExponent << " must be finite");
    ZUR_REQUIRE(finite(p.averagingDecay) && p.averagingDecay >= 0.0,
                "Error: averagingDecay " << p.averagingDecay << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.defectWeight), "Error: defectWeight " << p.defectWeight << " must be finite");
    ZUR_REQUIRE(p.pathStride >= 1, "Error: pathStride must be at least 1");
    // Rows of the minimal vectors belong to the paths r pathStride; the
    // corrective checks must test only such paths.
    ZUR_REQUIRE(p.iterationPathStride >= p.pathStride && p.iterationPathStride % p.pathStride == 0,
                "Error: iterationPathStride " << p.iterationPathStride << " must be a multiple of pathStride "
                                              << p.pathStride);
    ZUR_REQUIRE(finite(p.priorWeight) && p.priorWeight >= 0.0,
                "Error: priorWeight " << p.priorWeight << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.maxDefectAveraging) && p.maxDefectAveraging >= 1.0,
                "Error: maxDefectAveraging " << p.maxDefectAveraging << " must be at least 1");
    // A defect measured at the step is made up over that step: averaged with
    // the earlier steps' it would be made up again.
    ZUR_REQUIRE(!p.defectAtTheStep || p.maxDefectAveraging == 1.0,
                "Error: maxDefectAveraging " << p.maxDefectAveraging
                                             << " averages the defect of the rule defectAtTheStep false only; with "
                                                "defectAtTheStep it would make up a made-up defect again: leave it "
                                                "at 1 or set defectAtTheStep false");
}

// The draws read the lower triangle of the base correlation and take a unit
// diagonal, the fit's index variance reads every entry: only a symmetric
// matrix with a unit diagonal (within rounding) is the same model to both.
void checkBaseCorrelation(const LocalCorrelationFit::Matrix& correlation) {
    CorrelationModelConstant::checkCorrelationMatrix(correlation);
    const char* const text = "Error: the correlation matrix must be symmetric with a unit diagonal, found ";
    for (std::size_t i = 0; i < correlation.size1(); ++i) {
        ZUR_REQUIRE(std::fabs(correlation(i, i) - 1.0) <= 1e-12,
                    text << correlation(i, i) << " at (" << i << ", " << i << ")");
        for (std::size_t j = 0; j < i; ++j)
            ZUR_REQUIRE(std::fabs(correlation(i, j) - correlation(j, i)) <= 1e-12,
                        text << correlation(i, j) << " at (" << i << ", " << j << ") and " << correlation(j, i)
                             << " at (" << j << ", " << i << ")");
    }
}

// What the grids take from the set-up to the end of the first fitted step:
// the penalty over the L^2 grid values is L^2 x L^2, and a fitted step
// holds beside it its programme over the L (L + 1) / 2 packed values with
// the solver's factors, 2.4 to 3.7 L^4 values at its peak as its solve goes
// (measured from L = 40 on; with the paths' own values up to 4.2 L^4 at
// L = 28), counted as 4.5 L^4 (the set-up's construction of
// the penalty, 2 L^4, is below that); every step holds its index rows on the
// strike grid, one value per
// strike and grid value (L^2) and twice one per strike and packed value;
// the strike grid takes its K points twice and the variance defect one
// value per strike.
double localCorrelationGridValues(const LocalCorrelationFit::Parameters& p) {
    const double L = static_cast<double>(p.numMoneynessPoints), K = static_cast<double>(p.numStrikePoints);
    const double q = L * L, m = L * (L + 1.0) / 2.0;
    return 4.5 * q * q + K * (q + 2.0 * m) + 3.0 * K;
}

void requireGridMemory(const LocalCorrelationFit::Parameters& p) {
    Utilities::MemoryLimit::require(localCorrelationGridValues(p), sizeof(double),
                                    "UniversalPairLocalCorrelationCalibrationPricingFunction: the smoothness penalty "
                                    "and the fitted step's programme over the grid values of " +
                                        std::to_string(p.numMoneynessPoints) +
                                        " moneyness points (numMoneynessPoints) and its index rows on the strike "
                                        "grid of " +
                                        std::to_string(p.numStrikePoints) + " strikes (numStrikePoints)");
}

// The index's smile, local volatility, calls and density and the simulated
// smile, each grid times x strikes, with the local volatility's own work:
// about 5.3 values per grid time and strike at the peak, measured.
Utilities::MemoryLimit::Need indexGridNeed(std::size_t T, std::size_t K) {
    return {5.5 * static_cast<double>(T) * static_cast<double>(K), sizeof(double),
            "UniversalPairLocalCorrelationCalibrationPricingFunction: the index smile and local volatility on " +
                std::to_string(T) + " grid times at " + std::to_string(K) + " strikes (numStrikePoints)"};
}

void requireIndexGridMemory(std::size_t T, std::size_t K) {
    const Utilities::MemoryLimit::Need need = indexGridNeed(T, K);
    Utilities::MemoryLimit::require(need.count, need.bytesPerValue, need.what);
}

// The first minimal vectors: standard normal draws in Box-Muller pairs from
// MT19937 (seed 5489), one draw per path and constituent, kept for the first
// path of each block of stride paths.
void drawFirstMinimalVectors(LocalCorrelationFit::Matrix& minimal, std::size_t N, std::size_t n, std::size_t stride) {
    minimal = LocalCorrelationFit::Matrix(N / stride, n, 0.0);
    boost::random::mt19937 engine;  // default seed 5489
    const double scale = 1.0 / 4294967296.0;
    bool pending = false;
    double second = 0.0;
    const auto nextNormal = [&]() {
        if (pending) {
            pending = false;
            return second;
        }
        const double u1 = engine() * scale;
        const double u2 = engine() * scale;
        const double r = std::sqrt(-2.0 * std::log(1.0 - u2));
        second = r * std::sin(2.0 * M_PI * u1);
        pending = true;
        return r * std::cos(2.0 * M_PI * u1);
    };
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) {
            const double z = nextNormal();
            if (p % stride == 0 && p / stride < minimal.size1()) minimal(p / stride, c) = z;
        }
}

}  // namespace

UniversalPairLocalCorrelationCalibrationPricingFunction::UniversalPairLocalCorrelationCalibrationPricingFunction(
    const boost::posix_time::ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter,
    const std::string&, const std::vector<std::string>& constituents, const std::vector<double>& weights,
    bool performanceBasket, double, const std::shared_ptr<const VolatilitySurface>& indexVolSurface,
    const std::vector<std::shared_ptr<const VolatilitySurface> >& constituentVolSurfaces, const Parameters& params,
    const Matrix& correlation, const std::vector<double>& F, std::uint64_t numberOfPaths)
    : PricingFunction(valDate, dayCounter),
      constituents_(constituents),
      weights_(weights),
      performanceBasket_(performanceBasket),
      params_(params),
      indexVolSurface_(indexVolSurface),
      constituentVolSurfaces_(constituentVolSurfaces) {
    ZUR_REQUIRE(dayCounter_, "Error: the calibration needs a day counter");
    ZUR_REQUIRE(indexVolSurface_ && indexVolSurface_->getForwardCurve(),
                "Error: the calibration needs an index volatility surface with a forward curve");
    const std::size_t n = weights_.size();
    ZUR_REQUIRE(n > 0, "Error: the index needs at least one constituent weight");
    ZUR_REQUIRE(constituents_.size() == n && constituentVolSurfaces_.size() == n && F.size() == n &&
                    correlation.size1() == n && correlation.size2() == n,
                "Error: " << n << " weights need as many constituents (" << constituents_.size() << "), surfaces ("
                          << constituentVolSurfaces_.size() << "), references F (" << F.size()
                          << ") and an n x n correlation matrix (" << correlation.size1() << " x "
                          << correlation.size2() << ")");
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(constituentVolSurfaces_[i] && constituentVolSurfaces_[i]->getForwardCurve(),
                    "Error: constituent " << i << " has no volatility surface with a forward curve");
        ZUR_REQUIRE(std::isfinite(weights_[i]), "Error: the weight of constituent " << i << " is not finite");
        ZUR_REQUIRE(std::isfinite(F[i]) && F[i] > 0.0,
                    "Error: the moneyness reference of constituent " << i << " must be positive, found " << F[i]);
    }
    checkBaseCorrelation(correlation);
    ZUR_REQUIRE(numberOfPaths > 0, "Error: the calibration needs at least one path");
    checkLocalCorrelationFitParameters(params_);
    requireGridMemory(params_);

    const Grid1D moneyness =
        localCorrelationLogUniformGrid(params_.numMoneynessPoints, params_.minMoneyness, params_.maxMoneyness);
    const std::size_t L = moneyness.size();
    generator_ = std::make_shared<Generator>(correlation, Matrix(n, n, 1.0), F, moneyness, Matrix(L, L, 1.0), false,
                                             params_.seed);
    const double spot = indexVolSurface_->getForwardCurve()->getRefSpot();
    ZUR_REQUIRE(std::isfinite(spot) && spot > 0.0, "Error: the index spot must be positive, found " << spot);
    strikeGrid_ = localCorrelationLogUniformGrid(params_.numStrikePoints, params_.minStrikeFactor * spot,
                                                 params_.maxStrikeFactor * spot);
    varianceDefect_.assign(strikeGrid_.size(), 0.0);
    Utilities::MemoryLimit::require(static_cast<double>(numberOfPaths) * static_cast<double>(n), sizeof(double),
                                    "UniversalPairLocalCorrelationCalibrationPricingFunction: the averaged spots of " +
                                        std::to_string(numberOfPaths) + " paths (numberOfPaths) for " +
                                        std::to_string(n) + " constituents");
    averagedSpots_ = std::make_shared<Matrix>(numberOfPaths, n, 0.0);
    generator_->setPathMoneynessScales(averagedSpots_);
    computePenaltyMatrix(penaltyMatrix_, moneyness, params_.penaltyType);
    writeDebugFile_("moneynessGrid.dat", [&moneyness](std::ostream& os) {
        Numerics::LinearAlgebra::writeMatlab(os, moneyness.getGridPoints(), false);
    });
}

UniversalPairLocalCorrelationCalibrationPricingFunction::~UniversalPairLocalCorrelationCalibrationPricingFunction() =
    default;

const UniversalPairLocalCorrelationCalibrationPricingFunction::Grid1D&
UniversalPairLocalCorrelationCalibrationPricingFunction::moneynessGrid() const {
    return generator_->moneynessGrid();
}

bool UniversalPairLocalCorrelationCalibrationPricingFunction::debugFilesOn_() const {
    return !params_.debugFolder.empty() && Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::writeDebugFile_(
    const std::string& fileName, const std::function<void(std::ostream&)>& writer) {
    if (!debugFilesOn_()) return;
    const std::string path = (std::filesystem::path(params_.debugFolder) / fileName).string();
    std::error_code error;
    const bool taken = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    if (taken && writtenDebugFiles_.count(path) == 0) {
        ZUR_LOG(ERROR) << "The local correlation debug file '" << path
                       << "' exists already; it is left as it is and not written";
        return;
    }
    const bool written = Utilities::DumpFile::write(path, "The local correlation debug data", [&writer] {
        std::ostringstream text;
        writer(text);
        return text.str();
    });
    if (written) writtenDebugFiles_.insert(path);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::initialize(
    const Matrix& state, const Grid1D& timeGrid, const std::vector<std::size_t>&,
    const std::vector<std::vector<std::string> >& descriptions, const std::vector<std::size_t>& pathRangeBounds) {
    ZUR_REQUIRE(!pathRangeBounds.empty(), "Error: the path ranges are empty");
    const std::size_t N = pathRangeBounds.back();
    ZUR_REQUIRE(state.size1() == N, "Error: #paths " << N << " != #rows of the state " << state.size1());
    ZUR_REQUIRE(timeGrid.size() > 0, "Error: the time grid is empty");
    const std::size_t n = weights_.size();
    const std::size_t T = timeGrid.size(), K = strikeGrid_.size();
    const std::shared_ptr<const ForwardCurve>& curve = indexVolSurface_->getForwardCurve();

    // The averaged spots first: a path generator of another path count is
    // refused before anything is computed.
    const std::shared_ptr<Matrix> averaged = checkedAveragedSpots_(N, state.size2());
    requireIndexGridMemory(T, K);

    Matrix localVol;
    computeIndexStepLocalVolatility_(localVol, timeGrid, strikeGrid_);

    std::vector<double> forwards, dividends;
    curve->value(forwards, valDate_, dayCounter_, timeGrid);
    curve->discountedFutureCashDivs(dividends, valDate_, dayCounter_, timeGrid);
    std::vector<std::vector<double> > constituentDividends;
    readConstituentDividends_(constituentDividends, timeGrid);

    Matrix impliedVol, callPrices;
    std::vector<std::vector<double> > density;
    computeIndexSmile_(impliedVol, callPrices, density, timeGrid, forwards, dividends);
    Matrix minimal;
    drawFirstMinimalVectors(minimal, N, n, params_.pathStride);

    std::vector<double> tailStrikes;
    Matrix tailLocalVol;
    computeTailLocalVolatility_(tailStrikes, tailLocalVol, timeGrid, forwards, dividends);

    Matrix pathWeights(N, n);
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) pathWeights(p, c) = weights_[c];

    // Everything computed: take it over.
    timeGrid_ = timeGrid.getGridPoints();
    processDescriptions_ = descriptions;
    pathRangeBounds_ = pathRangeBounds;
    numberOfSimulations_ = N;
    results_.assign(N, 0.0);
    indexLocalVol_.swap(localVol);
    tailStrikes_.swap(tailStrikes);
    tailLocalVol_.swap(tailLocalVol);
    indexForwards_.swap(forwards);
    indexDividends_.swap(dividends);
    constituentDividends_.swap(constituentDividends);
    indexImpliedVol_.swap(impliedVol);
    indexCallPrices_.swap(callPrices);
    indexDensity_.swap(density);
    minimalVectors_.swap(minimal);
    pathWeights_.swap(pathWeights);
    simulatedImpliedVols_ = Matrix(T, K, 0.0);
    averagedSpots_ = averaged;
    const std::vector<double>& F = generator_->F();
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) (*averagedSpots_)(p, c) = F[c];
    gByStep_.resize(T);
    // A run starts afresh: no defect measured yet, no solution to be pulled
    // towards and no model until its own last step.
    varianceDefect_.assign(K, 0.0);
    previousBeta_.clear();
    fittedModel_.reset();
    fitReports_.clear();
    startReport_ = StartReport();
    startSteps_.clear();
    startSlices_();
    fitReports_.reserve(T);
    lastFitReport_ = FitReport();

    writeIndexDebugFiles_();

    lastTimeIndex_ = -1;
    updateFwd(state, 0, Matrix());
}

// The generator's averaged spots, of one row per path and one column per
// constituent, and the memory the paths take from here on.
std::shared_ptr<UniversalPairLocalCorrelationCalibrationPricingFunction::Matrix>
UniversalPairLocalCorrelationCalibrationPricingFunction::checkedAveragedSpots_(std::size_t N,
                                                                               std::size_t stateWidth) const {
    const std::size_t n = weights_.size();
    const std::shared_ptr<Matrix> averaged = generator_->getPathMoneynessScales();
    ZUR_REQUIRE(averaged, "Error: the generator has no matrix for averaged spots");
    ZUR_REQUIRE(averaged->size1() == N,
                "Matrix for averaged spots has wrong size1 " << averaged->size1() << " should be " << N);
    ZUR_REQUIRE(averaged->size2() == n,
                "Matrix for averaged spots has wrong size2 " << averaged->size2() << " should be " << n);
    const bool pointState = !constituentProcesses_.empty() || !scenarioProcesses_.empty();
    const Utilities::MemoryLimit::Need need = pathsNeed_(N, stateWidth, pointState);
    Utilities::MemoryLimit::require(need.count, need.bytesPerValue, need.what);
    return averaged;
}

Utilities::MemoryLimit::Need UniversalPairLocalCorrelationCalibrationPricingFunction::pathsNeed_(
    std::size_t N, std::size_t stateWidth, bool pointState) const {
    // Counted in values of a double's size (what the refusal names), not in
    // paths: the paths' count stands in the text.
    return {std::ceil(static_cast<double>(N) * bytesPerPath_(stateWidth, pointState) / sizeof(double)), sizeof(double),
            "UniversalPairLocalCorrelationCalibrationPricingFunction: the weights, positivity cuts and step buffers "
            "of " +
                std::to_string(N) + " paths (numberOfPaths) for " + std::to_string(weights_.size()) +
                " constituents"};
}

// A path generator hands the scenario's processes over before initialize,
// so its state row is copied for the fit.
void UniversalPairLocalCorrelationCalibrationPricingFunction::addMemoryNeeds(
    std::vector<Utilities::MemoryLimit::Need>& needs, const Grid1D& timeGrid, std::size_t paths) const {
    needs.push_back(pathsNeed_(paths, 3 * weights_.size(), true));
    needs.push_back(indexGridNeed(timeGrid.size(), strikeGrid_.size()));
}

// The discounted future cash dividends of every constituent at every grid
// time: dividends[k][i] of constituent i at time k.
void UniversalPairLocalCorrelationCalibrationPricingFunction::readConstituentDividends_(
    std::vector<std::vector<double> >& dividends, const Grid1D& timeGrid) const {
    const std::size_t n = weights_.size(), T = timeGrid.size();
    dividends.assign(T, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> values;
        constituentVolSurfaces_[i]->getForwardCurve()->discountedFutureCashDivs(values, valDate_, dayCounter_,
                                                                                timeGrid);
        for (std::size_t k = 0; k < T; ++k) dividends[k][i] = values[k];
    }
}

// The index data on the grids, as debug files.
void UniversalPairLocalCorrelationCalibrationPricingFunction::writeIndexDebugFiles_() {
    using Numerics::LinearAlgebra::writeMatlab;
    writeDebugFile_("IndexStrikeGrid.dat",
                    [this](std::ostream& os) { writeMatlab(os, strikeGrid_.getGridPoints(), false); });
    writeDebugFile_("timeGrid.dat", [this](std::ostream& os) { writeMatlab(os, timeGrid_, false); });
    writeDebugFile_("Index_Forward.dat", [this](std::ostream& os) { writeMatlab(os, indexForwards_, false); });
    writeDebugFile_("Index_IV.dat", [this](std::ostream& os) { writeMatlab(os, indexImpliedVol_); });
    writeDebugFile_("Index_LV.dat", [this](std::ostream& os) { writeMatlab(os, indexLocalVol_); });
    writeDebugFile_("Index_Density.dat", [this](std::ostream& os) {
        writeMatlab(os, Numerics::LinearAlgebra::toMatrix(indexDensity_));
    });
}

// The index's implied volatilities and undiscounted calls of the pure
// process at every grid time and strike, and the density the calls' second
// differences give.
void UniversalPairLocalCorrelationCalibrationPricingFunction::computeIndexSmile_(
    Matrix& impliedVol, Matrix& callPrices, std::vector<std::vector<double> >& density, const Grid1D& timeGrid,
    const std::vector<double>& forwards, const std::vector<double>& dividends) const {
    const std::size_t T = timeGrid.size(), K = strikeGrid_.size();
    impliedVol = Matrix(T, K, 0.0);
    callPrices = Matrix(T, K, 0.0);
    for (std::size_t k = 0; k < T; ++k) {
        const boost::posix_time::ptime date = dayCounter_->date(valDate_, timeGrid[k]);
        for (std::size_t j = 0; j < K; ++j) {
            const double X = Buehler::computeXStrike(strikeGrid_[j], forwards[k], dividends[k]);
            if (X > 0.0) {
                const double vol = indexVolSurface_->calcImpliedVol(valDate_, date, X);
                impliedVol(k, j) = vol;
                callPrices(k, j) = BlackScholes::calcEuropeanPrice(X, timeGrid[k], 1.0, 1.0, vol, OptionType::Call);
            } else {
                // No volatility of a non-positive x-strike: the call is its intrinsic value.
                impliedVol(k, j) = std::numeric_limits<double>::quiet_NaN();
                callPrices(k, j) = 1.0 - X;
            }
        }
        // A strike at or below the dividends borrows the volatility of the
        // lowest strike that has one.
        std::size_t firstPositive = 0;
        while (firstPositive < K && std::isnan(impliedVol(k, firstPositive))) ++firstPositive;
        for (std::size_t j = 0; j < firstPositive; ++j)
            impliedVol(k, j) = firstPositive < K ? impliedVol(k, firstPositive) : 0.0;
    }
    density.assign(T, std::vector<double>(K, 0.0));
    for (std::size_t k = 0; k < T && K > 2; ++k) {
        for (std::size_t j = 1; j + 1 < K; ++j) {
            const double right = (callPrices(k, j + 1) - callPrices(k, j)) / (strikeGrid_[j + 1] - strikeGrid_[j]);
            const double left = (callPrices(k, j) - callPrices(k, j - 1)) / (strikeGrid_[j] - strikeGrid_[j - 1]);
            density[k][j] = (right - left) / ((strikeGrid_[j + 1] - strikeGrid_[j - 1]) * 0.5);
        }
        density[k][0] = density[k][1];
        density[k][K - 1] = density[k][K - 2];
    }
}

// Per path, in bytes (the averaged spots, made with the calibration, are
// checked there): kept from initialize on, the result, the index weights,
// the state at the point (where processes tell the coming step's variance)
// and, per sampled path (one in pathStride), its minimal vector and its
// positivity cut row; held by a fitted step at its peak (the verdict, with
// the programme's session alive), the index values, local and model
// variances, a copy of the minimal vectors, the cuts' paths and directions,
// the session's value, cache slot, scale and distance at the last
// evaluation per cut (and the scales and norms handed to it), the
// bracketing nodes and weights of the constituents that the checks of the
// step share, and the copies of the weights and averaged spots where a step
// changes them. A cut row holds the packed entries of the grid nodes its
// constituents reach: they lie in neighbouring cells of the moneyness grid,
// so a row reaches about three nodes (six entries of an index and a
// coefficient), at most two per constituent. The cuts the corrective solves
// add are few and not counted.
double UniversalPairLocalCorrelationCalibrationPricingFunction::bytesPerPath_(std::size_t stateWidth,
                                                                              bool pointState) const {
    const double n = static_cast<double>(weights_.size()), value = sizeof(double);
    const double nodes = std::min({2.0 * n, 3.0, static_cast<double>(moneynessGrid().size())});
    const double entries = nodes * (nodes + 1.0) / 2.0;
    const double kept = value * (1.0 + n + (pointState ? static_cast<double>(stateWidth) : 0.0));
    const double cutRow = 4.0 * sizeof(std::size_t) + entries * (sizeof(std::uint32_t) + value);
    const double checkedNodes = n * (2.0 * sizeof(std::size_t) + value) + 1.0;
    const double perSampled = n * value + cutRow + value * (n + 1.0) + 6.0 * value + n * value + checkedNodes;
    const double step = 3.0 * value + (performanceBasket_ ? n * value : 0.0) +
                        (params_.useWindowAveragedSpots ? n * value : 0.0);
    return kept + step + perSampled / static_cast<double>(params_.pathStride);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeTailLocalVolatility_(
    std::vector<double>& strikes, Matrix& localVol, const Grid1D& timeGrid, const std::vector<double>& forwards,
    const std::vector<double>& dividends) const {
    const std::vector<double>& grid = strikeGrid_.getGridPoints();
    double lowest = grid.front(), highest = grid.back();
    for (std::size_t k = 0; k < timeGrid.size(); ++k) {
        const double t = timeGrid[k];
        if (!(t > 0.0) || !(forwards[k] > dividends[k])) continue;
        const boost::posix_time::ptime date = dayCounter_->date(valDate_, t);
        for (const double side : {-1.0, 1.0}) {
            double vol = indexVolSurface_->calcImpliedVol(valDate_, date, 1.0), x = 1.0;
            for (int pass = 0; pass < 8; ++pass) {
                x = std::exp(side * kTailDeviations * vol * std::sqrt(t));
                const double wing = indexVolSurface_->calcImpliedVol(valDate_, date, x);
                if (!(wing > vol)) break;
                vol = wing;
            }
            const double strike = dividends[k] + x * (forwards[k] - dividends[k]);
            if (std::isfinite(strike) && strike > 0.0) {
                lowest = std::min(lowest, strike);
                highest = std::max(highest, strike);
            }
        }
    }
    strikes.clear();
    localVol = Matrix();
    if (lowest >= grid.front() && highest <= grid.back()) return;  // the grid holds every path
    // As fine in log-strike as the strike grid, within bounds.
    const double spacing = std::log(grid.back() / grid.front()) / static_cast<double>(grid.size() - 1);
    const double span = std::log(highest / lowest);
    const std::size_t points =
        static_cast<std::size_t>(std::min(2000.0, std::max(3.0, std::ceil(span / std::max(spacing, 1e-3)) + 1.0)));
    const Grid1D tail = localCorrelationLogUniformGrid(points, lowest, highest);
    computeIndexStepLocalVolatility_(localVol, timeGrid, tail);
    strikes = tail.getGridPoints();
}

// Row k: the index's x-strike local volatility at the strikes over the step
// that leaves grid time k, the one the model's correlation of that step must
// give; mapped onto the strikes as the PDE maps its steps'. At a slice expiry
// the step leaving it thus aims at the surface's forward variance after the
// expiry, not at a blend with the one before. The last grid time, which no
// step leaves, repeats the last step's row; a grid of a single time has no
// step and reads the local volatility at that time.
void UniversalPairLocalCorrelationCalibrationPricingFunction::computeIndexStepLocalVolatility_(
    Matrix& localVol, const Grid1D& timeGrid, const Grid1D& strikes) const {
    const LocalVolParametersFromImpliedVol index(valDate_, dayCounter_, indexVolSurface_);
    const std::shared_ptr<const ForwardCurve>& curve = indexVolSurface_->getForwardCurve();
    if (timeGrid.size() < 2) {
        index.computeLocalVolatilitySminusDdivS(localVol, timeGrid, strikes, curve, true);
        return;
    }
    Matrix steps;
    index.computeStepLocalVolatilitySminusDdivS(steps, timeGrid, strikes, curve, true);
    const std::size_t T = timeGrid.size(), K = steps.size2();
    localVol.resize(T, K, false);
    for (std::size_t k = 0; k < T; ++k) {
        const std::size_t row = std::min(k, T - 2);
        for (std::size_t j = 0; j < K; ++j) localVol(k, j) = steps(row, j);
    }
}

double UniversalPairLocalCorrelationCalibrationPricingFunction::indexLocalVariance_(std::size_t timeIndex,
                                                                                  double I) const {
    const std::vector<double>& grid = strikeGrid_.getGridPoints();
    const std::size_t K = grid.size();
    if (I > grid[0] && I < grid[K - 1]) {
        std::uint64_t node = 0;
        double omega = 1.0;
        computeFirstNonVanishingDecompositionFunction(node, omega, I, grid);
        const std::size_t next = std::min<std::size_t>(node + 1, K - 1);
        const double left = indexLocalVol_(timeIndex, node) * grid[node];
        const double right = indexLocalVol_(timeIndex, next) * grid[next];
        return omega * left * left + (1.0 - omega) * right * right;
    }
    double lv = indexLocalVol_(timeIndex, I <= grid[0] ? 0 : K - 1);
    if (!tailStrikes_.empty()) {  // the index's own local volatility where the path is
        std::uint64_t node = 0;
        double omega = 1.0;
        computeFirstNonVanishingDecompositionFunction(node, omega, I, tailStrikes_);
        const std::size_t next = std::min<std::size_t>(node + 1, tailStrikes_.size() - 1);
        lv = omega * tailLocalVol_(timeIndex, node) + (1.0 - omega) * tailLocalVol_(timeIndex, next);
    }
    return lv * lv * I * I;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
