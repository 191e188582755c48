#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/ScenarioEvaluation.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/LognormalTestProcess.h"

namespace {
namespace ScenarioEvaluationTestUnit {

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using TessrinTest::LognormalTestProcess;

const boost::posix_time::ptime kValDate(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<DiscretizedProcess> spotProcess(std::size_t rank, double spot) {
    auto p = std::make_shared<LognormalTestProcess>(spot, 0.03, 0.2);
    p->setRank(rank);
    p->setDescriptions({"SPOT_" + std::to_string(rank)});
    return p;
}

// The result of its one path: the spots of its scenario's two processes,
// 100 times the first plus the second; notes the processes handed to it and
// whether they came before initialize.
class SpotsFunction : public PricingFunction {
public:
    SpotsFunction() : PricingFunction(kValDate, nullptr) {}
    void setScenarioProcesses(const std::vector<std::shared_ptr<const DiscretizedProcess> >& processes) override {
        processes_ = processes;
        handedBeforeInitialize_ = !initialized_;
    }
    void initialize(const Matrix& state, const Grid1D&, const std::vector<std::size_t>& offsets,
                    const std::vector<std::vector<std::string> >&, const std::vector<std::size_t>&) override {
        initialized_ = true;
        results_.assign(state.size1(), 0.0);
        for (std::size_t i = 0; i < state.size1(); ++i)
            results_[i] = 100.0 * state(i, offsets[0]) + state(i, offsets[1]);
    }
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Matrix&, std::size_t, const Matrix&) override {}

    std::vector<std::shared_ptr<const DiscretizedProcess> > processes_;
    bool initialized_ = false, handedBeforeInitialize_ = false;
};

Scenario scenarioOf(std::vector<std::shared_ptr<DiscretizedProcess> > processes, bool generator) {
    Scenario s;
    s.processes = std::move(processes);
    if (generator) {
        Matrix one(2, 2, 0.0);
        one(0, 0) = one(1, 1) = 1.0;
        s.rng = std::make_shared<ConstantCorrelationGaussianGenerator>(one, false, 1);
    }
    return s;
}

// A product that reads nothing after one time: each scenario's function
// sees the start of its own processes (the base's where it has none), and
// gets those processes before it is initialised, as from a path generator.
TEST(ScenarioEvaluation, OneTimeHandsEveryFunctionItsScenariosProcesses) {
    const auto a = spotProcess(0, 3.0), b = spotProcess(1, 5.0), bumped = spotProcess(0, 7.0);
    const std::vector<Scenario> scenarios = {scenarioOf({a, b}, true), scenarioOf({bumped, nullptr}, false)};
    const std::vector<std::shared_ptr<SpotsFunction> > functions = {std::make_shared<SpotsFunction>(),
                                                                    std::make_shared<SpotsFunction>()};
    std::vector<double> values;
    Matrix moments;
    evaluateScenarios(values, moments, scenarios, {0.25}, PathGeneratorParameter(), {functions[0], functions[1]});
    EXPECT_EQ(values, (std::vector<double>{305.0, 705.0}));
    EXPECT_EQ(moments(0, 1), 305.0 * 705.0);
    for (const auto& f : functions) EXPECT_TRUE(f->handedBeforeInitialize_);
    EXPECT_EQ(functions[0]->processes_, (std::vector<std::shared_ptr<const DiscretizedProcess> >{a, b}));
    EXPECT_EQ(functions[1]->processes_, (std::vector<std::shared_ptr<const DiscretizedProcess> >{bumped, b}));
}

TEST(ScenarioEvaluation, OneTimeRefusesWhatItCannotEvaluate) {
    const auto a = spotProcess(0, 3.0), b = spotProcess(1, 5.0);
    const std::vector<Scenario> two = {scenarioOf({a, b}, true), scenarioOf({a, nullptr}, false)};
    const std::shared_ptr<PricingFunction> f = std::make_shared<SpotsFunction>();
    struct Case {
        std::vector<Scenario> scenarios;
        std::vector<std::shared_ptr<PricingFunction> > functions;
        std::string error;
    };
    const std::vector<Case> cases = {
        {two, {f}, "Exception Error evaluateScenarios: 2 scenarios but 1 pricing functions; each scenario needs one"},
        {two, {f, nullptr}, "Exception Error evaluateScenarios: the pricing function of scenario 1 is empty"},
        {{}, {}, "Exception Error no scenarios"},
        {{scenarioOf({a, b}, true), scenarioOf({a}, false)}, {f, f},
         "Exception Error scenarios[1] has different dimension than base scenario."},
    };
    for (const auto& c : cases) {
        std::vector<double> values;
        Matrix moments;
        EXPECT_EQ(TessrinTest::messageOf([&] {
                      evaluateScenarios(values, moments, c.scenarios, {0.25}, PathGeneratorParameter(), c.functions);
                  }),
                  c.error);
    }
}

}  // namespace ScenarioEvaluationTestUnit
}  // namespace
