// The calibration of a pairwise local correlation during the simulation, and
// the helpers on compressed state rows that it shares with the
// local-correlation generators.
//
// The calibration is a pricing function: the path generator hands it the
// state of every path after each step; from the third grid point on it fits
// the grid values of the pairwise correlation function g (one L x L matrix on
// a moneyness grid) by a quadratic programme so that the simulated index
// variance at each strike of an index strike grid matches the index's local
// variance, keeps every sampled path's correlation matrix positive
// semidefinite by cutting planes, and hands the fitted matrix to the
// universal-pair generator it owns for the following steps. After the last
// step it holds the fitted model as a CorrelationModelLocalPairwise.
//
// The fit is a Monte Carlo estimate with noise of its own: fits with other
// seeds (Parameters::seed) differ. Measured over independent fits of mild
// index smiles, each repriced on fresh paths, one fit's implied volatility
// at strikes from the money to 120 % has a standard deviation of about
// 0.15 volatility points times sqrt(10,000 / paths) at 3 constituents (0.26
// to 0.35 at 2,500 paths, 0.08 to 0.15 at 10,000, 0.03 to 0.06 at 40,000),
// somewhat less at 10: a fit accurate to 0.05 points needs about 100,000
// paths. Averaged over fits, the repriced smile has no bias beyond that.
//
// What a step's verdict (FitReport::attained) checks: the fit's own paths,
// step by step. The model's index local variance, averaged over the very
// paths the step's programme was fitted on, is set against the target at
// the same strikes, within the noise of those paths. It does not reprice the
// smile on fresh paths, and fresh paths carry the fit's own noise, which
// grows with the maturity: measured with
// bench/Finance/LocalCorrelationCalibrationVerdictBench.cpp
// (BM_LocalCorrelationCalibrationRepricing: three names at 20/24/28 %, five
// years, each attained fit repriced on 200,000 fresh paths, calls from 70 to
// 150), the root mean square miss of the repriced smile is 0.20 volatility
// points at 10,000 fit paths (single misses up to 0.44) and 0.15 at 50,000
// (up to 0.31), of which the repricing's own standard error is 0.09 (0.28
// at 10,000 under a rising right wing over names at 20/35/50 %). A fit
// that attains its target at every step thus reprices a long-dated smile
// to a few tenths of a point, not to its half-year noise above.
//
// A host builds it, puts generator() into the scenario it simulates (the
// basket's constituent processes, in the order of the weights, each with
// spot, variance and total dividends as its state) and runs a path generator
// with this function for that scenario.
//
// A compressed state row holds the state of one path at one time: per
// constituent of the basket a group of v consecutive values, constituent i at
// positions i*v .. i*v + v - 1 in the order of the correlation matrix. The
// first value of a group is the constituent's spot, the second (v >= 2) its
// instantaneous variance, further values belong to its process (for example
// its total dividends). v is the same for every constituent.
//
// The fit of a step reads the second value as the variance of the step to
// come. A local-volatility constituent (DiscretizedBuehlerLocalVolProcess)
// holds there the local variance of the step that reached the point, taken
// at the point that step started from: read as it stands, a skewed
// constituent's skew reaches the fit a step late. The fit therefore asks
// each constituent's process, which the path generator hands it with the
// scenario, for the variance of the step to come (setScenarioProcesses);
// a host that steps the calibration itself hands them to
// setConstituentProcesses. Measured with Buehler constituents under SSVI
// smiles of skew -0.7 (12 steps a year, one year, 10,000 paths), two names
// under an index 0.3 points inside the reach reported a miss in 24 of 24
// fits read as stored and in none read at the point
// (bench/Finance/LocalCorrelationCalibrationVerdictBench.cpp,
// BM_LocalCorrelationCalibrationVarianceLag).
//
// Its members live in one unit per concern (the file name adds the concern
// to the class name): the class's own unit (set-up, memory needs, smiles and
// debug files), ConstituentProcesses (the constituents' variance readers and
// the state of the coming step), Fit (the per-step fit and its positivity
// cuts), Record (the take-over of a fitted step, its trace and files),
// Verdict (the verdict of a fitted step and the start steps), Slices (the
// verdict of the slices' options over 80 to 120 % of the spot), Positivity
// (the checks of the correlation matrices and the path variance rows),
// Penalty (the hat functions, the smoothness penalty and the symmetry) and
// Helpers (index values, forwards, implied volatilities, defects, weights).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MonteCarlo/LocalVolatilityStepsImpliedVariance.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelLocalPairwise;
class DayCounter;
class VolatilitySurface;
namespace PathGeneration {
class DiscretizedBuehlerLocalVolProcess;
class DiscretizedProcess;
class UniversalPairLocalCorrelationGaussianGenerator;
}

namespace MonteCarlo {

class UniversalPairLocalCorrelationCalibrationPricingFunction : public PathGeneration::PricingFunction {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;

    // The numerical settings of the fit, with their defaults.
    struct Parameters {
        double minMoneyness = 0.15;              // moneyness grid, log-uniform
        double maxMoneyness = 2.5;
        std::uint64_t numMoneynessPoints = 25;   // L, the side of the fitted matrices
        double minStrikeFactor = 0.3;            // index strike grid, log-uniform, in
        double maxStrikeFactor = 2.0;            // multiples of the index spot
        std::uint64_t numStrikePoints = 400;     // K, at least 3
        double lowerBound = 0.0;                 // bounds of every fitted grid value
        double upperBound = 1.5;
        double penaltyWeight = 1e-6;             // weight of the smoothness penalty
        // See computePenaltyMatrix. Types 1 to 3 are positive semidefinite
        // (type 1 zero only on constants, types 2 and 3 on functions linear in
        // each log-moneyness); type 0 is not: when some grid value is reached
        // by no path, its programme is not convex there and the solver
        // refuses it.
        std::uint64_t penaltyType = 1;
        double fittingWeightExponent = 0.5;      // power of the index density in the weights
        bool skipSetG = false;                   // record the fits, leave the generator alone
        bool useWindowAveragedSpots = false;     // moneyness against averaged spots
        double averagingDecay = 1.0;             // decay rate of that average
        // Factor of the implied-variance defect (index less simulated, per
        // strike) in the target of the index's local variance; 0 switches
        // the defect correction off. See defectAtTheStep.
        double defectWeight = 4.0;
        std::uint64_t reserved = 0;              // read by nothing
        // Corrective solves per step: each adds the minimal vectors of the
        // sampled paths still indefinite to the positivity cuts (the earlier
        // cuts stay) and solves again, until no sampled path is indefinite.
        std::uint64_t maxCorrectionIterations = 10;
        std::uint64_t pathStride = 1;            // sampling of the positivity cuts
        std::uint64_t iterationPathStride = 1;   // sampling inside the corrective loop (a multiple of pathStride)
        double priorWeight = 0.0;                // pull towards the previous step's solution
        // Cap on the averaging length of the defect of the rule
        // defectAtTheStep false; with defectAtTheStep it must stay 1.
        double maxDefectAveraging = 1.0;
        // How the defect enters the target. True (the default): a step
        // measures it on its own paths before its programme, counts of it
        // only what lies beyond kDefectNoise standard errors of the paths'
        // implied variance at each strike, and weighs it by defectWeight but
        // at most by t_b / (t_{b+1} - t_b), the factor that makes up the
        // index's total variance over the coming step: the defect the first
        // steps at the base correlation leave is made up at once, and
        // neither the noise of the paths nor an overshoot feeds back. False:
        // the defect measured after the step's programme, every strike as it
        // stands, enters the next step's target weighed by defectWeight;
        // that rule feeds the paths' noise back with a gain above 2 (at
        // defectWeight 4) and makes the fitted correlation swing from step
        // to step, which the verdict reports.
        bool defectAtTheStep = true;
        // Seed of the generator the calibration owns, which draws the paths of
        // its simulation (mixed with the thread index of each of its clones).
        // Fits with other seeds are independent: their spread is the noise of
        // the fit.
        std::uint64_t seed = 1;
        // Folder of the debug data files. They are written only while the
        // log level admits FILE_OUTPUT and this names a folder; a file found
        // there that this calibration did not write is left alone.
        std::string debugFolder;
    };

    typedef PathGeneration::UniversalPairLocalCorrelationGaussianGenerator Generator;

    // indexName and number are not used. weights, constituents, the
    // constituent surfaces (held by this object), the rows of the
    // correlation matrix and F (the moneyness reference of each
    // constituent: moneyness = spot / F) have one entry per constituent;
    // numberOfPaths is the number of paths the path generator will simulate.
    UniversalPairLocalCorrelationCalibrationPricingFunction(
        const boost::posix_time::ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter,
        const std::string& indexName, const std::vector<std::string>& constituents,
        const std::vector<double>& weights, bool performanceBasket, double number,
        const std::shared_ptr<const VolatilitySurface>& indexVolSurface,
        const std::vector<std::shared_ptr<const VolatilitySurface> >& constituentVolSurfaces,
        const Parameters& params, const Numerics::LinearAlgebra::Matrix& correlation, const std::vector<double>& F,
        std::uint64_t numberOfPaths);
    UniversalPairLocalCorrelationCalibrationPricingFunction(
        const UniversalPairLocalCorrelationCalibrationPricingFunction&) = delete;
    UniversalPairLocalCorrelationCalibrationPricingFunction& operator=(
        const UniversalPairLocalCorrelationCalibrationPricingFunction&) = delete;
    ~UniversalPairLocalCorrelationCalibrationPricingFunction() override;

    // Fills the index quantities on the time x strike grid, resets the per-path
    // weights, the positivity directions, the averaged spots, the variance
    // defect, the previous solution and the fitted model, and processes
    // step 0.
    void initialize(const Numerics::LinearAlgebra::Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                    const std::vector<std::size_t>& simTimeIndices,
                    const std::vector<std::vector<std::string> >& descriptions,
                    const std::vector<std::size_t>& pathRangeBounds) override;
    // The memory of the paths and of the index smile that initialize checks
    // for `paths` paths on timeGrid, as a path generator runs the
    // calibration: with the scenario's processes handed over, each
    // constituent holding spot, variance and total dividends (a wider state
    // row is checked again by initialize).
    void addMemoryNeeds(std::vector<Utilities::MemoryLimit::Need>& needs, const Numerics::Grid::Grid1D& timeGrid,
                        std::size_t paths) const override;
    // False: the fit needs every step of the grid.
    bool callAtSimTimesOnly() const override { return false; }
    // The fit of the step to grid point timeIndex (strictly increasing).
    // Steps 0 and 1 record g = 1; later steps solve the programme and, unless
    // skipSetG, set the generator's function of that step. An infeasible
    // programme (or one the solver ends with another failure than running
    // out of steps) raises; on an error the calibration is as before the
    // call, so the step can be retried. A programme that did not converge,
    // sampled correlation matrices still indefinite after the corrective
    // solves, and an index variance the fit misses beyond the noise of the
    // paths are logged as WARNINGs and recorded in the step's FitReport; the
    // simulation goes on with the step's solution. Nothing is printed on the
    // standard output.
    void updateFwd(const Numerics::LinearAlgebra::Matrix& state, std::size_t timeIndex,
                   const Numerics::LinearAlgebra::Matrix& cholesky) override;

    // The fit reads each constituent's variance as that of the step to come,
    // from the constituent's process: the path generator hands the
    // calibration the processes of its scenario (one per constituent, in the
    // order of the weights, each with the constituent's state values; another
    // count raises at the first step), and each one's comingStepVariance
    // gives the variance its coming step takes at the path's state. A
    // process whose state holds that variance already (constant or
    // stochastic volatility) gives the stored value, bit for bit; a
    // local-volatility process (DiscretizedBuehlerLocalVolProcess), whose
    // state holds the variance of the step that reached the point, gives
    // its local variance at the path's spot on the row of the step to come.
    void setScenarioProcesses(
        const std::vector<std::shared_ptr<const PathGeneration::DiscretizedProcess> >& processes) override;
    // A host that steps the calibration itself (without a path generator)
    // may hand the local-volatility processes of the constituents here, in
    // the order of the weights: null, or an empty vector for all, where the
    // stored variance is read (or the scenario's process, when a path
    // generator runs the calibration); a handed process is read in place of
    // the scenario's. The processes must have the simulation's time grid when
    // the steps come. A list of another length than the constituents raises.
    typedef std::shared_ptr<const PathGeneration::DiscretizedBuehlerLocalVolProcess> LocalVolProcess;
    void setConstituentProcesses(const std::vector<LocalVolProcess>& processes);
    const std::vector<LocalVolProcess>& constituentProcesses() const { return constituentProcesses_; }

    const std::shared_ptr<Generator>& generator() const { return generator_; }
    const Parameters& parameters() const { return params_; }
    const Grid1D& moneynessGrid() const;
    const Grid1D& strikeGrid() const { return strikeGrid_; }
    const Matrix& penaltyMatrix() const { return penaltyMatrix_; }
    // The index's x-strike local volatility on the strike grid, grid times
    // by strikes: row k that of the step leaving grid time k (the last
    // step's at the last time).
    const Matrix& indexLocalVol() const { return indexLocalVol_; }
    // The strikes over which the index spreads at any grid time where they
    // reach beyond the strike grid (empty otherwise) and the index local
    // volatility there, grid times by those strikes: what the fit holds the
    // paths beyond the strike grid to.
    const std::vector<double>& tailStrikes() const { return tailStrikes_; }
    const Matrix& tailLocalVol() const { return tailLocalVol_; }
    const Matrix& indexImpliedVol() const { return indexImpliedVol_; }
    const Matrix& indexCallPrices() const { return indexCallPrices_; }
    const std::vector<std::vector<double> >& indexDensity() const { return indexDensity_; }
    const std::vector<double>& indexForwards() const { return indexForwards_; }
    const std::vector<double>& indexDividends() const { return indexDividends_; }
    const std::vector<std::vector<double> >& constituentDividends() const { return constituentDividends_; }
    const Matrix& minimalVectors() const { return minimalVectors_; }
    const Matrix& pathWeights() const { return pathWeights_; }
    const Matrix& simulatedImpliedVols() const { return simulatedImpliedVols_; }
    const std::vector<double>& varianceDefect() const { return varianceDefect_; }
    const std::vector<double>& previousBeta() const { return previousBeta_; }
    const std::vector<Matrix>& gByStep() const { return gByStep_; }
    std::int64_t lastTimeIndex() const { return lastTimeIndex_; }
    // The number of fitted steps (time index 2 and later) so far.
    std::uint64_t fittedSteps() const { return fittedSteps_; }
    // Empty until the step to the last grid point (of at least three) of the
    // run since the last initialize is done.
    const std::shared_ptr<CorrelationModelLocalPairwise>& fittedModel() const { return fittedModel_; }

    // The verdict of a fitted step.
    //
    // The programme: solverStatus is ActiveSetQuadraticProgramming's (0
    // solved, 2 not converged: the best point, a warning logged; an
    // infeasible or unbounded programme raises, so no report holds 1 or 3);
    // boundProjection is the largest move of the final projection onto the
    // bounds, cutViolation the largest violation of a positivity cut relative
    // to its size; activeBounds and activeCuts bind at the solution.
    //
    // Positivity: correctionIterations corrective solves were made;
    // indefinitePaths sampled paths keep an indefinite correlation matrix,
    // the worst with relative smallest eigenvalue worstRelativeEigenvalue
    // (0 when none).
    //
    // The fit against its target, where the paths reach (see
    // UniversalPairLocalCorrelationCalibrationVerdict): the strikes are taken
    // in bins of neighbouring strikes holding at least kVerdictPaths paths'
    // worth of kernel mass (the strikes after the last full bin join it), and
    // in each bin the model's index local volatility, sqrt(PUB + PM beta) /
    // K, is set against the index's own local volatility LV, both in
    // volatility points (0.01 = 1 point): the model is judged by what it
    // reprices, never by a target that a defect measured as it stands shifts
    // by the paths' noise (defectAtTheStep false). With defectAtTheStep, the
    // model may lie anywhere between LV and the programme's target, which
    // makes up the defect the paths show beyond their noise (the nearer end
    // of that range is its target). The
    // paths beyond the strike grid, which the kernels pile onto its end
    // nodes, are held there to the index's own local volatility at their
    // own index level (on the tail grid, tailStrikes, which spans the
    // index's distribution at every grid time), in the programme as in the
    // verdict. calibrationError is the
    // root mean square of the miss, model less target, weighted by the
    // paths of each bin; judgedBins counts the bins. A bin is missed where
    // its miss exceeds missThreshold standard errors of the noise of its
    // paths, or where the step's average relative miss over all its bins
    // (stepMiss standard errors) exceeds stepMissThreshold and the bin
    // misses on the same side. The thresholds allow for every bin and every
    // step of the fit being a test, each kind with half of
    // kVerdictFalseAlarmRate: a fit of a reachable smile reports a miss with
    // probability at most kVerdictFalseAlarmRate. attained is false when
    // some bin is missed; missedStrikes (the strikes of the missed bins),
    // missFrom and missTo (the lowest and highest of them) and worstMiss at
    // worstMissStrike (a bin's average strike; signed, negative where the
    // model is too low) tell where and by how much. Each missed bin is
    // blamed on one cause: the model's reach (outOfReachBins, and
    // outOfReach) where the target lies beyond the index variances that any
    // grid values within the model's own limits (every correlation in
    // [-1, 1]) give; otherwise the bounds or the positivity cuts (boundBins)
    // where the programme within those limits (no positivity cuts) reaches
    // the target by a clear margin, within a third of the thresholds;
    // otherwise the fit itself (withinReachBins). The WARNING names them. A
    // step whose paths fill no bin is not judged (attained).
    //
    // atTheMoneyMiss is the model's index local volatility less the index's
    // at the index forward (strike-grid interpolation of the kernel
    // averages, volatility points; 0 where no path reaches the forward's
    // strikes).
    struct FitReport {
        std::size_t timeIndex = 0;
        double time = 0.0;
        std::int32_t solverStatus = 0;
        double boundProjection = 0.0;
        double cutViolation = 0.0;
        std::size_t activeBounds = 0;
        std::size_t activeCuts = 0;
        std::uint64_t correctionIterations = 0;
        std::size_t indefinitePaths = 0;
        double worstRelativeEigenvalue = 0.0;
        double calibrationError = 0.0;
        bool attained = true;
        std::size_t missedStrikes = 0;
        double missFrom = 0.0, missTo = 0.0;
        double worstMiss = 0.0;
        double worstMissStrike = 0.0;
        bool outOfReach = false;
        // Of the missed bins, those that the bounds or cuts keep from their
        // targets, those out of the model's reach and those missed within it.
        std::size_t boundBins = 0, outOfReachBins = 0, withinReachBins = 0;
        std::size_t judgedBins = 0;
        double atTheMoneyMiss = 0.0;
        double missThreshold = 0.0;      // of a bin, in standard errors
        double stepMissThreshold = 0.0;  // of the step as a whole
        double stepMiss = 0.0;           // the step's relative miss, in standard errors
        // Wall-clock seconds of the fitted step, and of its corrective
        // solves (with their positivity checks) among them.
        double seconds = 0.0, correctionSeconds = 0.0;
    };
    // The standard errors of the paths' implied variance within which a
    // defect counts as noise (defectAtTheStep).
    static constexpr double kDefectNoise = 3.0;
    // Kernel mass of a judged bin, and the probability that a fit of a
    // reachable smile reports a miss.
    static constexpr double kVerdictPaths = 200.0;
    static constexpr double kVerdictFalseAlarmRate = 0.01;
    // The report of the last fitted step, and those of every fitted step of
    // the simulation since initialize, in order.
    const FitReport& lastFitReport() const { return lastFitReport_; }
    const std::vector<FitReport>& fitReports() const { return fitReports_; }
    // Whether every fitted step since initialize attained its target, the
    // first slice, when the grid reaches its expiry, is reached
    // (startReport()), and every slice the grid reaches reprices its options
    // at 80 to 120 % of the index spot within their bands (sliceReports()).
    bool attained() const;

    // The first slice of the index (the first expiry of its surface's term
    // structure or time slices): the first two grid steps are not fitted
    // (they run at the base correlation), and the first fitted steps make up
    // what those missed only beyond the paths' noise, so a short first slice
    // can be missed although every step attains its own target. At the
    // first grid time at or after its expiry the model's at-the-money
    // volatility to that time is set against the index's: the at-the-money
    // call of an index stepped as the paths step it, lognormally over each
    // step at the model's index local variance where the step starts (at
    // the base correlation on the unfitted steps, as fitted on the others;
    // kernel averages over the paths at each strike, exact on the first
    // step, where every path is at one state), carried step by step on a
    // lattice (startVariance_, LocalVolatilityStepsImpliedVariance). It
    // agrees with the at-the-money call repriced on fresh paths of the
    // fit's grid within 0.1 points, without the payoff's noise, on flat,
    // term and skewed indices.
    // The slice is reached when it misses by at most kStartMissBound points;
    // a slice not reached logs a WARNING naming its expiry and the miss. The
    // report holds the miss either way, and beside it the paths' own measure
    // (their at-the-money implied volatility less the index's, with its
    // standard error): at 10,000 paths that measures a one-month slice to
    // about a third of a point, a three-month one to about half a point.
    struct StartReport {
        bool judged = false;     // the first slice's expiry was reached on the grid
        double sliceTime = 0.0;  // its expiry
        double time = 0.0;       // the grid time it is measured at
        double atTheMoneyMiss = 0.0;  // the model's, in volatility points: what the verdict reads
        double pathsMiss = 0.0, pathsStandardError = 0.0;  // on the fit's paths, volatility points
        bool reached = true;
    };
    static constexpr double kStartMissBound = 0.5;
    const StartReport& startReport() const { return startReport_; }

    // The slices' options. Every step attaining its target local variance
    // does not make the slices' smiles: over a step of the grid the paths
    // run at the local variance where the step starts, and under a skew the
    // paths that end in the wing come from where the variance is lower (on
    // a mild SSVI index at 12 steps a year, the three-month 80 % option
    // repriced 1.3 points low while every step attained its target). At the
    // first grid time at or after each slice's expiry (of the slices the
    // grid reaches) the model's out-of-the-money options at
    // kSliceMoneyness times the index spot are priced as the paths step the
    // index (the lattice of the first slice's verdict, carried over every
    // step) and set against the index's, in implied volatility: the miss at
    // each strike, model less index, in volatility points. The same lattice
    // carried on each of kSliceGroups groups of the paths (path p in group
    // p mod kSliceGroups) gives the miss's standard error, the noise of the
    // kernel averages the steps' variances come from. A strike is missed
    // where its miss exceeds its band (sliceBand) by more than
    // kSliceStandardErrors standard errors, so that the noise does not make
    // a miss of a model within its band; a slice with a missed strike is not
    // reached and logs a WARNING naming its expiry, the strikes missed and
    // their misses.
    struct SliceReport {
        double sliceTime = 0.0;  // the slice's expiry
        double time = 0.0;       // the grid time it is judged at
        // Per strike of kSliceMoneyness: the strike, the index's implied
        // volatility there (as a fraction), the miss and its standard error
        // (volatility points), the band (volatility points) and whether it
        // is missed.
        std::vector<double> strikes, indexVols, misses, standardErrors, bands;
        std::vector<char> missed;
        bool reached = true;
    };
    static const std::vector<double>& sliceMoneyness();  // 0.8, 0.85, ..., 1.2
    // Half a point at 90 to 110 % of the spot, a point in the wing beyond.
    static double sliceBand(double moneyness);
    static constexpr std::size_t kSliceGroups = 8;
    static constexpr double kSliceStandardErrors = 3.0;
    // One report per slice judged since initialize, in the order of expiry.
    const std::vector<SliceReport>& sliceReports() const { return sliceReports_; }
    // The density of the simulation a fit runs on unless its host has
    // reason for another: kDefaultPaths paths and kDefaultStepsPerYear steps
    // a year (the path generator's other settings at their defaults), at
    // which a mild index skew is attained, slices and all.
    static constexpr std::uint64_t kDefaultPaths = 10000;
    static constexpr std::uint64_t kDefaultStepsPerYear = 50;
    static PathGeneration::PathGeneratorParameter defaultDensity();

    // The steps of a step's verdict on plain data (the calibration runs them
    // on its fitted step). The bins of the strikes with kVerdictPaths of
    // kernel mass each, their averages of the model's, the index's local and
    // the programme's variances per strike, and the noise of the paths
    // (their index values, their index variances under the fitted
    // correlation and the index's local variance where each is).
    static std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin> formVerdictBins(
        const std::vector<double>& strikes, const std::vector<double>& mass, const std::vector<double>& model,
        const std::vector<double>& local, const std::vector<double>& programme, const std::vector<double>& indexValues,
        const std::vector<double>& pathVariance, const std::vector<double>& pathLocal);
    // The thresholds, in standard errors, of a bin's and of a step's miss
    // for a fit on timePoints grid times (all but the first two are fitted)
    // whose step has `bins` bins: each kind of test takes half of
    // kVerdictFalseAlarmRate over all tests of its kind in the fit. Both 0
    // without bins.
    static void verdictThresholds(double& threshold, double& stepThreshold, std::size_t timePoints,
                                  std::size_t bins);
    // The judged bins in the report: calibrationError (the mass-weighted
    // root mean square miss over all bins), the missed strikes and their
    // range, the count of each cause, attained, outOfReach and the worst
    // miss (the missed bin of the largest |miss|, which is returned; null
    // where no bin is missed). The report's counts start from its own.
    static const UniversalPairLocalCorrelationCalibrationVerdict::Bin* summariseVerdict(
        FitReport& report, const std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins,
        const std::vector<double>& strikes);
    // What the WARNING of a missed step says keeps the fit from its target,
    // one clause per cause the report counts (each with its share of the
    // missed bins where there are several): the bounds (onLower and onUpper
    // grid values on them) or the report's active cuts; the model's reach;
    // the fit itself, noting a reference programme that could not be solved.
    static std::string describeMissCauses(const FitReport& report, std::size_t missedBins, std::size_t onLower,
                                          std::size_t onUpper, double lowerBound, double upperBound,
                                          bool referenceSolved);

private:
    // Writes a debug data file into the debug folder when debug files are on;
    // never raises.
    void writeDebugFile_(const std::string& fileName, const std::function<void(std::ostream&)>& writer);
    bool debugFilesOn_() const;

    // The steps of a fitted step, in order, on its working data (defined
    // with them): the index values and weights of the paths; the programme
    // (index rows, target, Hessian and linear term over the packed grid
    // values); the programme files of the 204th fitted step; the solve with
    // its positivity cuts and the corrective solves; the verdict against
    // the target; the variance defect; the trace; and the record, which
    // alone changes the calibration.
    struct FitStep;
    void prepareStep_(FitStep& step) const;
    void assembleProgramme_(FitStep& step) const;
    void writeProgrammeFiles_(const FitStep& step);
    void solveProgramme_(FitStep& step);
    void settlePositivity_(FitStep& step);
    std::uint64_t correctPositivity_(FitStep& step, std::vector<std::size_t>& failing);
    void judgeFit_(FitStep& step) const;
    // The verdict's steps on the fitted step: its bins, the blame of the
    // missed bins, the trace of the bins and the WARNING of a missed step.
    std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin> binFit_(FitStep& step) const;
    bool blameMisses_(const FitStep& step, std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins,
                      double threshold, double stepThreshold) const;
    void traceBins_(const FitStep& step,
                    const std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins) const;
    void warnOfMiss_(const FitStep& step, const UniversalPairLocalCorrelationCalibrationVerdict::Bin& worst,
                     std::size_t missedBins, bool referenceSolved) const;
    void computePathIndexVariances_(const FitStep& step, std::vector<double>& variances) const;
    void computePathLocalVariances_(const FitStep& step, std::vector<double>& variances) const;
    // (sigma I)^2 of the index at level I and the grid time: its local
    // volatility interpolated on the strike grid within it, on the tail grid
    // beyond it (the grid's end where the tail grid is empty, flat beyond
    // the tail grid's ends).
    double indexLocalVariance_(std::size_t timeIndex, double I) const;
    // The tail grid: log-uniform strikes over the range the index reaches at
    // any grid time, and the index local volatility on it; empty where the
    // strike grid holds that range.
    void computeTailLocalVolatility_(std::vector<double>& strikes, Matrix& localVol, const Grid1D& timeGrid,
                                     const std::vector<double>& forwards, const std::vector<double>& dividends) const;
    // The index's local volatility at the strikes, a row per grid time: that
    // of the step leaving it (the last step's at the last time).
    void computeIndexStepLocalVolatility_(Matrix& localVol, const Grid1D& timeGrid, const Grid1D& strikes) const;
    void modelLimits_(double& lowest, double& highest) const;
    void computeModelReach_(const FitStep& step, std::vector<double>& lowestVariance,
                            std::vector<double>& highestVariance) const;
    bool solveReferenceProgramme_(const FitStep& step, std::vector<double>& variances) const;
    // The simulated smile of the step's paths against the index's; the
    // defect from it, and the shift of the target it makes.
    void measureSmile_(FitStep& step) const;
    void updateDefect_(FitStep& step) const;
    void discountDefectNoise_(const FitStep& step, std::vector<double>& measured) const;
    // The first slice's expiry on the grid's time axis (infinite for a
    // surface not given by slices: neither a term, SSVI or time-slice
    // surface nor one with such a backbone; sliceTimes_, set by
    // startSlices_), and its verdict at the first grid time at or after it,
    // fitted or not (StartReport).
    double firstSliceTime_() const;
    void judgeStart_(const FitStep& step);
    void warnStartMissed_(std::size_t judged) const;
    // Whether the step leaving the grid time starts before the first
    // slice's expiry, which the grid reaches.
    bool startAhead_(std::size_t timeIndex) const;
    // The model's index local variance per strike over the step leaving
    // the step's grid time (as fitted; at the base correlation on an
    // unfitted step), kept in startSteps_ while the first slice lies ahead;
    // on an unfitted step the same for the slices' lattices while a slice
    // lies ahead (advanceSlices_).
    void addStartStep_(const FitStep& step, const std::vector<double>& modelVariance,
                       const std::vector<double>& mass);
    void addUnfittedStep_(FitStep& step);
    // The model's at-the-money total variance (Black's) to the end of
    // startSteps_.
    double startVariance_() const;
    // The slices' verdict: the expiries the grid reaches and the grid times
    // they are judged at, and the lattices carried on all paths and on each
    // group (set up by initialize); each step's variances carried over the
    // step leaving its grid time, the slices judged at the next one.
    void startSlices_();
    void advanceSlices_(const FitStep& step, const std::vector<double>& pathVariances);
    void judgeSlice_(std::size_t slice, const std::vector<LocalVolatilityStepsImpliedVariance::Step>& steps);
    void warnSliceMissed_(const SliceReport& report) const;
    void computeDefectShift_(FitStep& step, const std::vector<double>& levels) const;
    void traceStep_(const FitStep& step) const;
    void recordStep_(FitStep& step);
    // The state the fit of a step reads: the path generator's, or, with
    // local-volatility constituents, a copy (in pointState_, allocated
    // once) whose variance values are those of the step to come.
    const Matrix& comingStepState_(const Matrix& state, std::size_t timeIndex);
    // The bytes a path takes from initialize on, with stateWidth values in
    // its state row (copied where pointState): what the calibration keeps
    // and what a fitted step holds at its peak (see the definition).
    double bytesPerPath_(std::size_t stateWidth, bool pointState) const;
    // Those bytes of N paths, counted in values of a double's size (what the
    // refusal names), as initialize checks them.
    Utilities::MemoryLimit::Need pathsNeed_(std::size_t N, std::size_t stateWidth, bool pointState) const;
    // The steps of initialize: the generator's averaged spots checked (and
    // the memory of the paths), the constituents' dividends read on the time
    // grid, and the index data written as debug files.
    std::shared_ptr<Matrix> checkedAveragedSpots_(std::size_t N, std::size_t stateWidth) const;
    void readConstituentDividends_(std::vector<std::vector<double> >& dividends, const Grid1D& timeGrid) const;
    void writeIndexDebugFiles_();
    // The index's implied volatilities, calls and density on the time x
    // strike grid.
    void computeIndexSmile_(Matrix& impliedVol, Matrix& callPrices, std::vector<std::vector<double> >& density,
                            const Grid1D& timeGrid, const std::vector<double>& forwards,
                            const std::vector<double>& dividends) const;
    void varianceReaders_(std::vector<const PathGeneration::DiscretizedProcess*>& readers, std::uint64_t v) const;

    std::vector<std::vector<std::string> > processDescriptions_;
    std::vector<std::size_t> pathRangeBounds_;
    std::vector<double> timeGrid_;
    std::int64_t lastTimeIndex_ = -1;
    std::vector<std::string> constituents_;
    std::vector<double> weights_;
    bool performanceBasket_ = false;
    Matrix pathWeights_;
    Parameters params_;
    std::shared_ptr<const VolatilitySurface> indexVolSurface_;
    std::vector<std::shared_ptr<const VolatilitySurface> > constituentVolSurfaces_;
    Grid1D strikeGrid_;
    std::vector<double> indexForwards_;
    std::vector<double> indexDividends_;
    std::vector<std::vector<double> > constituentDividends_;
    Matrix indexLocalVol_;
    std::vector<double> tailStrikes_;
    Matrix tailLocalVol_;
    Matrix indexImpliedVol_;
    Matrix indexCallPrices_;
    std::vector<std::vector<double> > indexDensity_;
    std::shared_ptr<Generator> generator_;
    Matrix minimalVectors_;
    Matrix simulatedImpliedVols_;
    Matrix penaltyMatrix_;
    std::shared_ptr<Matrix> averagedSpots_;
    std::vector<double> varianceDefect_;
    std::vector<double> previousBeta_;
    std::shared_ptr<CorrelationModelLocalPairwise> fittedModel_;
    std::vector<Matrix> gByStep_;
    // Numbering of this calibration's fitted steps and repair reports.
    std::uint64_t fittedSteps_ = 0;
    std::uint64_t repairReportCounter_ = 0;
    FitReport lastFitReport_;
    std::vector<FitReport> fitReports_;
    StartReport startReport_;
    // The steps before the first slice: their lengths, index forwards and
    // the model's index local variance per strike (per unit of squared
    // strike; the index's own where no path is near).
    typedef LocalVolatilityStepsImpliedVariance::Step StartStep;
    std::vector<StartStep> startSteps_;
    std::vector<double> sliceTimes_;
    std::vector<std::size_t> sliceIndices_;
    std::vector<LocalVolatilityStepsImpliedVariance> sliceLaws_;
    std::vector<SliceReport> sliceReports_;
    // The debug files this calibration wrote, which it may replace.
    std::set<std::string> writtenDebugFiles_;
    std::vector<LocalVolProcess> constituentProcesses_;
    std::vector<std::shared_ptr<const PathGeneration::DiscretizedProcess> > scenarioProcesses_;
    Matrix pointState_;

public:
    // The rows of a fitted step's positivity cuts, kept from one solve and
    // one step to the next so that their buffers are allocated once per
    // calibration: row r has the entries coefficient[k] at packed grid
    // positions index[k], k from start[r] to start[r + 1]; offset[r] and
    // scale[r] are its offset and size, norm[r] the Euclidean norm of its
    // entries.
    struct CutRows {
        std::vector<std::size_t> start;
        std::vector<std::uint32_t> index;
        std::vector<double> coefficient, offset, scale, norm;
    };

private:
    CutRows cutRows_;

public:
    // The number of values per constituent, size / n, of a compressed state
    // row of that size for n constituents (n >= 1). A size that is no
    // multiple of n raises "Error: the compressed state has a size ...".
    static std::uint64_t computeNumberOfConstituentProcessValues(std::uint64_t size, std::uint64_t n);

    // Index quantities of the simulated paths. A state matrix has one
    // compressed state row per path; a weight matrix one row per path and one
    // column per constituent.

    // values[p] = sum over c of weights[p][c] times the spot of c on path p.
    static void computeIndexValues(std::vector<double>& values, const Matrix& state, const Matrix& weights);
    // The factor by which a performance basket's weight of a constituent
    // grows in a step that paid it dividends Div: the spot S read after the
    // step has gone ex, so that S + Div is what the step took from, and the
    // basket reinvests the dividends as the index does, by 1 + Div / S (S
    // floored at 0.01). Exactly 1 without dividends.
    static double indexWeightGrowth(double spot, double dividends) {
        return 1.0 + dividends / (spot > 0.01 ? spot : 0.01);
    }
    // Compounds every weight by indexWeightGrowth of the path's spot S and
    // total dividends Div of the constituent (at least three values per
    // constituent).
    static void updateIndexWeightsForPerformanceBasket(Matrix& weights, const Matrix& state,
                                                       const std::vector<std::string>& constituentNames);
    // The running average of each constituent's spot since time 0 under the
    // weight exp(-decay (t - s)), advanced to timeGrid[timeIndex]; step 0
    // copies the spots. A decay of 0 is the time-weighted arithmetic average.
    static void updateWindowAveragedSpots(Matrix& averagedSpots, const Matrix& state,
                                          const std::vector<double>& timeGrid, std::uint64_t timeIndex,
                                          double decay);
    // Mean of the index values and its Monte Carlo standard error.
    static void computeSimulatedIndexForward(double& mean, double& standardError, const std::vector<double>& values);
    // Black implied volatilities, in the pure process of the affine dividend
    // model with forward F and dividends D, of the simulated calls on the grid
    // strikes, the paths shifted onto the market forward F. A strike whose
    // simulated price has no volatility in [0.01, 3.5] (all paths on one side
    // of it, for example) takes the volatility of the nearest strike that has
    // one; first and last are the first and the last strike with a
    // volatility of its own (first > last when no strike has one, the
    // volatilities then 0).
    static void computeSimulatedIndexImpliedVolatilities(std::vector<double>& vols, std::uint64_t& first,
                                                         std::uint64_t& last, double expiry,
                                                         const std::vector<double>& indexValues,
                                                         double simulatedForward, double forward,
                                                         const Grid1D& strikes, double dividends);
    // The standard error of the implied variance vols[k]^2 of the simulated
    // calls of computeSimulatedIndexImpliedVolatilities (the paths moved by
    // -shift): the standard error of their mean payoff over the Black vega
    // of the pure process (forward F - D), times 2 vols[k]. Infinite where
    // the strike's volatility is not positive, its X-strike not positive,
    // its vega vanishes, or there are fewer than two paths.
    static void computeImpliedVarianceErrors(std::vector<double>& errors, const std::vector<double>& vols,
                                             const std::vector<double>& indexValues, double shift,
                                             const std::vector<double>& strikes, double forward, double dividends,
                                             double expiry);
    // Exponential average, over the steps, of the implied-variance defect
    // target^2 - simulated^2 per strike, with weight 1 / min(max(step - 5, 1),
    // cap); cap must be at least 1.
    static void computeDefectImpliedVariance(std::vector<double>& defect, const std::vector<double>& simulatedVols,
                                             const std::vector<double>& targetVols, std::uint64_t first,
                                             std::uint64_t last, const std::vector<double>&, double,
                                             std::int64_t step, double cap);
    // w_k = max(density_k, 1e-10)^exponent, scaled to a largest value of 1,
    // then divided by the squared strike (strikes must be positive).
    static void computeFittingWeights(std::vector<double>& weights, const std::vector<double>&,
                                      const std::vector<double>& density, const Grid1D& strikes, double exponent);
    // The squared index level that the kernel average at each strike holds,
    // for targets of the form (volatility x level)^2: K_k^2 at every strike
    // but the grid's ends, where the paths beyond the grid are piled with
    // weight 1 each. There the level is the mass-weighted mean of K_k^2 over
    // the share of the paths within the grid and of I_p^2 over the paths
    // beyond it, so that a path beyond the grid is held to the end's
    // volatility at its own index level. mass is the kernel mass per strike.
    static void computeSquaredIndexLevels(std::vector<double>& levels, const std::vector<double>& mass,
                                          const std::vector<double>& indexValues, const std::vector<double>& strikes);
    // The same for any quantity: averages[k] = nodeValues[k] at every strike
    // but the grid's ends, where the paths beyond the grid (each of weight
    // 1, with its own value pathValues[p]) join the share of the kernel mass
    // within the grid, which keeps the node's value.
    static void computeEndNodeAverages(std::vector<double>& averages, const std::vector<double>& nodeValues,
                                       const std::vector<double>& mass, const std::vector<double>& indexValues,
                                       const std::vector<double>& strikes, const std::vector<double>& pathValues);
    // residual = target - A beta; returns the sum of the squared residuals.
    static double computeErrors(std::vector<double>& residual, const Grid1D&, const std::vector<double>&,
                                const Matrix&, const Matrix&, const Matrix&, const Matrix& A,
                                const std::vector<double>& target, const std::vector<double>& beta, int);
    // The L x L matrix with entry (i, j) = beta[i L + j].
    static void computeGfromBeta(Matrix& g, const std::vector<double>& beta, std::uint64_t L);
    static std::uint64_t index(std::uint64_t i, std::uint64_t j, std::uint64_t n) { return i * n + j; }
    // passes times: every interior entry becomes (left + 2 itself + right) / 4.
    static void smooth_(std::vector<double>& values, int passes);
    // Every entry becomes a entry + (1 - a), plus s off the diagonal.
    static void shiftCorrelationMatrix(Matrix& matrix, double relativeShift, double absoluteShift);

    // The correlation function g is expanded in the hat functions phi_l of the
    // moneyness grid m_0 < ... < m_{L-1} (phi_0 is 1 left of the grid,
    // phi_{L-1} right of it). Its grid values G[a L + b] = g(m_a, m_b) are the
    // unknowns of the per-step quadratic programme; the packed unknowns
    // ("beta2") hold the lower triangle of G row by row, position
    // a (a + 1) / 2 + b for b <= a.

    // The hat functions that do not vanish at x: phi_index with weight and
    // phi_{index+1} with 1 - weight. A point on an interior node j gives
    // index j - 1 with weight 0.
    static void computeFirstNonVanishingDecompositionFunction(std::uint64_t& index, double& weight, double x,
                                                              const std::vector<double>& points);
    // phi_l(x); raises for l >= L.
    static double computePhilAtM(double x, const Grid1D& grid, std::uint64_t l);
    // The L^2 x L^2 smoothness penalty over G: the symmetric part of
    // diag(w x w) (P1 x I + I x P1), P1 built from minus the second derivative
    // D in log-moneyness (type 0: D itself, whose end rows are empty, an
    // indefinite form; 1: the same second differences as a sum of squared
    // first differences with one-sided end terms, a semidefinite Laplacian
    // form zero only on constants; 2: D^T D; 3: (D^T D)^2 with node weights
    // of the log-moneyness cells, otherwise unit weights).
    static void computePenaltyMatrix(Matrix& penalty, const Grid1D& grid, std::uint64_t type);
    // The L^2 grid values of the packed unknowns.
    static void expandSymmetry(std::vector<double>& beta, const std::vector<double>& beta2, std::uint64_t L);
    // The programme 1/2 x^T C x + d^T x, rows MZ x, bounds lb <= x <= ub over
    // G rewritten for the packed unknowns y with G = E y: C2 = E^T C E,
    // d2 = E^T d, MZ2 = MZ E and the bounds of the lower-triangle elements.
    static void eliminateSymmetryConstraints(Matrix& C2, std::vector<double>& d2, Matrix& MZ2,
                                             std::vector<double>& lb2, std::vector<double>& ub2, const Matrix& C,
                                             const std::vector<double>& d, const Matrix& MZ,
                                             const std::vector<double>& lb, const std::vector<double>& ub,
                                             std::uint64_t L);
    // The rows A x = b preceded by the L (L - 1) / 2 equality rows
    // G[a L + c] - G[c L + a] = 0 (a < c); count is their number.
    static void addSymmetryConstraints(Matrix& A2, std::vector<double>& b2, std::uint64_t& count, const Matrix& A,
                                       const std::vector<double>& b, std::uint64_t L);
    // Positivity checks of the local correlation matrices and variance
    // diagnostics along the paths. The generator supplies the base and
    // worst-case correlations corr0 and corr1, the moneyness references F,
    // the moneyness grid and the correlation functions of its steps.
    // Where the repair reports of computeMinimalvectors go: files
    // "LOCILLEGAL_%04d.dat" in `folder`, written only while the log level
    // admits FILE_OUTPUT. `counter` numbers them for one calibration; a name
    // that is already taken is skipped, never written over. A report that
    // cannot be written is logged and the check goes on.
    struct RepairReportFiles {
        std::string folder;
        std::uint64_t counter = 0;
    };

    // Tests the correlation matrix of every stride-th path (path r stride,
    // r < paths / stride) built from the grid values beta (L x L, row-major)
    // and stores the unit eigenvector of its smallest eigenvalue, the
    // minimal vector, in row (r stride) / rowStride of minimalVectors (a
    // rowStride of 0 means stride, so row r; otherwise stride must be a
    // multiple of rowStride, so that the row of path p is always p /
    // rowStride). A minimalVectors of neither paths rows nor n columns
    // becomes a zero paths x n matrix; otherwise it must have n columns and
    // the rows written. Returns the worst relative minimal eigenvalue
    // lambda_min / max(lambda_max, 1e-10), capped above at 0. With a
    // non-empty label it prints the label, the number of failing paths, the
    // sum and the worst of their relative minimal eigenvalues, and hands the
    // repair report (paths / stride rows: sum of moneyness, relative minimal
    // eigenvalue, norms of the diagonal and of the whole repair, relative
    // change of the equally weighted basket variance) to `reports`. When
    // given, failingPaths receives the tested paths whose matrix is
    // indefinite, in increasing order. With onlyIndefinite, a path whose
    // matrix has a Cholesky factor (positive definite) passes without its
    // eigenpair and keeps its row: a check that looks for the failing paths
    // only, at a fraction of the cost.
    // Checks of the same states may share `nodes`: each tested path's
    // bracketing moneyness nodes are looked up once and kept there, so that
    // a later check under other grid values only blends its matrix.
    struct CheckedNodes {
        std::size_t rows = 0, n = 0;
        std::vector<char> known;  // per path row
        std::vector<std::size_t> left, right;
        std::vector<double> weights;
    };
    static double computeMinimalvectors(Matrix& minimalVectors, const std::vector<double>& beta, std::uint64_t L,
                                        const Matrix& states, const Generator& generator, std::uint64_t stride,
                                        const std::string& label, std::uint64_t rowStride = 0,
                                        RepairReportFiles* reports = nullptr,
                                        std::vector<std::size_t>* failingPaths = nullptr,
                                        bool onlyIndefinite = false, CheckedNodes* nodes = nullptr);
    // The margin of a positivity cut along a unit direction z: z' rho z >=
    // kCutMargin.
    static constexpr double kCutMargin = 0.01;
    // Tests every path of n constituents with its own row of moneyness
    // scales (paths x n) under the grid values beta; row p of minimalVectors
    // receives path p's minimal vector. Prints one summary line.
    static void checkCorrelationMatrices(Matrix& minimalVectors, const std::vector<double>& beta, std::uint64_t L,
                                         const Matrix& states, const Matrix& moneynessScales,
                                         const Generator& generator, std::uint64_t n);
    // The relative shifts s for which 1 - s (1 - c) stays within [-1, 1]
    // (minimal, maximal) or [0, 1] (maximal non-negative) for every
    // off-diagonal c of the square matrix, and the average off-diagonal c.
    static void minimalMaximalCorrelationShift(double& minimalShift, double& maximalShift,
                                               double& maximalNonNegativeShift, double& averageCorrelation,
                                               const Matrix& correlation);
    // instantaneous[p] = z^T C z with z_j = spot_j sqrt(variance_j)
    // weight[p][j] and C the generator's correlation of path p at its current
    // step (corr0 at step 0); total[p] += instantaneous[p] dt.
    static void updateSimulatedIndexTotalLocalVariances(Matrix& total, Matrix& instantaneous, const Matrix& states,
                                                        const Matrix& moneynessScales, const Matrix& weights,
                                                        double dt, const Generator& generator);
    // instantaneous[p] = (sigma(I_p) I_p)^2 with sigma the local volatility
    // of row timeIndex interpolated linearly on the strike grid (flat
    // outside); total[p] += instantaneous[p] dt.
    static void updateIndexTotalLocalVariances(Matrix& total, Matrix& instantaneous,
                                               const std::vector<double>& indexValues, const Grid1D& strikes,
                                               const Matrix& localVols, std::uint64_t timeIndex, double dt);

    // Rows that make path variances affine in the grid values G: for a vector
    // z per path, z^T rho(G) z = u_B + q G with u_A = z^T A z, u_B = z^T B z,
    // u_D = z^T z and q[a L + b] = sum_ij (A_ij - B_ij) z_i z_j phi_a(m_i)
    // phi_b(m_j), m_i = spot_i / F_i (A = corr0, B = corr1, n = rows of A).

    // One row per sampled path r (path r stride, r < paths / stride) for z =
    // row r of Z (one value per constituent).
    static void buildZandMZ(Matrix& ZAZ, Matrix& ZBZ, Matrix& ZZ, Matrix& MZ, const Matrix& Z, const Matrix& states,
                            const Matrix& A, const Matrix& B, const std::vector<double>& F, const Grid1D& moneynessGrid,
                            std::uint64_t stride);
    // One row per path for the index diffusion z_j = (spot_j - dividends_j)
    // weight[p][j] sqrt(variance_j).
    static void buildUandM(Matrix& UA, Matrix& UB, Matrix& UD, Matrix& M, const Matrix& states,
                           const std::vector<double>& dividends, const Matrix& weights, const Matrix& A,
                           const Matrix& B, const std::vector<double>& F, const Grid1D& moneynessGrid);
    // u_B and q of buildUandM by direct evaluation of every hat function.
    static void buildUandM_slow(Matrix& UB, Matrix& M, const Matrix& states, const std::vector<double>& dividends,
                                const Matrix& weights, const Matrix& A, const Matrix& B, const std::vector<double>& F,
                                const Grid1D& moneynessGrid);
    // The rows of buildUandM averaged over the paths by the hat kernels of
    // the strike grid at the index values (row k: sum_p psi_k(I_p) row_p /
    // mass[k], zero where mass[k] is at most 1e-10); mass[k] = sum_p
    // psi_k(I_p), unnormalised.
    static void buildPUandPM(Matrix& PUA, Matrix& PUB, Matrix& PUD, Matrix& PM, std::vector<double>& mass,
                             const Matrix& states, const std::vector<double>& dividends, const Matrix& weights,
                             const Matrix& A, const Matrix& B, const std::vector<double>& F,
                             const Grid1D& moneynessGrid, const Grid1D& strikes,
                             const std::vector<double>& indexValues);
    // P[k][j] = phi_k(x_j) / sum_j phi_k(x_j) (rows of zero sum stay zero).
    static void computeP(Matrix& P, const Grid1D& grid, const std::vector<double>& x);
    // P Q without forming P, and the kernel mass of every node.
    static void multiplyPxQ(Matrix& PQ, std::vector<double>& mass, const Grid1D& grid, const std::vector<double>& x,
                            const Matrix& Q);
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
