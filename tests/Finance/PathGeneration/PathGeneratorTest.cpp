#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/DiscretizedCIRProcess.h"
#include "Finance/PathGeneration/DiscretizedHullWhiteProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/ForkedChild.h"
#include "support/LogCapture.h"
#include "support/LognormalTestProcess.h"

namespace {
namespace PathGeneratorTestUnit {

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using TessrinTest::LognormalTestProcess;

const boost::posix_time::ptime kValDate(boost::gregorian::date(2024, 1, 15));

Matrix correlationOf(std::size_t n, double rho) {
    Matrix c(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

std::shared_ptr<ProcessRandomNumberGenerator> generatorOf(std::size_t n, std::uint64_t seed, double rho = 0.0) {
    return std::make_shared<ConstantCorrelationGaussianGenerator>(correlationOf(n, rho), false, seed);
}

std::shared_ptr<LognormalTestProcess> lognormal(std::size_t rank, double spot = 100.0, double sigma = 0.2,
                                                bool inPlace = true) {
    auto p = std::make_shared<LognormalTestProcess>(spot, 0.03, sigma, inPlace);
    p->setRank(rank);
    p->setDescriptions({"SPOT_" + std::to_string(rank)});
    return p;
}

PathGeneratorParameter paramOf(std::uint64_t paths, std::uint64_t threads, std::uint64_t stepsPerYear = 50,
                               std::uint64_t checkpoints = 1) {
    PathGeneratorParameter p;
    p.numberOfSimulations = paths;
    p.maxNumThreads = threads;
    p.numberOfTimeStepsPerYear = stepsPerYear;
    p.numberOfCheckpoints = checkpoints;
    return p;
}

Scenario scenarioOf(std::vector<std::shared_ptr<DiscretizedProcess> > processes,
                    std::shared_ptr<ProcessRandomNumberGenerator> rng, const std::string& name = "base") {
    Scenario s;
    s.name = name;
    s.processes = std::move(processes);
    s.rng = std::move(rng);
    return s;
}

// Discounted call on process index 0 of its scenario at the last date; the
// per-path payoffs are its results.
class CallFunction : public PricingFunction {
public:
    CallFunction(double strike, double rate, double expiry)
        : PricingFunction(kValDate, nullptr), strike_(strike), rate_(rate), expiry_(expiry) {}
    void initialize(const Matrix& state, const Grid1D& grid, const std::vector<std::size_t>& offsets,
                    const std::vector<std::vector<std::string> >&, const std::vector<std::size_t>& ranges) override {
        column_ = offsets[0];
        last_ = grid.size() - 1;
        results_.assign(state.size1(), 0.0);
        threadRanges_ = ranges;
    }
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Matrix& state, std::size_t timeIndex, const Matrix&) override {
        if (timeIndex != last_) return;
        for (std::size_t i = 0; i < state.size1(); ++i)
            results_[i] = std::exp(-rate_ * expiry_) * std::max(state(i, column_) - strike_, 0.0);
    }

private:
    double strike_, rate_, expiry_;
    std::size_t column_ = 0, last_ = 0;
};

// Keeps the state seen at each call, forward and backward, and the indices.
class RecordingFunction : public PricingFunction {
public:
    RecordingFunction(bool simTimesOnly, bool backward)
        : PricingFunction(kValDate, nullptr), simTimesOnly_(simTimesOnly), backward_(backward) {}
    void initialize(const Matrix& state, const Grid1D&, const std::vector<std::size_t>& offsets,
                    const std::vector<std::vector<std::string> >& descriptions,
                    const std::vector<std::size_t>&) override {
        offsets_ = offsets;
        descriptions_ = descriptions;
        forward_[0] = state;
        results_.assign(state.size1(), 1.0);
    }
    bool callAtSimTimesOnly() const override { return simTimesOnly_; }
    void updateFwd(const Matrix& state, std::size_t timeIndex, const Matrix&) override {
        forwardIndices_.push_back(timeIndex);
        forward_[timeIndex] = state;
    }
    bool needBackwardSweep() const override { return backward_; }
    void updateBackwd(const Matrix& state, std::size_t timeIndex) override {
        backwardIndices_.push_back(timeIndex);
        backward_states_[timeIndex] = state;
    }

    bool simTimesOnly_, backward_;
    std::vector<std::size_t> offsets_, forwardIndices_, backwardIndices_;
    std::vector<std::vector<std::string> > descriptions_;
    std::map<std::size_t, Matrix> forward_, backward_states_;
};

// Results given by the test.
class FixedResults : public PricingFunction {
public:
    explicit FixedResults(std::vector<double> r) : PricingFunction(kValDate, nullptr) { results_ = std::move(r); }
    void initialize(const Matrix&, const Grid1D&, const std::vector<std::size_t>&,
                    const std::vector<std::vector<std::string> >&, const std::vector<std::size_t>&) override {}
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Matrix&, std::size_t, const Matrix&) override {}
};

// Raises from the draws of paths at or above a given index.
class FailingGenerator : public ProcessRandomNumberGenerator {
public:
    explicit FailingGenerator(std::size_t firstFailingPath) : inner_(generatorOf(1, 1)), first_(firstFailingPath) {}
    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override {
        auto c = std::make_shared<FailingGenerator>(first_);
        c->inner_ = inner_->clone();
        return c;
    }
    void set(std::size_t t, std::size_t n, const Grid1D& g, std::size_t s,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& f) override {
        inner_->set(t, n, g, s, f);
    }
    void setTime(std::size_t e, const StateAccess& a) override { inner_->setTime(e, a); }
    void draw(double* out, std::size_t path, const StateAccess& a) override {
        if (path >= first_) throw std::runtime_error("draw failed for path " + std::to_string(path));
        inner_->draw(out, path, a);
    }
    const Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override {
        return inner_->getCholeskyDecompOfCurrentProxyCorrelationMatrix();
    }
    std::uint64_t dimension() const override { return 1; }

private:
    std::shared_ptr<ProcessRandomNumberGenerator> inner_;
    std::size_t first_;
};

double blackScholesCall(double s, double k, double r, double sigma, double t) {
    const double d1 = (std::log(s / k) + (r + 0.5 * sigma * sigma) * t) / (sigma * std::sqrt(t));
    const double d2 = d1 - sigma * std::sqrt(t);
    const auto n = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    return s * n(d1) - k * std::exp(-r * t) * n(d2);
}

TEST(PathGenerator, ConstructionFailures) {
    auto p0 = lognormal(0);
    auto g1 = generatorOf(1, 1);
    const std::vector<double> dates{0.0, 1.0};
    const Scenario good = scenarioOf({p0}, g1);
    struct Case {
        std::vector<Scenario> scenarios;
        std::vector<double> dates;
        PathGeneratorParameter param;
        std::string error;
    };
    Scenario wrongSize = scenarioOf({p0, p0}, nullptr);
    Scenario otherDim = scenarioOf({nullptr}, generatorOf(2, 1));
    std::vector<Case> cases;
    cases.push_back({{good}, {0.0}, paramOf(10, 1), "Exception Error simDates.size() < 2"});
    cases.push_back({{good}, {0.0, 0.5, 0.5}, paramOf(10, 1), "Exception Error simTimes not ordered at index 2 : 0.5 not > 0.5"});
    cases.push_back({{}, dates, paramOf(10, 1), "Exception Error no scenarios"});
    cases.push_back({{scenarioOf({}, g1)}, dates, paramOf(10, 1), "Exception Error base scenarios has no discretized processes."});
    cases.push_back({{scenarioOf({nullptr}, g1)}, dates, paramOf(10, 1), "Exception Error base scenarios misses one discretized process."});
    cases.push_back({{scenarioOf({p0}, nullptr)}, dates, paramOf(10, 1), "Exception Error base scenarios has no random number generator."});
    cases.push_back({{good, wrongSize}, dates, paramOf(10, 1), "Exception Error scenarios[1] has different dimension than base scenario."});
    cases.push_back({{good, otherDim}, dates, paramOf(10, 1), "Exception Error scenarios[1] random number generator incompatible to base scenario. 2 1"});
    cases.push_back({{scenarioOf({p0, lognormal(1), lognormal(2)}, generatorOf(2, 1))}, dates, paramOf(10, 1),
                     "Exception Error: the sum of process rnd dimensions and the dimension of the rng does not agree"});
    cases.push_back({{good}, dates, paramOf(10, 0), "Exception Error maxNumThreads must be at least 1 but is 0"});
    cases.push_back({{good}, dates, paramOf(10, 5000), "Exception Error maxNumThreads must be at most 4096 but is 5000"});
    cases.push_back({{good}, dates, paramOf(0, 2), "Exception Error numberOfSimulations must be at least 1 but is 0"});
    cases.push_back({{good}, dates, paramOf(std::numeric_limits<std::uint64_t>::max() / 4, 2),
                     "Exception Error 4611686018427387903 paths of 1 state values do not fit into memory"});
    cases.push_back({{good}, dates, paramOf(10, 1, 50, 0), "Exception Error numberOfCheckpoints must be at least 1 but is 0"});
    for (const Case& c : cases) {
        EXPECT_RAISES(PathGenerator(c.scenarios, c.dates, c.param), c.error);
    }
}

TEST(PathGenerator, TimeGridAndSimulationDates) {
    auto p0 = lognormal(0);
    {
        PathGenerator pg({scenarioOf({p0}, generatorOf(1, 1))}, {0.0, 0.3, 1.0}, paramOf(4, 1));
        const Grid1D& g = pg.timeGrid();
        EXPECT_EQ(g[0], 0.0);
        EXPECT_NEAR(g.back(), 1.0, 1e-15);
        EXPECT_NEAR(g[pg.simDateIndices()[1]], 0.3, 1e-10);
        EXPECT_EQ(pg.simDateIndices()[2], g.size() - 1);
        // refined towards 0 and the last date, not at 0.3
        EXPECT_LT(g[1] - g[0], 0.5 / 49);
        EXPECT_EQ(pg.timeIndex(), 0);
        EXPECT_EQ(pg.simDateIndex(), 0);
        EXPECT_EQ(p0->timeGrid(), g.getGridPoints());
    }
    {
        PathGenerator pg({scenarioOf({p0}, generatorOf(1, 1))}, {0.25, 1.0}, paramOf(4, 1));
        EXPECT_EQ(pg.timeGrid()[0], 0.0);
        EXPECT_EQ(pg.simDateIndices()[0], 0u);
        EXPECT_GT(pg.simDateIndices()[1], 1u);
    }
    {
        // a short span still asks for ten points
        PathGenerator pg({scenarioOf({p0}, generatorOf(1, 1))}, {0.0, 0.1}, paramOf(4, 1));
        EXPECT_GE(pg.timeGrid().size(), 10u);
    }
}

TEST(PathGenerator, ThreadRangesAndThreadCount) {
    auto p0 = lognormal(0);
    struct Case {
        std::uint64_t paths, threads;
        std::vector<std::size_t> ranges;
    };
    for (const Case& c : {Case{10000, 3, {0, 3334, 6668, 10000}}, Case{10000, 4, {0, 2501, 5002, 7503, 10000}},
                          Case{2, 4, {0, 1, 2, 2, 2}}, Case{5, 1, {0, 5}}}) {
        PathGenerator pg({scenarioOf({p0}, generatorOf(1, 1))}, {0.0, 1.0}, paramOf(c.paths, c.threads));
        EXPECT_EQ(pg.threadRanges(), c.ranges);
        pg.step();  // empty shares step nothing
        EXPECT_EQ(pg.simDateIndex(), 1);
        for (std::size_t i = 0; i < c.paths; ++i) EXPECT_NE(pg.currentState()(i, 0), 100.0);
    }
    // More shares than the process has processors: the shares stay, the
    // processors take them in turn.
    const std::size_t hardware = Zureduzad::Numerics::ThreadParallelization::availableProcessors();
    PathGenerator pg({scenarioOf({p0}, generatorOf(1, 1))}, {0.0, 1.0}, paramOf(100, hardware + 7));
    EXPECT_EQ(pg.numberOfThreads(), hardware + 7);
    EXPECT_EQ(pg.threadRanges().size(), hardware + 8);
    EXPECT_EQ(pg.numberOfWorkers(), hardware);
}

// Prices and second moments depend on maxNumThreads only: 16 shares on 1, 2,
// 3 or 8 threads (as on machines of that many cores) give the same numbers,
// bit for bit, also through a backward sweep, an error in one share and the
// reduction; 16 shares differ from 8.
TEST(PathGenerator, SharesDoNotDependOnTheWorkerCount) {
    struct Restore {
        ~Restore() { PathGenerator::setWorkerCountOverride(0); }
    } restore;
    const auto run = [](std::size_t workers, std::uint64_t shares) {
        PathGenerator::setWorkerCountOverride(workers);
        PathGenerator pg({scenarioOf({lognormal(0)}, generatorOf(1, 3)), scenarioOf({lognormal(0, 101.0)}, nullptr)},
                         {0.0, 0.5, 1.0}, paramOf(3001, shares, 24, 3));
        EXPECT_EQ(pg.numberOfWorkers(), std::min<std::size_t>(workers, shares));
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0),
                           std::make_shared<RecordingFunction>(true, true)});
        // after the backward sweep the generator is back at the start and
        // runs the same paths again
        pg.step();
        pg.step();
        std::vector<double> out{v[0], v[1], m(0, 0), m(0, 1), m(1, 1)};
        for (std::size_t i = 0; i < 3001; i += 250) out.push_back(pg.currentState()(i, 0));
        return out;
    };
    const std::vector<double> reference = run(1, 16);
    for (std::size_t workers : {2u, 3u, 8u}) EXPECT_EQ(run(workers, 16), reference) << workers;
    EXPECT_NE(run(8, 8)[0], reference[0]);

    // an error in the last share (paths 2820 ..) is raised whether the
    // caller's thread (1 worker) or another (2 workers) runs that share
    for (std::size_t workers : {1u, 2u}) {
        PathGenerator::setWorkerCountOverride(workers);
        PathGenerator pg({scenarioOf({lognormal(0)}, std::make_shared<FailingGenerator>(2990))}, {0.0, 1.0},
                         paramOf(3000, 16));
        EXPECT_EQ(TessrinTest::errorOf([&] { pg.stepSingle(); }), "draw failed for path 2990") << workers;
    }
}

// Under an affinity of one processor (as under taskset -c 4 or in a
// one-CPU container) a generator runs its shares on one thread, not on as
// many as the machine has, and its results are those of the same shares run
// by four threads, bit for bit. The four threads are forced by the override,
// so that the comparison sets several workers against one also where the
// test itself runs on one processor.
TEST(PathGenerator, OneProcessorAffinityRunsOneWorker) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    struct RestoreOverride {
        ~RestoreOverride() { PathGenerator::setWorkerCountOverride(0); }
    } restoreOverride;
    const auto run = [](std::size_t& workers) {
        PathGenerator pg({scenarioOf({lognormal(0)}, generatorOf(1, 3))}, {0.0, 0.5, 1.0}, paramOf(3001, 4, 24));
        workers = pg.numberOfWorkers();
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0)});
        return std::vector<double>{v[0], m(0, 0)};
    };
    std::size_t severalWorkers = 0, oneWorkers = 0;
    PathGenerator::setWorkerCountOverride(4);
    const std::vector<double> several = run(severalWorkers);
    EXPECT_EQ(severalWorkers, 4u);
    PathGenerator::setWorkerCountOverride(0);
    {
        struct Restore {
            cpu_set_t set;
            ~Restore() { sched_setaffinity(0, sizeof(set), &set); }
        } restore{saved};
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        EXPECT_EQ(run(oneWorkers), several);
        EXPECT_EQ(oneWorkers, 1u);
    }
    cpu_set_t restored;
    ASSERT_EQ(sched_getaffinity(0, sizeof(restored), &restored), 0);
    EXPECT_TRUE(CPU_EQUAL(&restored, &saved));
}

TEST(PathGenerator, MergingOfScenarios) {
    auto a = lognormal(0), b = lognormal(1), b2 = lognormal(1, 101.0);
    auto g = generatorOf(2, 1);
    {
        // only empty handles: one set of columns, identical states
        PathGenerator pg({scenarioOf({a, b}, g), scenarioOf({nullptr, nullptr}, nullptr)}, {0.0, 1.0}, paramOf(20, 2));
        EXPECT_EQ(pg.processes().size(), 2u);
        EXPECT_EQ(pg.rngs().size(), 1u);
        EXPECT_EQ(pg.stateDimension(), pg.scenarioStateDimension());
        EXPECT_EQ(pg.processMap()[0], pg.processMap()[1]);
        pg.step();
        const Matrix s0 = pg.state(0);
        const Matrix& s1 = pg.state(1);
        for (std::size_t i = 0; i < s0.size1(); ++i) {
            EXPECT_EQ(s0(i, 0), s1(i, 0));
            EXPECT_EQ(s0(i, 1), s1(i, 1));
        }
    }
    {
        // process 1 replaced: one more merged process reading the same numbers
        PathGenerator pg({scenarioOf({a, b}, g), scenarioOf({nullptr, b2}, nullptr)}, {0.0, 1.0}, paramOf(20, 2));
        ASSERT_EQ(pg.processes().size(), 3u);
        EXPECT_EQ(pg.randomOffsets()[2], pg.randomOffsets()[1]);
        EXPECT_EQ(pg.stateDimension(), 3u);
        EXPECT_EQ(pg.processMap()[1], (std::vector<std::size_t>{0, 2}));
        EXPECT_EQ(pg.pricingStateOffsets()[1], (std::vector<std::size_t>{0, 2}));
        EXPECT_EQ(pg.processOffsets()[2][1], 2u);
        EXPECT_EQ(pg.processOffsets()[2][0], std::numeric_limits<std::size_t>::max());
        pg.step();
        const Matrix& s1 = pg.state(1);
        const Matrix& st = pg.currentState();
        for (std::size_t i = 0; i < s1.size1(); ++i) {
            EXPECT_EQ(s1(i, 1), st(i, 2));
            // same Gaussian numbers: the ratio of spots is the ratio of the starts
            EXPECT_NEAR(st(i, 2) / st(i, 1), 101.0 / 100.0, 1e-12);
        }
    }
    {
        // own generator: every process merged anew, its numbers after the first generator's
        PathGenerator pg({scenarioOf({a, b}, g), scenarioOf({nullptr, nullptr}, generatorOf(2, 5))}, {0.0, 1.0},
                         paramOf(20, 1));
        EXPECT_EQ(pg.processes().size(), 4u);
        EXPECT_EQ(pg.rngs().size(), 2u);
        EXPECT_EQ(pg.randomOffsets(), (std::vector<std::size_t>{0, 1, 2, 3}));
        EXPECT_EQ(pg.rngs()[1].first, 1u);
    }
}

TEST(PathGenerator, BuffersAlternateWithoutInPlaceStepping) {
    PathGenerator pg({scenarioOf({lognormal(0, 100.0, 0.2, false)}, generatorOf(1, 1))}, {0.0, 1.0},
                     paramOf(10, 2));
    EXPECT_FALSE(pg.inPlace());
    EXPECT_EQ(pg.currentBuffer(), 'A');
    std::string seen;
    for (int k = 0; k < 3; ++k) {
        pg.stepSingle();
        seen += pg.currentBuffer();
    }
    EXPECT_EQ(seen, "BAB");
    PathGenerator inPlace({scenarioOf({lognormal(0)}, generatorOf(1, 1))}, {0.0, 1.0}, paramOf(10, 2));
    EXPECT_TRUE(inPlace.inPlace());
    inPlace.stepSingle();
    EXPECT_EQ(inPlace.currentBuffer(), 'A');
}

TEST(PathGenerator, StepAndStateReadOut) {
    auto a = lognormal(0), b = lognormal(1, 50.0);
    PathGenerator pg({scenarioOf({a, b}, generatorOf(2, 3, 0.5))}, {0.0, 0.5, 1.0}, paramOf(7, 3));
    const Matrix& s = pg.state(0);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(s(i, 0), 100.0);
        EXPECT_EQ(s(i, 1), 50.0);
    }
    pg.step();
    EXPECT_EQ(static_cast<std::size_t>(pg.timeIndex()), pg.simDateIndices()[1]);
    EXPECT_EQ(pg.simDateIndex(), 1);
    std::vector<double> row;
    pg.statePerPath(row, 0, 4);
    EXPECT_EQ(row, (std::vector<double>{pg.currentState()(4, 0), pg.currentState()(4, 1)}));
    pg.step();
    EXPECT_RAISES(pg.step(), "Exception ERROR step beyond time grid");
}

// step() may run the steps between two dates without a rendezvous after each
// step; the paths are those of stepping one grid step at a time.
TEST(PathGenerator, StepToDateEqualsSingleSteps) {
    for (bool inPlace : {true, false}) {
        for (std::uint64_t checkpoints : {1u, 4u}) {
            const auto make = [&] {
                return std::make_shared<PathGenerator>(
                    std::vector<Scenario>{scenarioOf({lognormal(0, 100.0, 0.2, inPlace), lognormal(1, 90.0, 0.3)},
                                                     generatorOf(2, 21, 0.4))},
                    std::vector<double>{0.0, 0.3, 0.35, 1.0}, paramOf(301, 3, 40, checkpoints));
            };
            auto together = make(), single = make();
            for (std::size_t d = 1; d < together->simDateIndices().size(); ++d) {
                together->step();
                while (static_cast<std::size_t>(single->timeIndex()) < single->simDateIndices()[d]) single->stepSingle();
                ASSERT_EQ(together->timeIndex(), single->timeIndex());
                EXPECT_EQ(together->simDateIndex(), single->simDateIndex());
                const Matrix& a = together->currentState();
                const Matrix& b = single->currentState();
                bool same = true;
                for (std::size_t i = 0; i < a.size1(); ++i)
                    for (std::size_t j = 0; j < a.size2(); ++j) same = same && a(i, j) == b(i, j);
                EXPECT_TRUE(same) << "date " << d << " in place " << inPlace << " checkpoints " << checkpoints;
            }
        }
    }
}

// Generators of the same size reuse the storage of finished ones: what an
// earlier generator left there never shows, neither in the start state nor
// in the paths (against a generator built while the first one still lives,
// on other storage), with and without in-place stepping and checkpoints.
TEST(PathGenerator, ReusedStorageStartsClean) {
    const std::size_t n = 9000;  // large enough for the storage to be kept
    for (bool inPlace : {true, false}) {
        const auto make = [&](double spot) {
            return std::make_shared<PathGenerator>(
                std::vector<Scenario>{scenarioOf({lognormal(0, spot, 0.3, inPlace)}, generatorOf(1, 5))},
                std::vector<double>{0.0, 0.5, 1.0}, paramOf(n, 3, 20, 3));
        };
        auto reference = make(50.0);
        {
            auto earlier = make(400.0);
            while (static_cast<std::size_t>(earlier->simDateIndex()) + 1 < earlier->simDateIndices().size())
                earlier->step();
            earlier->state(0);
        }
        auto reused = make(50.0);
        const Matrix& start = reused->state(0);
        bool clean = true;
        for (std::size_t i = 0; i < n; ++i) clean = clean && start(i, 0) == 50.0;
        EXPECT_TRUE(clean) << inPlace;
        for (std::size_t d = 1; d < reused->simDateIndices().size(); ++d) {
            reused->step();
            reference->step();
            const Matrix& a = reused->state(0);
            const Matrix& b = reference->state(0);
            bool same = true;
            for (std::size_t i = 0; i < n; ++i) same = same && a(i, 0) == b(i, 0);
            EXPECT_TRUE(same) << "date " << d << " in place " << inPlace;
        }
    }
}

// A fixed seed and number of threads give bit-identical prices run after
// run; another number of threads gives other paths.
TEST(PathGenerator, ReproducibleForSeedAndThreads) {
    const auto price = [](std::uint64_t threads, std::uint64_t seed) {
        auto p = lognormal(0);
        PathGenerator pg({scenarioOf({p}, CorrelationModelConstant(correlationOf(1, 0.0))
                                              .createProcessRandomNumberGenerator(seed))},
                         {0.0, 1.0}, paramOf(20000, threads, 12));
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0)});
        return v[0];
    };
    for (std::uint64_t threads : {1u, 3u, 4u}) {
        const double first = price(threads, 7);
        for (int run = 0; run < 3; ++run) EXPECT_EQ(price(threads, 7), first) << threads;
    }
    EXPECT_NE(price(1, 7), price(2, 7));
    EXPECT_NE(price(2, 7), price(2, 8));
}

// Worker pools outlive their generators and go to the next one: pricings
// in a row, after a pricing that failed on a worker, and from two caller
// threads at once all give the prices of fresh pools, bit for bit.
TEST(PathGenerator, ReusedAndConcurrentPoolsGiveTheSamePrices) {
    const auto price = [](std::uint64_t threads, std::uint64_t seed) {
        PathGenerator pg({scenarioOf({lognormal(0)}, generatorOf(1, seed))}, {0.0, 0.5, 1.0},
                         paramOf(12000, threads, 24));
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0)});
        return v[0];
    };
    std::vector<std::uint64_t> counts;
    for (std::uint64_t threads : {1u, 2u, 4u})
        if (threads <= std::thread::hardware_concurrency()) counts.push_back(threads);
    std::map<std::uint64_t, double> first;
    for (std::uint64_t threads : counts) first[threads] = price(threads, 5);
    for (int run = 0; run < 3; ++run)
        for (std::uint64_t threads : counts) EXPECT_EQ(price(threads, 5), first[threads]) << threads;

    for (std::uint64_t threads : counts) {
        PathGenerator failing({scenarioOf({lognormal(0)}, std::make_shared<FailingGenerator>(11000))}, {0.0, 1.0},
                              paramOf(12000, threads, 24));
        std::vector<double> v;
        Matrix m;
        EXPECT_EQ(TessrinTest::errorOf([&] {
                      failing.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0)});
                  }),
                  "draw failed for path 11000");
    }
    for (std::uint64_t threads : counts) EXPECT_EQ(price(threads, 5), first[threads]) << threads << " after an error";

    std::vector<std::vector<double> > seen(2);
    const auto caller = [&](std::size_t c) {
        for (int run = 0; run < 4; ++run)
            for (std::uint64_t threads : counts) seen[c].push_back(price(threads, 5));
    };
    std::thread one(caller, 0), two(caller, 1);
    one.join();
    two.join();
    for (const auto& values : seen) {
        ASSERT_EQ(values.size(), 4 * counts.size());
        for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(values[k], first[counts[k % counts.size()]]) << k;
    }
}

// A generator built before fork() prices in the child, where its workers do
// not exist, on workers of the child: the price of a twin generator priced
// in the parent, bit for bit.
TEST(PathGenerator, PricesInAForkedChild) {
    const std::uint64_t threads = std::min(3u, std::max(1u, std::thread::hardware_concurrency()));
    const auto build = [threads] {
        return std::make_unique<PathGenerator>(std::vector<Scenario>{scenarioOf({lognormal(0)}, generatorOf(1, 9))},
                                               std::vector<double>{0.0, 1.0}, paramOf(9000, threads, 12));
    };
    const auto price = [](PathGenerator& pg) {
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(100.0, 0.03, 1.0)});
        return v[0];
    };
    auto inParent = build(), twin = build();
    const double expected = price(*inParent);
    EXPECT_EQ(TessrinTest::exitCodeOfChild([&] { return price(*twin) == expected ? 0 : 1; }), 0);
    EXPECT_EQ(price(*twin), expected);
}

// Independent check: a call under the exactly stepped lognormal process
// against Black-Scholes within three standard errors, on several threads.
TEST(PathGenerator, LognormalCallAgreesWithBlackScholes) {
    const double s0 = 100.0, r = 0.03, sigma = 0.25, t = 1.5;
    const std::size_t n = 200000;
    for (double strike : {80.0, 100.0, 130.0}) {
        PathGenerator pg({scenarioOf({lognormal(0, s0, sigma)}, generatorOf(1, 11))}, {0.0, t},
                         paramOf(n, 4, 20));
        std::vector<double> v;
        Matrix m;
        pg.evaluate(v, m, {std::make_shared<CallFunction>(strike, r, t)});
        const double se = std::sqrt((m(0, 0) - v[0] * v[0]) / n);
        EXPECT_NEAR(v[0], blackScholesCall(s0, strike, 0.03, sigma, t), 3.0 * se) << strike;
    }
}

// Independent check on a short-rate process: the Hull-White short rate has
// mean alpha(t), and its Euler variance follows v' = (1 - a dt)^2 v + s^2 dt.
TEST(PathGenerator, HullWhiteShortRateMoments) {
    const double a = 0.1, sigma = 0.01;
    std::vector<boost::posix_time::ptime> dates;
    std::vector<double> dfs;
    for (int q = 0; q <= 240; ++q) {
        dates.push_back(kValDate + boost::gregorian::days(91 * q));
        const double t = Zureduzad::Finance::DayCounter::yf_Act365Fixed(kValDate, dates.back());
        dfs.push_back(std::exp(-(0.01 + 0.002 * t) * t));
    }
    auto curve = std::make_shared<const Zureduzad::Finance::DiscountCurve>("SLOPED", kValDate, dates, dfs,
                                                                          Zureduzad::Finance::DayCounter::Act365Fixed);
    auto params = Zureduzad::Finance::HullWhiteParametersConstCoeff::createFromMarketData(
        a, sigma, curve, Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    auto process = std::make_shared<DiscretizedHullWhiteProcess>(params);
    const std::size_t n = 200000;
    PathGenerator pg({scenarioOf({process}, generatorOf(1, 3))}, {0.0, 2.0}, paramOf(n, 4, 25));
    pg.step();
    const Grid1D& g = pg.timeGrid();
    double v = 0.0;  // the step at index 0 only starts x = 0
    for (std::size_t e = 1; e + 1 < g.size(); ++e) {
        const double dt = g[e + 1] - g[e];
        v = (1.0 - a * dt) * (1.0 - a * dt) * v + sigma * sigma * dt;
    }
    const Matrix& s = pg.state(0);
    double sum = 0.0, sumsq = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += s(i, 0);
        sumsq += s(i, 0) * s(i, 0);
    }
    const double mean = sum / n, var = sumsq / n - mean * mean;
    const double alphaT = params->alpha(g.back());
    EXPECT_NEAR(mean, alphaT, 3.0 * std::sqrt(v / n));
    EXPECT_NEAR(var, v, 3.0 * v * std::sqrt(2.0 / n));
}

// Checkpointed backward sweeps meet exactly the states of the forward sweep,
// for every number of checkpoints, on grid points and on simulation dates.
TEST(PathGenerator, BackwardSweepEqualsStoredStates) {
    for (bool simTimesOnly : {false, true}) {
        for (std::uint64_t checkpoints : {1u, 2u, 3u, 5u, 40u}) {
            auto a = lognormal(0), b = lognormal(1, 80.0, 0.3, false);
            auto cir = std::make_shared<DiscretizedCIRProcess>(0.03, 0.04, 0.8, 0.1);
            cir->setRank(2);
            PathGenerator pg({scenarioOf({a, b, cir}, generatorOf(3, 4, 0.3))}, {0.0, 0.2, 0.7, 1.0},
                             paramOf(33, 3, 20, checkpoints));
            auto rec = std::make_shared<RecordingFunction>(simTimesOnly, true);
            std::vector<double> v;
            Matrix m;
            pg.evaluate(v, m, {rec});
            EXPECT_EQ(v[0], 1.0);
            const std::size_t last = pg.timeGrid().size() - 1;
            std::vector<std::size_t> expectBack;
            if (simTimesOnly) {
                for (std::size_t i = pg.simDateIndices().size() - 1; i-- > 0;) expectBack.push_back(pg.simDateIndices()[i]);
            } else {
                for (std::size_t g = last; g-- > 0;) expectBack.push_back(g);
            }
            EXPECT_EQ(rec->backwardIndices_, expectBack);
            for (std::size_t k : expectBack) {
                ASSERT_TRUE(rec->forward_.count(k)) << k;
                const Matrix& f = rec->forward_[k];
                const Matrix& bk = rec->backward_states_[k];
                ASSERT_EQ(f.size1(), bk.size1());
                bool same = true;
                for (std::size_t i = 0; i < f.size1(); ++i)
                    for (std::size_t j = 0; j < f.size2(); ++j) same = same && f(i, j) == bk(i, j);
                EXPECT_TRUE(same) << "index " << k << " checkpoints " << checkpoints << " dates " << simTimesOnly;
            }
            EXPECT_EQ(pg.timeIndex(), 0);
            EXPECT_EQ(pg.checkpointCount(), 0u);
            // back at the start with the generators restored: a second run repeats the paths
            auto again = std::make_shared<RecordingFunction>(simTimesOnly, false);
            pg.evaluate(v, m, {again});
            const Matrix& f1 = rec->forward_[last];
            const Matrix& f2 = again->forward_[last];
            bool repeated = true;
            for (std::size_t i = 0; i < f1.size1(); ++i)
                for (std::size_t j = 0; j < f1.size2(); ++j) repeated = repeated && f1(i, j) == f2(i, j);
            EXPECT_TRUE(repeated) << checkpoints;
        }
    }
}

TEST(PathGenerator, ForwardCallsFollowTheSimulationDates) {
    auto make = [] {
        return std::make_shared<PathGenerator>(
            std::vector<Scenario>{scenarioOf({lognormal(0)}, generatorOf(1, 1)),
                                  scenarioOf({nullptr}, nullptr, "bumped")},
            std::vector<double>{0.0, 0.4, 1.0}, paramOf(5, 2));
    };
    {
        auto pg = make();
        auto f0 = std::make_shared<RecordingFunction>(true, false), f1 = std::make_shared<RecordingFunction>(true, false);
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        std::vector<double> v;
        Matrix m;
        pg->evaluate(v, m, {f0, f1});
        EXPECT_EQ(f0->forwardIndices_, (std::vector<std::size_t>{pg->simDateIndices()[1], pg->simDateIndices()[2]}));
        EXPECT_TRUE(f0->backwardIndices_.empty());
        EXPECT_NE(log.text().find("Backward sweep."), std::string::npos);
        EXPECT_EQ(f1->descriptions_, (std::vector<std::vector<std::string> >{{"SPOT_0"}}));
    }
    {
        auto pg = make();
        auto f0 = std::make_shared<RecordingFunction>(true, false), f1 = std::make_shared<RecordingFunction>(false, false);
        std::vector<double> v;
        Matrix m;
        pg->evaluate(v, m, {f0, f1});
        std::vector<std::size_t> all;
        for (std::size_t g = 1; g < pg->timeGrid().size(); ++g) all.push_back(g);
        EXPECT_EQ(f0->forwardIndices_, all);
    }
}

TEST(PathGenerator, ReductionOfResults) {
    const auto run = [](std::vector<std::shared_ptr<PricingFunction> > fs, std::vector<double>& v, Matrix& m) {
        std::vector<Scenario> sc{scenarioOf({lognormal(0)}, generatorOf(1, 1))};
        for (std::size_t k = 1; k < fs.size(); ++k) sc.push_back(scenarioOf({nullptr}, nullptr));
        PathGenerator pg(sc, {0.0, 1.0}, paramOf(3, 1));
        pg.evaluate(v, m, fs);
    };
    std::vector<double> v;
    Matrix m;
    run({std::make_shared<FixedResults>(std::vector<double>{1.0, 2.0, 3.0})}, v, m);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_DOUBLE_EQ(m(0, 0), 14.0 / 3.0);
    run({std::make_shared<FixedResults>(std::vector<double>{1.0, 2.0}),
         std::make_shared<FixedResults>(std::vector<double>{3.0, -1.0})}, v, m);
    EXPECT_EQ(v, (std::vector<double>{1.5, 1.0}));
    EXPECT_EQ(m(0, 1), 0.5);
    EXPECT_EQ(m(1, 0), 0.5);
    EXPECT_EQ(m(1, 1), 5.0);
    run({std::make_shared<FixedResults>(std::vector<double>{})}, v, m);
    EXPECT_TRUE(std::isnan(v[0]));
    EXPECT_TRUE(std::isnan(m(0, 0)));
    EXPECT_RAISES(run({std::make_shared<FixedResults>(std::vector<double>(10, 1.0)),
                       std::make_shared<FixedResults>(std::vector<double>(12, 1.0))}, v, m),
                  "Exception Error pricing function results with different sizes P_0 has 10 P_1 has 12");
    PathGenerator pg({scenarioOf({lognormal(0)}, generatorOf(1, 1)), scenarioOf({nullptr}, nullptr)}, {0.0, 1.0},
                     paramOf(3, 1));
    EXPECT_RAISES(pg.evaluate(v, m, {std::make_shared<FixedResults>(std::vector<double>{1.0})}),
                  "Exception Error: currently you need  one pricing funtion per scenario");
}

// The reduction splits the results among the shares: for any number of
// shares and results (fewer results than shares included) the means and
// second moments are those of the exact sums, here of integers.
TEST(PathGenerator, ReductionOnSharesGivesTheExactSums) {
    for (std::uint64_t threads : {1u, 3u, 4u}) {
        if (threads > std::thread::hardware_concurrency()) continue;
        for (std::size_t count : {1u, 2u, 5u, 1001u}) {
            std::vector<std::vector<double> > r(3, std::vector<double>(count));
            for (std::size_t l = 0; l < count; ++l) {
                r[0][l] = static_cast<double>(l % 7);
                r[1][l] = static_cast<double>((l * l) % 11) - 5.0;
                r[2][l] = 1.0e6;
            }
            std::vector<Scenario> sc{scenarioOf({lognormal(0)}, generatorOf(1, 1)), scenarioOf({nullptr}, nullptr),
                                     scenarioOf({nullptr}, nullptr)};
            PathGenerator pg(sc, {0.0, 1.0}, paramOf(3, threads));
            std::vector<double> v;
            Matrix m;
            pg.evaluate(v, m, {std::make_shared<FixedResults>(r[0]), std::make_shared<FixedResults>(r[1]),
                               std::make_shared<FixedResults>(r[2])});
            const long double n = static_cast<long double>(count);
            for (std::size_t j = 0; j < 3; ++j) {
                long double sum = 0.0L;
                for (double x : r[j]) sum += x;
                EXPECT_EQ(v[j], static_cast<double>(sum / n)) << threads << " " << count << " " << j;
                for (std::size_t k = 0; k < 3; ++k) {
                    long double products = 0.0L;
                    for (std::size_t l = 0; l < count; ++l) products += r[j][l] * r[k][l];
                    EXPECT_EQ(m(j, k), static_cast<double>(products / n)) << threads << " " << count << " " << j << k;
                }
            }
        }
    }
}

// An error inside a worker's share reaches the caller as the same error; the
// process goes on, and the generator starts again after step0().
TEST(PathGenerator, WorkerErrorIsRaisedOnTheCallingThread) {
    auto rng = std::make_shared<FailingGenerator>(2600);  // only the last share fails
    PathGenerator pg({scenarioOf({lognormal(0)}, rng)}, {0.0, 1.0}, paramOf(3000, 4));
    EXPECT_EQ(TessrinTest::errorOf([&] { pg.stepSingle(); }), "draw failed for path 2600");
    EXPECT_RAISES(pg.stepSingle(), "Exception ERROR step0() not called");
    pg.step0();
    EXPECT_EQ(pg.timeIndex(), 0);
    EXPECT_EQ(TessrinTest::errorOf([&] { pg.step(); }), "draw failed for path 2600");
}

TEST(PathGenerator, StepBackFailures) {
    PathGenerator pg({scenarioOf({lognormal(0)}, generatorOf(1, 1))}, {0.0, 0.5, 1.0}, paramOf(4, 1, 20, 3));
    EXPECT_RAISES(pg.stepBackSingle(), "Exception Error try to step back before t=0");
    EXPECT_RAISES(pg.stepBack(), "Exception ERROR back step before time grid");
    pg.step();
    const Matrix atDate = pg.currentState();
    pg.step();
    pg.stepBack();
    EXPECT_EQ(static_cast<std::size_t>(pg.timeIndex()), pg.simDateIndices()[1]);
    EXPECT_EQ(pg.simDateIndex(), 1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pg.currentState()(i, 0), atDate(i, 0));
}

}  // namespace PathGeneratorTestUnit
}  // namespace
