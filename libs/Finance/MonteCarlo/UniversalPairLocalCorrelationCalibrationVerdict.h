// The verdict of one fitted step of the local correlation calibration: does
// the fitted model's index local variance meet its target where the paths
// reach, beyond the noise of the paths, and if not, is the index smile out
// of the model's reach there or do the fit's bounds and positivity cuts keep
// it from its target?
//
// The steps, in order:
//  - formBins: the strikes in bins of neighbouring strikes that hold at
//    least a given kernel mass (paths' worth); the strikes after the last
//    full bin join it.
//  - averageBins: per bin the mass-weighted averages of the strike, of the
//    model's index variance (PUB + PM beta), of the index's own local
//    variance (LV K)^2 and of the target the caller accepts beside it (the
//    calibration's: the index's local variance made up by a defect of the
//    paths beyond their noise, the index's own otherwise); the bin's target
//    is the nearer end of the range between the last two.
//  - addPathNoise: per bin the noise of the paths. Path p enters bin j with
//    the weight a_pj, the sum of its strike kernels over the bin's strikes
//    (sum_p a_pj is the bin's mass M_j; n_j = M_j^2 / sum_p a_pj^2 its
//    effective number of paths). Two parts add up: the standard error of
//    the kernel average itself, sum_p a_pj^2 (d_p - dbar_j)^2 / M_j^2 with
//    d_p = y_p - v_p the path's index variance under the fitted correlation
//    less the index's local variance at its index value; and what the bin's
//    paths can tell of a local variance v at all: over a step each path
//    realises v times a chi-square draw of one degree (relative variance 2),
//    so their weighted mean resolves v to 2 v^2 / n_j. A bin of 200 paths
//    thus resolves a local volatility to about 5 % of itself, the paths of
//    a whole step (10,000) to about 0.7 %.
//  - standardErrorsForMiss: the threshold in standard errors that a miss
//    must exceed: with `tests` tests, each at the two-sided level
//    falseAlarmRate / tests (Bonferroni), a fit of a reachable smile
//    reports a miss with probability at most falseAlarmRate. The caller
//    splits its rate between the bins' tests and the steps' tests, so that
//    the few tests of whole steps keep a low threshold of their own.
//  - judge: the tests of a step, one per bin and one for the step as a
//    whole: the mass-weighted average over its bins of the relative miss
//    (model less target over target, in volatility terms alike at every
//    strike), whose noise is that of all its paths. A bin is missed where
//    its own test exceeds the bins' threshold, or the step's test, on the
//    bin's side, exceeds the step's. A miss spread over the whole step (an
//    index a point above its constituents, say) is found by the step's test
//    long before any bin's; a miss confined to a sparse tail must be large
//    against that tail's few paths. In variance terms the high strikes,
//    whose variances grow with the square of the strike, would carry most
//    of the step's noise and drown a miss spread evenly in volatility.
//  - averageReach: per bin the band of index variances that grid values
//    within the model's own limits (every correlation within [-1, 1]) can
//    give, from the caller's band per strike.
//  - blame: per missed bin what keeps the fit from its target. The model's
//    reach where the target lies beyond the bin's band on the side of the
//    miss, whatever the reference came to. Otherwise the bounds and
//    positivity cuts where the reference programme (the caller's: the
//    programme within the model's own limits, no cuts) clearly reaches the
//    target: within a third of the thresholds, at the bin and, for a bin
//    the step's test found, over the step. Otherwise the fit itself (the
//    target lies within the model's reach but neither the fit nor the
//    reference settles it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

class UniversalPairLocalCorrelationCalibrationVerdict {
public:
    struct Bin {
        std::size_t from = 0, to = 0;  // strike indices, inclusive
        double mass = 0.0;             // kernel mass, paths' worth
        double strike = 0.0;           // mass-weighted average strike
        // Mass-weighted averages of variances (volatility times strike, squared).
        double model = 0.0, local = 0.0, programme = 0.0, target = 0.0;
        double reference = 0.0;        // the reference programme's variance
        double standardError = 0.0;    // of the model's average, from the paths
        double effectivePaths = 0.0;   // M^2 / sum of the squared path weights
        double miss = 0.0;             // model less target, volatility points
        double z = 0.0;                // (model - target) / standardError
        bool missed = false;
        bool missedAlone = false;      // by the bin's own test
        // The band of the bin's index variance within the model's own
        // limits, and the reference programme's miss in standard errors.
        double reachLow = 0.0, reachHigh = 0.0;
        double referenceZ = 0.0;
        // What keeps a missed bin from its target.
        enum Cause { NONE, BOUNDS, OUT_OF_REACH, FIT };
        Cause cause = NONE;
        // sqrt(variance) / strike in volatility points (0.01 = 1 point).
        double vol(double variance) const;
    };

    // The bins of the strikes whose kernel masses are `mass` (one per strike):
    // from the first strike with mass, each bin closes once it holds
    // minimumMass; the strikes after the last full bin join it. No bin when
    // the whole mass is below minimumMass.
    static std::vector<Bin> formBins(const std::vector<double>& mass, double minimumMass);

    // Fills strike, model, local, programme and target of every bin; the
    // vectors have one entry per strike.
    static void averageBins(std::vector<Bin>& bins, const std::vector<double>& strikes,
                            const std::vector<double>& mass, const std::vector<double>& model,
                            const std::vector<double>& local, const std::vector<double>& programme);

    // Fills standardError and effectivePaths of every bin from the paths:
    // their index values, their index variances y_p under the fitted
    // correlation and the index's local variance where each path is
    // (pathLocal, one per path).
    static void addPathNoise(std::vector<Bin>& bins, const std::vector<double>& strikes,
                             const std::vector<double>& indexValues, const std::vector<double>& pathVariance,
                             const std::vector<double>& pathLocal);

    // The two-sided normal quantile of falseAlarmRate / tests (tests >= 1).
    static double standardErrorsForMiss(double tests, double falseAlarmRate);

    // Fills miss, z and missedAlone of every bin and marks as missed those
    // whose |z| exceeds threshold. The step as a whole is one more test:
    // the mass-weighted average over the bins of (model - target) / target
    // against its standard error (pooledZ receives the ratio); where it
    // exceeds stepThreshold, every bin missing on its side is missed.
    // Returns the number of missed bins.
    static std::size_t judge(std::vector<Bin>& bins, double threshold, double stepThreshold, double& pooledZ);

    // Fills reachLow and reachHigh of every bin, the mass-weighted averages
    // of the lowest and highest index variance per strike (infinite where
    // the model does not limit it).
    static void averageReach(std::vector<Bin>& bins, const std::vector<double>& mass,
                             const std::vector<double>& lowest, const std::vector<double>& highest);

    // Fills reference, referenceZ and cause of every missed bin from the
    // reference programme's variance per strike (empty when it could not be
    // solved), judged as judge judges the model, against the bin's range
    // between local and programme as averageBins gives the model's target.
    static void blame(std::vector<Bin>& bins, const std::vector<double>& mass,
                      const std::vector<double>& referenceVariance, double threshold, double stepThreshold);
    // The share of the thresholds within which the reference clearly reaches.
    static constexpr double kClearReach = 1.0 / 3.0;
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
