// The constituent processes of the local-correlation calibration: those that
// tell, per path, the variance of each constituent over the coming step, and
// the state the fit of a step reads with them.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

void UniversalPairLocalCorrelationCalibrationPricingFunction::setConstituentProcesses(
    const std::vector<LocalVolProcess>& processes) {
    ZUR_REQUIRE(processes.empty() || processes.size() == constituents_.size(),
                "Error: " << processes.size() << " constituent processes for " << constituents_.size()
                          << " constituents");
    constituentProcesses_ = processes;
    if (std::none_of(constituentProcesses_.begin(), constituentProcesses_.end(),
                     [](const LocalVolProcess& process) { return static_cast<bool>(process); }))
        constituentProcesses_.clear();
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::setScenarioProcesses(
    const std::vector<std::shared_ptr<const PathGeneration::DiscretizedProcess> >& processes) {
    scenarioProcesses_ = processes;
}

// The process that tells the coming step's variance of each constituent: the
// one the host handed, otherwise that of the scenario the path generator
// runs (one process per constituent, in the order of the weights).
void UniversalPairLocalCorrelationCalibrationPricingFunction::varianceReaders_(
    std::vector<const PathGeneration::DiscretizedProcess*>& readers, std::uint64_t v) const {
    const std::size_t n = constituents_.size();
    readers.assign(n, nullptr);
    if (!scenarioProcesses_.empty()) {
        ZUR_REQUIRE(scenarioProcesses_.size() == n,
                    "Error: the scenario of the calibration has " << scenarioProcesses_.size() << " processes for "
                                                                  << n << " constituents");
        for (std::size_t j = 0; j < n; ++j) {
            const PathGeneration::DiscretizedProcess* process = scenarioProcesses_[j].get();
            ZUR_REQUIRE(process && process->stateDimension() == v,
                        "Error: the process of constituent " << constituents_[j] << " in the scenario of the "
                                                             << "calibration has " << (process ? process->stateDimension() : 0)
                                                             << " state values, not the " << v << " of every constituent");
            readers[j] = process;
        }
    }
    for (std::size_t j = 0; j < constituentProcesses_.size(); ++j)
        if (constituentProcesses_[j]) readers[j] = constituentProcesses_[j].get();
}

const UniversalPairLocalCorrelationCalibrationPricingFunction::Matrix&
UniversalPairLocalCorrelationCalibrationPricingFunction::comingStepState_(const Matrix& state,
                                                                         std::size_t timeIndex) {
    if (constituentProcesses_.empty() && scenarioProcesses_.empty()) return state;
    const std::size_t n = constituents_.size();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), n);
    ZUR_REQUIRE(v >= 2, "Error: we need at least spot and vol per constituent, but found only " << v << " values ");
    std::vector<const PathGeneration::DiscretizedProcess*> readers;
    varianceReaders_(readers, v);
    for (std::size_t j = 0; j < n; ++j) {
        if (readers[j] == nullptr) continue;  // read as stored
        const std::vector<double>& times = readers[j]->timeGrid();
        ZUR_REQUIRE(times.size() == timeGrid_.size() && std::equal(times.begin(), times.end(), timeGrid_.begin()),
                    "Error: the " << (j < constituentProcesses_.size() && constituentProcesses_[j] ? "local-volatility " : "")
                                  << "process of constituent " << constituents_[j] << " has a time grid of " << times.size()
                        << " points other than the simulation's of " << timeGrid_.size());
    }
    // Allocated at the first step; every later step has the same shape.
    if (pointState_.size1() != state.size1() || pointState_.size2() != state.size2())
        pointState_.resize(state.size1(), state.size2(), false);
    std::copy(state.data().begin(), state.data().end(), pointState_.data().begin());
    for (std::size_t j = 0; j < n; ++j) {
        if (readers[j] == nullptr) continue;
        const std::size_t spot = j * v;
        for (std::size_t p = 0; p < state.size1(); ++p)
            pointState_(p, spot + 1) = readers[j]->comingStepVariance(timeIndex, &state(p, spot));
    }
    return pointState_;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
