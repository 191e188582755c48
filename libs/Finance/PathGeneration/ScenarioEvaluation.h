// The pricing functions of a Monte Carlo pricing evaluated over their
// scenarios: on simulated paths, or, when nothing is left to simulate, on the
// start of every scenario alone.
#pragma once

#include <memory>
#include <vector>

#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

// values[j] is the mean of function j's per-path results on scenario j,
// moments(j, k) the mean of the products of j's and k's, as
// PathGenerator::evaluate gives them. Simulation times that hold one time
// only (the product reads nothing after its valuation date) leave nothing
// random: each scenario then starts one path at that time and takes no step,
// so every mean is that path's value and every variance exactly 0; each
// function gets its scenario's processes (setScenarioProcesses) before it is
// initialised, and the processes are left set on a grid of a few days from
// that time, as a generator leaves them on its own. More times are simulated
// by a PathGenerator over the scenarios with param.
void evaluateScenarios(std::vector<double>& values, Numerics::LinearAlgebra::Matrix& moments,
                       const std::vector<Scenario>& scenarios, const std::vector<double>& simTimes,
                       const PathGeneratorParameter& param,
                       const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions);

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
