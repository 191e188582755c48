#include "Finance/PathGeneration/ScenarioEvaluation.h"

#include <cmath>
#include <string>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::Grid::Grid1D;
using Numerics::LinearAlgebra::Matrix;

namespace {

// Process p of scenario s: its own, or the base scenario's where it has none
// (as the path generator completes a scenario).
const std::shared_ptr<DiscretizedProcess>& scenarioProcess(const std::vector<Scenario>& scenarios, std::size_t s,
                                                           std::size_t p) {
    const Scenario& scenario = scenarios[s];
    if (p < scenario.processes.size() && scenario.processes[p]) return scenario.processes[p];
    return scenarios[0].processes[p];
}

// The processes of scenario s by process index, as the path generator hands
// them to the scenario's pricing function.
std::vector<std::shared_ptr<const DiscretizedProcess> > scenarioProcesses(const std::vector<Scenario>& scenarios,
                                                                         std::size_t s) {
    std::vector<std::shared_ptr<const DiscretizedProcess> > processes;
    for (std::size_t p = 0; p < scenarios[0].processes.size(); ++p)
        processes.push_back(scenarioProcess(scenarios, s, p));
    return processes;
}

// The value of function s on the one path that starts scenario s at time t0:
// the initial states of the scenario's processes side by side, read after
// the processes are set on a grid of a few days from t0 (their tables need
// more than one time; only the first is read), as a path generator sets the
// processes it simulates on its own grid. The function gets the scenario's
// processes before it is initialised, as from a path generator.
double startValue(const std::vector<Scenario>& scenarios, std::size_t s, double t0,
                  const std::vector<std::vector<std::string> >& descriptions, PricingFunction& function) {
    const std::size_t n = scenarios[0].processes.size();
    const Grid1D tables(std::vector<double>{t0, t0 + 1.0 / 365.0, t0 + 2.0 / 365.0});
    std::vector<std::size_t> offsets(n, 0);
    std::size_t width = 0;
    for (std::size_t p = 0; p < n; ++p) {
        offsets[p] = width;
        width += scenarioProcess(scenarios, s, p)->stateDimension();
    }
    Matrix state(1, width, 0.0);
    for (std::size_t p = 0; p < n; ++p) {
        const auto& process = scenarioProcess(scenarios, s, p);
        process->setSimulationTimeGrid(tables);
        process->getInitialState(&state(0, offsets[p]));
    }
    function.setScenarioProcesses(scenarioProcesses(scenarios, s));
    function.initialize(state, Grid1D(std::vector<double>{t0}), offsets, descriptions, {0, 1});
    ZUR_REQUIRE(function.results().size() == 1,
                "Error the pricing function of scenario " << s << " gave " << function.results().size()
                                                          << " results for one path");
    return function.results()[0];
}

// The checks of the path generator that the start alone needs; returns the
// state names of the base scenario's processes.
std::vector<std::vector<std::string> > checkedStartScenarios(
    const std::vector<Scenario>& scenarios, const std::vector<double>& simTimes,
    const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions) {
    ZUR_REQUIRE(std::isfinite(simTimes[0]), "Error simTimes not finite at index 0");
    ZUR_REQUIRE(!scenarios.empty(), "Error no scenarios");
    ZUR_REQUIRE(pricingFunctions.size() == scenarios.size(),
                "Error evaluateScenarios: " << scenarios.size() << " scenarios but " << pricingFunctions.size()
                                            << " pricing functions; each scenario needs one");
    const Scenario& base = scenarios[0];
    ZUR_REQUIRE(!base.processes.empty(), "Error base scenarios has no discretized processes.");
    std::vector<std::vector<std::string> > descriptions;
    for (const auto& p : base.processes) {
        ZUR_REQUIRE(p, "Error base scenarios misses one discretized process.");
        descriptions.push_back(p->descriptions());
    }
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        ZUR_REQUIRE(pricingFunctions[s], "Error evaluateScenarios: the pricing function of scenario " << s
                                                                                                      << " is empty");
        ZUR_REQUIRE(scenarios[s].processes.size() == base.processes.size(),
                    "Error scenarios[" << s << "] has different dimension than base scenario.");
    }
    return descriptions;
}

}  // namespace

void evaluateScenarios(std::vector<double>& values, Matrix& moments, const std::vector<Scenario>& scenarios,
                       const std::vector<double>& simTimes, const PathGeneratorParameter& param,
                       const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions) {
    if (simTimes.size() != 1) {
        PathGenerator generator(scenarios, simTimes, param, pricingFunctions);
        generator.evaluate(values, moments, pricingFunctions);
        return;
    }
    const std::vector<std::vector<std::string> > descriptions =
        checkedStartScenarios(scenarios, simTimes, pricingFunctions);
    const std::size_t n = scenarios.size();
    values.assign(n, 0.0);
    for (std::size_t s = 0; s < n; ++s)
        values[s] = startValue(scenarios, s, simTimes[0], descriptions, *pricingFunctions[s]);
    moments.resize(n, n, false);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k) moments(j, k) = values[j] * values[k];
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
