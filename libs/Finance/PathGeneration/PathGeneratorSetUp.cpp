// The set-up parts of PathGenerator's constructor: the parameters checked,
// the scenarios taken and their processes merged, the time grid, the
// simulation dates on it and the shares' generators and path ranges.
#include "Finance/PathGeneration/PathGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Numerics/Grid/GridGenerator1D.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::Grid::GridGenerator1D;
using Numerics::Grid::TargetGridPoint;

namespace {

TargetGridPoint pathGeneratorTarget(double location, double base, double factor) {
    TargetGridPoint p;
    p.location = location;
    p.width = 180.0 / 365.0;
    p.base = base;
    p.factor = factor;
    p.exponent = 0.5;
    return p;
}

}  // namespace

void PathGenerator::checkParameters_(const std::vector<double>& simDates, const PathGeneratorParameter& param) {
    const std::size_t m = simDates.size();
    ZUR_REQUIRE(m >= 2, "Error simDates.size() < 2");
    for (std::size_t i = 1; i < m; ++i)
        ZUR_REQUIRE(simDates[i] > simDates[i - 1],
                    "Error simTimes not ordered at index " << i << " : " << simDates[i] << " not > "
                                                           << simDates[i - 1]);
    for (std::size_t i = 0; i < m; ++i)
        ZUR_REQUIRE(std::isfinite(simDates[i]), "Error simTimes not finite at index " << i);
    ZUR_REQUIRE(param.maxNumThreads >= 1, "Error maxNumThreads must be at least 1 but is " << param.maxNumThreads);
    ZUR_REQUIRE(param.maxNumThreads <= 4096, "Error maxNumThreads must be at most 4096 but is " << param.maxNumThreads);
    ZUR_REQUIRE(param.numberOfCheckpoints >= 1,
                "Error numberOfCheckpoints must be at least 1 but is " << param.numberOfCheckpoints);
    // Every pricing reads at least one path; a count whose matrices the
    // address space cannot hold is refused here rather than wrapping around.
    ZUR_REQUIRE(param.numberOfSimulations >= 1,
                "Error numberOfSimulations must be at least 1 but is " << param.numberOfSimulations);
}

std::vector<std::size_t> PathGenerator::takeScenarios_(const std::vector<Scenario>& scenarios) {
    ZUR_REQUIRE(!scenarios.empty(), "Error no scenarios");
    const Scenario& base = scenarios[0];
    ZUR_REQUIRE(!base.processes.empty(), "Error base scenarios has no discretized processes.");
    for (const auto& p : base.processes) ZUR_REQUIRE(p, "Error base scenarios misses one discretized process.");
    ZUR_REQUIRE(base.rng, "Error base scenarios has no random number generator.");
    numProcesses_ = base.processes.size();
    for (std::size_t k = 1; k < scenarios.size(); ++k) {
        ZUR_REQUIRE(scenarios[k].processes.size() == numProcesses_,
                    "Error scenarios[" << k << "] has different dimension than base scenario.");
        if (scenarios[k].rng)
            ZUR_REQUIRE(scenarios[k].rng->dimension() == base.rng->dimension(),
                        "Error scenarios[" << k << "] random number generator incompatible to base scenario. "
                                           << scenarios[k].rng->dimension() << " " << base.rng->dimension());
    }
    descriptions_.resize(numProcesses_);
    for (std::size_t p = 0; p < numProcesses_; ++p) descriptions_[p] = base.processes[p]->descriptions();

    scenarios_ = scenarios;
    for (std::size_t k = 1; k < scenarios_.size(); ++k) {
        if (!scenarios_[k].rng) scenarios_[k].rng = base.rng;
        for (std::size_t p = 0; p < numProcesses_; ++p)
            if (!scenarios_[k].processes[p]) scenarios_[k].processes[p] = base.processes[p];
    }

    // Per-scenario layout and local random offsets.
    scenarioStateOffsets_.assign(numProcesses_ + 1, 0);
    std::vector<std::size_t> localRandom(numProcesses_ + 1, 0);
    for (std::size_t p = 0; p < numProcesses_; ++p) {
        scenarioStateOffsets_[p + 1] = scenarioStateOffsets_[p] + base.processes[p]->stateDimension();
        localRandom[p + 1] = localRandom[p] + base.processes[p]->randomNumberDimension();
    }
    scenarioStateDimension_ = scenarioStateOffsets_.back();
    rngDimension_ = base.rng->dimension();
    ZUR_REQUIRE(localRandom.back() == rngDimension_,
                "Error: the sum of process rnd dimensions and the dimension of the rng does not agree");

    return localRandom;
}

void PathGenerator::mergeProcesses_(const std::vector<std::size_t>& localRandom, std::size_t nSim) {
    EqualityMemo memo;
    std::vector<std::pair<std::size_t, std::size_t> > introducedBy;  // (scenario, process index) per merged process
    processMap_.assign(scenarios_.size(), std::vector<std::size_t>(numProcesses_, 0));
    for (std::size_t s = 0; s < scenarios_.size(); ++s) {
        std::size_t g = rngs_.size();
        for (std::size_t r = 0; r < rngs_.size(); ++r)
            if (rngs_[r].second == scenarios_[s].rng) {
                g = r;
                break;
            }
        for (std::size_t p = 0; p < numProcesses_; ++p) {
            bool found = false;
            for (std::size_t u = 0; u < processes_.size() && !found; ++u) {
                if (introducedBy[u].second != p) continue;
                if (equalProcesses(s, introducedBy[u].first, p, memo)) {
                    processMap_[s][p] = u;
                    found = true;
                }
            }
            if (found) {
                ZUR_REQUIRE(g != rngs_.size(), "Error when computing compressed sets of processes and rngs");
                continue;
            }
            const auto& process = scenarios_[s].processes[p];
            processMap_[s][p] = processes_.size();
            processes_.push_back(process);
            introducedBy.emplace_back(s, p);
            randomOffsets_.push_back(g * rngDimension_ + localRandom[p]);
            auxOffsets_.push_back(auxDimension_);
            stateOffsets_.push_back(stateDimension_);
            stateDimension_ += process->stateDimension();
            auxDimension_ += process->auxDimension();
        }
        if (g == rngs_.size()) rngs_.emplace_back(s, scenarios_[s].rng);
    }
    ZUR_REQUIRE(std::max(stateDimension_, std::max(auxDimension_, scenarioStateDimension_)) <=
                    std::numeric_limits<std::size_t>::max() / sizeof(double) / nSim,
                "Error " << nSim << " paths of " << std::max(stateDimension_, scenarioStateDimension_)
                         << " state values do not fit into memory");
    processOffsets_.assign(processes_.size(), std::vector<std::size_t>());
    for (std::size_t u = 0; u < processes_.size(); ++u) {
        processOffsets_[u].assign(numProcesses_, std::numeric_limits<std::size_t>::max());
        processOffsets_[u][introducedBy[u].second] = stateOffsets_[u];
    }
    pricingStateOffsets_.assign(scenarios_.size(), std::vector<std::size_t>(numProcesses_, 0));
    for (std::size_t s = 0; s < scenarios_.size(); ++s)
        for (std::size_t p = 0; p < numProcesses_; ++p) pricingStateOffsets_[s][p] = stateOffsets_[processMap_[s][p]];

}

void PathGenerator::buildTimeGrid_(const std::vector<double>& simDates, const PathGeneratorParameter& param) {
    const std::size_t m = simDates.size();
    // Time grid, refined towards the valuation time and the last date.
    ZUR_LOG(DEBUG) << "Computing timegrid of pathgenerator.";
    std::vector<TargetGridPoint> targets;
    if (simDates[0] > 1e-10) targets.push_back(pathGeneratorTarget(0.0, 0.1, 1.0));
    for (std::size_t i = 0; i < m; ++i) {
        const bool refine = i == m - 1 || std::fabs(simDates[i]) < 1e-10;
        targets.push_back(pathGeneratorTarget(simDates[i], refine ? 0.1 : 1.0, refine ? 1.0 : 0.0));
    }
    const double wanted = (simDates[m - 1] - simDates[0]) * static_cast<double>(param.numberOfTimeStepsPerYear);
    ZUR_REQUIRE(wanted < 1e8, "Error too many time steps asked for: " << wanted);
    const int nPoints = std::max(10, static_cast<int>(wanted));
    GridGenerator1D::generate(timeGrid_, targets, static_cast<unsigned int>(nPoints), GridGenerator1D::BOTH_SIDES);
    ZUR_LOG(DEBUG) << "Finished computing timegrid of pathgenerator, timeGrid_.size() = " << timeGrid_.size();
}

void PathGenerator::placeSimDates_(const std::vector<double>& simDates) {
    const std::size_t m = simDates.size();
    simDateIndices_.assign(m, 0);
    const std::vector<double>& grid = timeGrid_.getGridPoints();
    for (std::size_t i = 1; i < m; ++i) {
        const auto it = std::upper_bound(grid.begin(), grid.end(), simDates[i] - 1e-10);
        const std::size_t j = static_cast<std::size_t>(it - grid.begin());
        const double found = j < grid.size() ? grid[j] : grid.back();
        ZUR_REQUIRE(j < grid.size() && std::fabs(grid[j] - simDates[i]) <= 1e-10,
                    " ERROR could not find " << simDates[i] << " found closest value " << found);
        simDateIndices_[i] = j;
    }
    for (auto& process : processes_) process->setSimulationTimeGrid(timeGrid_);

}

void PathGenerator::setUpShares_(std::size_t nThr, std::size_t nSim) {
    // Generator clones per share.
    threadRngs_.resize(nThr);
    for (std::size_t t = 0; t < nThr; ++t) {
        for (std::size_t r = 0; r < rngs_.size(); ++r) {
            std::shared_ptr<ProcessRandomNumberGenerator> clone = rngs_[r].second->clone();
            std::shared_ptr<const ProcessRandomNumberGenerator> first;
            if (t > 0) first = threadRngs_[0][r].second;
            clone->set(t, nThr, timeGrid_, nSim, first);
            threadRngs_[t].emplace_back(rngs_[r].first, clone);
        }
    }
    stateAccess_.resize(nThr);
    for (std::size_t t = 0; t < nThr; ++t)
        for (std::size_t r = 0; r < rngs_.size(); ++r) {
            const std::size_t s = rngs_[r].first;
            stateAccess_[t].emplace_back([this, s](std::vector<double>& out, std::size_t path) {
                statePerPath(out, s, path);
            });
        }

    // Path ranges.
    threadRanges_.assign(nThr + 1, 0);
    for (std::size_t t = 1; t <= nThr; ++t) threadRanges_[t] = std::min(nSim, threadRanges_[t - 1] + nSim / nThr + 1);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
