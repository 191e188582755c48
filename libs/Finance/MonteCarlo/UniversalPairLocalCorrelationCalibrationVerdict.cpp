#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <boost/math/special_functions/erf.hpp>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

typedef UniversalPairLocalCorrelationCalibrationVerdict LocalCorrelationVerdict;

// The mass-weighted average of values over a bin.
double localCorrelationVerdictAverage(const LocalCorrelationVerdict::Bin& bin, const std::vector<double>& mass,
                                      const std::vector<double>& values) {
    double sum = 0.0;
    for (std::size_t i = bin.from; i <= bin.to; ++i) sum += mass[i] * values[i];
    return sum / bin.mass;
}

// The target of a bin for an index variance: the nearer end of the range
// between the index's local variance and the programme's target, the
// variance itself where it lies within.
double localCorrelationVerdictTarget(const LocalCorrelationVerdict::Bin& bin, double variance) {
    return std::min(std::max(variance, std::min(bin.local, bin.programme)), std::max(bin.local, bin.programme));
}

}  // namespace

double UniversalPairLocalCorrelationCalibrationVerdict::Bin::vol(double variance) const {
    return 100.0 * std::sqrt(std::max(variance, 0.0)) / strike;
}

std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin> UniversalPairLocalCorrelationCalibrationVerdict::
    formBins(const std::vector<double>& mass, double minimumMass) {
    std::vector<Bin> bins;
    Bin bin;
    std::size_t last = 0;  // the last strike with mass
    for (std::size_t i = 0; i < mass.size(); ++i) {
        if (mass[i] > 0.0) last = i;
        if (bin.mass == 0.0) bin.from = i;
        bin.mass += mass[i];
        if (!(bin.mass >= minimumMass)) continue;
        bin.to = i;
        bins.push_back(bin);
        bin = Bin();
    }
    // The strikes after the last full bin, up to the last with mass.
    if (!bins.empty() && bin.mass > 0.0) {
        bins.back().to = last;
        bins.back().mass += bin.mass;
    }
    return bins;
}

void UniversalPairLocalCorrelationCalibrationVerdict::averageBins(std::vector<Bin>& bins,
                                                                  const std::vector<double>& strikes,
                                                                  const std::vector<double>& mass,
                                                                  const std::vector<double>& model,
                                                                  const std::vector<double>& local,
                                                                  const std::vector<double>& programme) {
    for (Bin& bin : bins) {
        bin.strike = localCorrelationVerdictAverage(bin, mass, strikes);
        bin.model = localCorrelationVerdictAverage(bin, mass, model);
        bin.local = localCorrelationVerdictAverage(bin, mass, local);
        bin.programme = localCorrelationVerdictAverage(bin, mass, programme);
        bin.target = localCorrelationVerdictTarget(bin, bin.model);
    }
}

void UniversalPairLocalCorrelationCalibrationVerdict::addPathNoise(std::vector<Bin>& bins,
                                                                   const std::vector<double>& strikes,
                                                                   const std::vector<double>& indexValues,
                                                                   const std::vector<double>& pathVariance,
                                                                   const std::vector<double>& pathLocal) {
    ZUR_REQUIRE(indexValues.size() == pathVariance.size() && indexValues.size() == pathLocal.size(),
                "Error: " << indexValues.size() << " index values for " << pathVariance.size()
                          << " path variances and " << pathLocal.size() << " local variances");
    ZUR_REQUIRE(!strikes.empty(), "Error: no strikes to judge the paths at");
    const std::size_t none = bins.size();
    std::vector<std::size_t> binOf(strikes.size(), none);
    for (std::size_t j = 0; j < bins.size(); ++j)
        for (std::size_t i = bins[j].from; i <= bins[j].to && i < strikes.size(); ++i) binOf[i] = j;
    // Per bin: sum a, sum a^2, sum a^2 d, sum a^2 d^2, sum a d.
    std::vector<double> weight(none, 0.0), squares(none, 0.0), first(none, 0.0), second(none, 0.0), mean(none, 0.0);
    for (std::size_t p = 0; p < indexValues.size(); ++p) {
        std::uint64_t node = 0;
        double omega = 1.0;
        UniversalPairLocalCorrelationCalibrationPricingFunction::computeFirstNonVanishingDecompositionFunction(
            node, omega, indexValues[p], strikes);
        const std::size_t next = std::min<std::size_t>(node + 1, strikes.size() - 1);
        const double d = pathVariance[p] - pathLocal[p];
        const std::size_t a = binOf[node], b = binOf[next];
        const auto add = [&](std::size_t j, double w) {
            if (j == none || w == 0.0) return;
            weight[j] += w;
            squares[j] += w * w;
            first[j] += w * w * d;
            second[j] += w * w * d * d;
            mean[j] += w * d;
        };
        if (a == b) {
            add(a, 1.0);
        } else {
            add(a, omega);
            add(b, 1.0 - omega);
        }
    }
    for (std::size_t j = 0; j < bins.size(); ++j) {
        Bin& bin = bins[j];
        if (!(weight[j] > 0.0)) continue;
        const double dbar = mean[j] / weight[j];
        const double spread = second[j] - 2.0 * dbar * first[j] + dbar * dbar * squares[j];
        bin.effectivePaths = weight[j] * weight[j] / squares[j];
        // The kernel average's own noise and the resolution of the bin's
        // increments: sum_p a_p^2 v chi2_1 / M^2 has the variance 2 v^2 / n.
        const double average = spread / (weight[j] * weight[j]);
        const double resolution = 2.0 * bin.model * bin.model / bin.effectivePaths;
        bin.standardError = std::sqrt(std::max(average, 0.0) + resolution);
    }
}

double UniversalPairLocalCorrelationCalibrationVerdict::standardErrorsForMiss(double tests, double falseAlarmRate) {
    ZUR_REQUIRE(tests >= 1.0 && falseAlarmRate > 0.0 && falseAlarmRate < 1.0,
                "Error: a miss threshold needs at least one test and a rate in (0, 1), not " << tests << " and "
                                                                                              << falseAlarmRate);
    return std::sqrt(2.0) * boost::math::erfc_inv(falseAlarmRate / tests);
}

std::size_t UniversalPairLocalCorrelationCalibrationVerdict::judge(std::vector<Bin>& bins, double threshold,
                                                                   double stepThreshold, double& pooledZ) {
    // The step's test in relative terms: each bin's miss over its target,
    // weighted by its paths; a relative miss has about the same noise,
    // sqrt(2 / paths), at every strike.
    double mass = 0.0, gap = 0.0, noise = 0.0;
    for (Bin& bin : bins) {
        bin.miss = bin.vol(bin.model) - bin.vol(bin.target);
        const double difference = bin.model - bin.target;
        bin.z = bin.standardError > 0.0 ? difference / bin.standardError : (difference == 0.0 ? 0.0 : difference * 1e300);
        bin.missed = bin.missedAlone = std::fabs(bin.z) > threshold;
        const double scale = bin.target > 0.0 ? bin.target : std::max(bin.model, 0.0);
        if (!(scale > 0.0)) continue;
        mass += bin.mass;
        gap += bin.mass * difference / scale;
        noise += bin.mass * bin.mass * bin.standardError * bin.standardError / (scale * scale);
    }
    pooledZ = 0.0;
    if (mass > 0.0 && gap != 0.0) pooledZ = noise > 0.0 ? gap / std::sqrt(noise) : gap * 1e300;
    // A step that misses as a whole misses at every bin on its side.
    const bool pooledMissed = std::fabs(pooledZ) > stepThreshold;
    std::size_t missed = 0;
    for (Bin& bin : bins) {
        if (pooledMissed && bin.z * pooledZ > 0.0) bin.missed = true;
        if (bin.missed) ++missed;
    }
    return missed;
}

void UniversalPairLocalCorrelationCalibrationVerdict::averageReach(std::vector<Bin>& bins,
                                                                   const std::vector<double>& mass,
                                                                   const std::vector<double>& lowest,
                                                                   const std::vector<double>& highest) {
    ZUR_REQUIRE(lowest.size() == mass.size() && highest.size() == mass.size(),
                "Error: " << lowest.size() << " and " << highest.size() << " reach limits for " << mass.size()
                          << " strikes");
    for (Bin& bin : bins) {
        bin.reachLow = localCorrelationVerdictAverage(bin, mass, lowest);
        bin.reachHigh = localCorrelationVerdictAverage(bin, mass, highest);
    }
}

void UniversalPairLocalCorrelationCalibrationVerdict::blame(std::vector<Bin>& bins, const std::vector<double>& mass,
                                                            const std::vector<double>& referenceVariance,
                                                            double threshold, double stepThreshold) {
    // The reference judged as the model was, against the same noise and its
    // own target: where the model's target is the model itself (within the
    // range), a reference elsewhere within the range does not miss.
    const bool solved = !referenceVariance.empty();
    std::vector<Bin> reference(bins);
    double pooledZ = 0.0;
    if (solved) {
        for (Bin& bin : reference) {
            bin.model = localCorrelationVerdictAverage(bin, mass, referenceVariance);
            bin.target = localCorrelationVerdictTarget(bin, bin.model);
        }
        judge(reference, threshold, stepThreshold, pooledZ);
    }
    for (std::size_t j = 0; j < bins.size(); ++j) {
        Bin& bin = bins[j];
        bin.cause = Bin::NONE;
        if (solved) {
            bin.reference = reference[j].model;
            bin.referenceZ = reference[j].z;
        }
        if (!bin.missed) continue;
        // A target beyond every index variance that correlations within
        // [-1, 1] give is out of the model's reach, whatever the reference
        // programme came to within the noise: no bound keeps the fit from it.
        const bool beyond = bin.z < 0.0 ? bin.target > bin.reachHigh : bin.target < bin.reachLow;
        // Otherwise the bounds and cuts where the reference reaches the bin
        // by a clear margin: well within the noise at the bin and, where the
        // step's test found the bin, over the step.
        const bool reaches = solved && std::fabs(reference[j].z) <= kClearReach * threshold &&
                             (bin.missedAlone || std::fabs(pooledZ) <= kClearReach * stepThreshold);
        bin.cause = beyond ? Bin::OUT_OF_REACH : (reaches ? Bin::BOUNDS : Bin::FIT);
    }
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
