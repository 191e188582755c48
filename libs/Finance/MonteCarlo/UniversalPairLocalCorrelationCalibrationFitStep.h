// The working data of one fitted step of the local correlation calibration:
// a header private to the sources that define the calibration's fit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Dense>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

typedef Numerics::Optimization::ActiveSetQuadraticProgramming LocalCorrelationProgramme;

// The working data of one fitted step; the calibration takes over what it
// keeps in recordStep_.
struct UniversalPairLocalCorrelationCalibrationPricingFunction::FitStep {
    typedef std::chrono::steady_clock Clock;
    FitStep(const Matrix& s, std::size_t k) : state(s), timeIndex(k), b(static_cast<std::int64_t>(k)) {}

    const Matrix& state;
    const std::size_t timeIndex;
    const std::int64_t b;
    std::size_t n = 0, v = 0, N = 0, L = 0, K = 0, q = 0, m = 0;
    Clock::time_point start = Clock::now(), setUp, solved, checked, settled, judged;

    // The paths: index weights and averaged spots after this step (copies
    // of the calibration's when they change), the index values.
    Matrix weights, averaged;
    std::vector<double> indexValues;
    double simulatedForward = 0.0, standardError = 0.0, forward = 0.0, dividends = 0.0;

    // The programme: index rows, fitting weights w, the index's local
    // variance (LV K)^2 and the target variance with the defect term per
    // strike, the weighted target t, and the packed programme.
    Matrix PUA, PUB, PUD, PM;
    std::vector<double> mass, w, localVariance, targetVariance, target;
    std::vector<double> pathLocalVariance;  // the index's local variance of each path
    Eigen::MatrixXd PM2, H2;  // PM over the packed grid values
    Eigen::VectorXd d2, lower2, upper2;
    double boundSize = 1.0;

    // The solve: cuts (paths and directions, n per cut), the directions of
    // the sampled paths, the solution and its report.
    std::vector<std::size_t> cutPaths;
    std::vector<double> cutDirections;
    std::size_t builtCuts = 0;  // cut rows formed by the last solve
    Matrix minimal;
    CheckedNodes checkedNodes;  // the sampled paths' nodes, which the checks of the step share
    Eigen::VectorXd y;
    std::vector<double> beta;
    // The programme's solves of the step: the corrective ones go on from
    // the last solution with the cuts added.
    std::unique_ptr<LocalCorrelationProgramme::Session> session;
    LocalCorrelationProgramme::Report programme;
    std::uint64_t corrections = 0;
    std::size_t indefinitePaths = 0;
    double worst = 0.0;
    std::uint64_t fittedSteps = 0;
    RepairReportFiles reports;

    // The verdict: the model's index variance per strike, and each path's
    // under the fitted correlation.
    std::vector<double> modelVariance, pathVariances;
    FitReport report;

    // The simulated smile (volatilities of their own from smileFirst to
    // smileLast), the defect, and the shift of the index's local variance
    // per strike that the defect makes in the target.
    std::vector<double> simulatedVols, indexVols, defect, defectShift;
    std::uint64_t smileFirst = 0, smileLast = 0;
    double indexAtmVariance = 0.0, simulatedAtmVariance = 0.0;

    Matrix g;
    std::shared_ptr<CorrelationModelLocalPairwise> model;
};

// Whether the log writes messages of the level.
inline bool localCorrelationLogs(TLogLevel level) { return level <= Log<Output2FILE>::messageLevel_; }

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
