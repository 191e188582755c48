// The Heston process: its single steps, its names and errors, and a
// simulation that agrees with the closed-form call.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Finance/Model/HestonModel.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "support/ErrorText.h"

namespace {
namespace DiscretizedHestonProcessTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

std::shared_ptr<const HestonParameters> parameters(double v0 = 0.04, double theta = 0.04, double kappa = 1.5,
                                                   double sigma = 0.3, double rho = -0.7, double spot = 100.0) {
    return std::make_shared<HestonParameters>(HestonParameters{spot, v0, theta, kappa, sigma, rho});
}

TEST(DiscretizedHestonProcess, DimensionsNamesAndErrors) {
    DiscretizedHestonProcess process(parameters(), 3, "SX5E");
    EXPECT_EQ(process.stateDimension(), 2u);
    EXPECT_EQ(process.randomNumberDimension(), 2u);
    EXPECT_EQ(process.auxDimension(), 2u);
    EXPECT_EQ(process.rank(), 3u);
    EXPECT_EQ(process.descriptions(), (std::vector<std::string>{"SPOT_SX5E", "VARIANCE_SX5E"}));
    EXPECT_TRUE(process.simulateCanWorkInPlace());
    Matrix m(4, 1, 7.0);
    process.getCorrelationMatrix(m);
    ASSERT_EQ(m.size1(), 2u);
    ASSERT_EQ(m.size2(), 2u);
    EXPECT_EQ(m(0, 0), 1.0);
    EXPECT_EQ(m(1, 1), 1.0);
    EXPECT_EQ(m(0, 1), -0.7);
    EXPECT_EQ(m(1, 0), -0.7);
    double state[2];
    process.getInitialState(state);
    EXPECT_EQ(state[0], 100.0);
    EXPECT_EQ(state[1], 0.04);

    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.5, 1.0}));
    double aux[2];
    process.getAux(aux, state, 2);
    EXPECT_DOUBLE_EQ(aux[0], std::log(100.0));
    EXPECT_DOUBLE_EQ(aux[1], 0.2);
    EXPECT_RAISES_STARTING(process.getAux(aux, state, 3), "Exception ERROR invalid time point 3");
    EXPECT_RAISES_STARTING(DiscretizedHestonProcess(nullptr, 0, ""), "Exception Heston parameters are not set!");
}

TEST(DiscretizedHestonProcess, SingleSteps) {
    const double sigma = 0.3, theta = 0.04, dt = 0.25;
    DiscretizedHestonProcess process(parameters(theta, theta, 1.5, sigma), 1, "");
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, dt, 1.0}));
    const std::vector<std::size_t> offsets = {0, 2};
    // Without noise at the long-run variance: V = v - sigma^2 dt / 4, and the
    // spot moves by exp(-v dt / 2).
    {
        double prev[4] = {0.0, 0.0, 100.0, theta}, next[4] = {};
        double aux[2];
        process.getAux(aux, prev + 2, 0);
        const double z[2] = {0.0, 0.0};
        process.simulate(next, aux, prev, offsets, 0, z);
        EXPECT_NEAR(next[2], 100.0 * std::exp(-0.5 * theta * dt), 1e-12);
        EXPECT_NEAR(next[3], theta - 0.25 * sigma * sigma * dt, 1e-15);
        EXPECT_NEAR(aux[0], std::log(next[2]), 1e-14);
        EXPECT_NEAR(aux[1], std::sqrt(next[3]), 1e-15);
    }
    // The Milstein step against its expanded form, and the scaled spot step.
    {
        const double v = 0.05, z0 = 0.3, z1 = -0.2, q = 1.5;
        double prev[4] = {0.0, 0.0, 80.0, v}, next[4] = {};
        double aux[2];
        process.getAux(aux, prev + 2, 0);
        const double z[2] = {z0, z1};
        process.simulate(next, aux, prev, offsets, 0, z, q);
        const double expectedV = v + 1.5 * (theta - v) * dt + sigma * std::sqrt(v) * z1 +
                                 sigma * sigma * (z1 * z1 - dt) / 4.0;
        EXPECT_NEAR(next[3], expectedV, 1e-15);
        EXPECT_NEAR(next[2], 80.0 * std::exp(-0.5 * v * q * q * dt + q * std::sqrt(v) * z0), 1e-12);
    }
    // An unreflected negative variance is written as its absolute value, in place.
    {
        const double v = 0.09, z1 = -1.9;
        double row[4] = {0.0, 0.0, 100.0, v};
        double aux[2];
        process.getAux(aux, row + 2, 0);
        const double z[2] = {0.0, z1};
        const double b = 0.5 * sigma * z1 + 0.3, c = ((v - theta) * 1.5 + 0.25 * sigma * sigma) * dt;
        ASSERT_LT(b * b - c, 0.0);
        process.simulate(row, aux, row, offsets, 0, z);
        EXPECT_NEAR(row[3], c - b * b, 1e-15);
        EXPECT_NEAR(aux[1], std::sqrt(c - b * b), 1e-15);
        EXPECT_NEAR(row[2], 100.0 * std::exp(-0.5 * v * dt), 1e-12);
    }
}

// Simulated call prices agree with the closed form within 3 standard errors:
// 100 steps a year, correlated normals drawn here.
TEST(DiscretizedHestonProcess, SimulationAgreesWithClosedForm) {
    const double v0 = 0.04, theta = 0.06, kappa = 1.5, sigma = 0.4, rho = -0.7, S0 = 100.0, T = 1.0;
    DiscretizedHestonProcess process(parameters(v0, theta, kappa, sigma, rho, S0), 0, "");
    const std::size_t steps = 100, paths = 100000;
    std::vector<double> times;
    for (std::size_t i = 0; i <= steps; ++i) times.push_back(T * double(i) / double(steps));
    process.setSimulationTimeGrid(Grid1D(times));
    const std::vector<std::size_t> offsets = {0};
    const std::vector<double> strikes = {80.0, 100.0, 120.0};
    std::vector<double> sum(strikes.size(), 0.0), sum2(strikes.size(), 0.0);
    std::mt19937_64 engine(20261214);
    std::normal_distribution<double> normal;
    const double rhoBar = std::sqrt(1.0 - rho * rho);
    double mean = 0.0;
    for (std::size_t path = 0; path < paths; ++path) {
        double state[2], aux[2];
        process.getInitialState(state);
        process.getAux(aux, state, 0);
        for (std::size_t e = 0; e < steps; ++e) {
            const double sq = process.sqrtTimeSteps()[e], a = normal(engine), b = normal(engine);
            const double z[2] = {sq * a, sq * (rho * a + rhoBar * b)};
            process.simulate(state, aux, state, offsets, e, z);
        }
        mean += state[0];
        for (std::size_t k = 0; k < strikes.size(); ++k) {
            const double payoff = std::max(state[0] - strikes[k], 0.0);
            sum[k] += payoff;
            sum2[k] += payoff * payoff;
        }
    }
    EXPECT_NEAR(mean / paths, S0, 0.5);  // the spot is a martingale (standard error ~0.07)
    for (std::size_t k = 0; k < strikes.size(); ++k) {
        const double m = sum[k] / paths, se = std::sqrt((sum2[k] / paths - m * m) / paths);
        const double exact = HestonModel::calcEuropeanCall(strikes[k], T, 1.0, 1.0, S0, v0, kappa, theta, sigma, rho);
        EXPECT_NEAR(m, exact, 3.0 * se) << strikes[k] << " se " << se;
    }
}

Matrix matrixOf(std::size_t n, const std::vector<double>& entries) {
    Matrix m(n, entries.empty() ? 0 : entries.size() / n);
    for (std::size_t i = 0; i < entries.size(); ++i) m(i / m.size2(), i % m.size2()) = entries[i];
    return m;
}

TEST(StochasticVolGenerator, JointSpotAndVarianceCorrelation) {
    const Matrix none;
    // One process: its own 2 x 2 matrix.
    {
        const auto gen = createProcessRandomNumberGeneratorForStochasticVolProcess(
            {std::make_shared<DiscretizedHestonProcess>(parameters(0.04, 0.04, 1.5, 0.3, -0.7), 0, "")},
            matrixOf(1, {1.0}), none, none);
        ASSERT_EQ(gen->dimension(), 2u);
        EXPECT_EQ(gen->correlation()(0, 1), -0.7);
        EXPECT_EQ(gen->correlation()(1, 0), -0.7);
        EXPECT_FALSE(gen->antithetic());
        EXPECT_EQ(gen->seed(), 1u);
    }
    const std::vector<std::shared_ptr<DiscretizedProcess> > two = {
        std::make_shared<DiscretizedHestonProcess>(parameters(0.04, 0.04, 1.5, 0.3, -0.7), 0, ""),
        std::make_shared<DiscretizedHestonProcess>(parameters(0.04, 0.04, 1.5, 0.3, -0.2), 1, "")};
    const Matrix S = matrixOf(2, {1.0, 0.9, 0.9, 1.0});
    // Cross terms derived from the spot correlation: positive definite.
    {
        const auto gen = createProcessRandomNumberGeneratorForStochasticVolProcess(two, S, none, none);
        const Matrix& M = gen->correlation();
        const double expected[4][4] = {{1.0, -0.7, 0.9, 0.9 * -0.2},
                                       {-0.7, 1.0, 0.9 * -0.7, 0.9 * 0.14},
                                       {0.9, 0.9 * -0.7, 1.0, -0.2},
                                       {0.9 * -0.2, 0.9 * 0.14, -0.2, 1.0}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(M(i, j), expected[i][j], 1e-15) << i << " " << j;
    }
    // Given cross matrices: A(k, l) correlates spot k with variance l.
    {
        const Matrix A = matrixOf(2, {9.0, -0.15, -0.6, 9.0}), B = matrixOf(2, {9.0, 0.12, 0.12, 9.0});
        const auto gen = createProcessRandomNumberGeneratorForStochasticVolProcess(two, S, A, B);
        const Matrix& M = gen->correlation();
        EXPECT_EQ(M(0, 3), -0.15);
        EXPECT_EQ(M(3, 0), -0.15);
        EXPECT_EQ(M(1, 2), -0.6);
        EXPECT_EQ(M(2, 1), -0.6);
        EXPECT_EQ(M(1, 3), 0.12);
        EXPECT_EQ(M(1, 1), 1.0);
    }
    EXPECT_RAISES_STARTING(createProcessRandomNumberGeneratorForStochasticVolProcess(two, matrixOf(1, {1.0}), none,
                                                                                     none),
                           "Exception Error dimension mismatch between stock correlation matrix and number of "
                           "processes 1 2");
    EXPECT_RAISES_STARTING(createProcessRandomNumberGeneratorForStochasticVolProcess(
                               two, matrixOf(2, {1.0, 0.9, 0.0, 0.9, 1.0, 0.0}), none, none),
                           "Exception Error non quadratic stock correlation matrix");
    EXPECT_RAISES_STARTING(createProcessRandomNumberGeneratorForStochasticVolProcess(two, S, matrixOf(1, {0.1}), none),
                           "Exception Error spot-variance correlation matrix 1 x 1 is smaller than 2 x 2");
    EXPECT_RAISES_STARTING(createProcessRandomNumberGeneratorForStochasticVolProcess(
                               two, matrixOf(2, {1.0, 1.0, 1.0, 1.0}), none, none),
                           "Exception Cholesky decomposition failed");
}

// Undiscounted call on the spot of process index 0 at the last grid point.
class HestonCallFunction : public PricingFunction {
public:
    explicit HestonCallFunction(double strike)
        : PricingFunction(boost::posix_time::ptime(), nullptr), strike_(strike) {}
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
        for (std::size_t i = 0; i < state.size1(); ++i) results_[i] = std::max(state(i, column_) - strike_, 0.0);
    }

private:
    double strike_;
    std::size_t column_ = 0, last_ = 0;
};

// The road of a pricing: the Heston process driven by its joint generator on
// the path generator's grid and worker threads.
TEST(DiscretizedHestonProcess, PathGeneratorAgreesWithClosedForm) {
    const double v0 = 0.04, theta = 0.06, kappa = 1.5, sigma = 0.4, rho = -0.7, S0 = 100.0, T = 1.0;
    for (double strike : {90.0, 110.0}) {
        std::shared_ptr<DiscretizedProcess> process =
            std::make_shared<DiscretizedHestonProcess>(parameters(v0, theta, kappa, sigma, rho, S0), 0, "");
        std::shared_ptr<ProcessRandomNumberGenerator> rng =
            createProcessRandomNumberGeneratorForStochasticVolProcess({process}, matrixOf(1, {1.0}), {}, {});
        Scenario scenario;
        scenario.name = "base";
        scenario.processes = {process};
        scenario.rng = rng;
        PathGeneratorParameter param;
        param.numberOfSimulations = 100000;
        param.maxNumThreads = 2;
        param.numberOfTimeStepsPerYear = 100;
        param.numberOfCheckpoints = 1;
        PathGenerator generator({scenario}, {0.0, T}, param);
        std::vector<double> values;
        Matrix moments;
        generator.evaluate(values, moments, {std::make_shared<HestonCallFunction>(strike)});
        const double se = std::sqrt((moments(0, 0) - values[0] * values[0]) / param.numberOfSimulations);
        const double exact = HestonModel::calcEuropeanCall(strike, T, 1.0, 1.0, S0, v0, kappa, theta, sigma, rho);
        EXPECT_NEAR(values[0], exact, 3.0 * se) << strike << " se " << se;
    }
}

}  // namespace DiscretizedHestonProcessTestUnit
}  // namespace
