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

// Mean and variance of the variance after a step of the exact (CIR)
// transition from v: theta + (v - theta) e^{-kappa dt} and
// v sigma^2 e^{-kappa dt} (1 - e^{-kappa dt}) / kappa + theta sigma^2 (1 - e^{-kappa dt})^2 / (2 kappa).
struct CirMoments {
    double mean, variance;
};
CirMoments cirMoments(double v, double theta, double kappa, double sigma, double dt) {
    const double e = std::exp(-kappa * dt);
    return {theta + (v - theta) * e,
            v * sigma * sigma * e * (1.0 - e) / kappa + theta * sigma * sigma * (1.0 - e) * (1.0 - e) / (2.0 * kappa)};
}

// Expectations over one step from a fixed state by the trapezoidal rule on
// the standard normals (zv of the variance, zp independent of it), both on
// [-10, 10]: E[V'], E[V'^2] and E[S']. The integrand is smooth in zp (a few
// nodes are exact) and has a kink in zv where the mass at zero ends.
struct StepExpectations {
    double meanV, meanV2, meanS;
};
StepExpectations expectationsOfOneStep(const DiscretizedHestonProcess& process, double spot, double v, double rho,
                                       double dt, double q) {
    const std::vector<std::size_t> offsets = {0};
    const double sq = std::sqrt(dt), rhoBar = std::sqrt(1.0 - rho * rho), pi = std::acos(-1.0);
    const int nv = 40000, np = 40;
    const double hv = 20.0 / nv, hp = 20.0 / np;
    StepExpectations out{0.0, 0.0, 0.0};
    for (int i = 0; i <= nv; ++i) {
        const double zv = -10.0 + i * hv, wv = (i == 0 || i == nv ? 0.5 : 1.0) * hv * std::exp(-0.5 * zv * zv) /
                                                   std::sqrt(2.0 * pi);
        for (int j = 0; j <= np; ++j) {
            const double zp = -10.0 + j * hp, wp = (j == 0 || j == np ? 0.5 : 1.0) * hp *
                                                   std::exp(-0.5 * zp * zp) / std::sqrt(2.0 * pi);
            double state[2] = {spot, v}, aux[2];
            process.getAux(aux, state, 0);
            const double z[2] = {sq * (rho * zv + rhoBar * zp), sq * zv};
            if (q == 1.0)
                process.simulate(state, aux, state, offsets, 0, z);
            else
                process.simulate(state, aux, state, offsets, 0, z, q);
            EXPECT_GE(state[1], 0.0);
            EXPECT_NEAR(aux[0], std::log(state[0]), 1e-12);
            EXPECT_NEAR(aux[1], std::sqrt(state[1]), 1e-15);
            if (j == 0) {
                out.meanV += wv * state[1];
                out.meanV2 += wv * state[1] * state[1];
            }
            out.meanS += wv * wp * state[0];
        }
    }
    // every zp gives the same variance: the sums over zv carry the weight of all zp
    return out;
}

// One step from a fixed state, in both regimes of the scheme (a narrow
// transition drawn from a shifted square, a wide one with a mass at zero):
// the next variance has the mean and variance of the exact transition, is
// never negative, and the spot is a martingale, also with its volatility
// scaled; rho 0.9 with a small volatility of variance leaves the martingale
// correction undefined and the uncorrected step is taken.
TEST(DiscretizedHestonProcess, StepMatchesTheTransitionMomentsAndKeepsTheSpotAMartingale) {
    struct Case {
        double v, theta, kappa, sigma, rho, dt, q;
        bool corrected;
    };
    for (const Case& c : {Case{0.04, 0.04, 1.5, 0.3, -0.7, 0.02, 1.0, true},    // psi small
                          Case{0.04, 0.04, 1.5, 0.7, -0.7, 0.25, 1.0, true},    // psi 0.95
                          Case{0.002, 0.05, 1.0, 1.0, -0.8, 0.02, 1.0, true},   // psi > 1.5: zero mass
                          Case{0.0, 0.04, 1.5, 0.7, 0.3, 0.02, 1.0, true},      // from zero variance
                          Case{0.09, 0.05, 1.0, 1.0, -0.8, 0.02, 1.3, true},    // scaled spot volatility
                          Case{0.04, 0.04, 0.0, 0.5, 0.0, 0.1, 1.0, true},      // no mean reversion
                          Case{0.04, 0.04, 1.5, 0.01, 0.9, 1.0, 1.0, false}}) { // no correction
        DiscretizedHestonProcess process(parameters(c.v, c.theta, c.kappa, c.sigma, c.rho), 0, "");
        process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, c.dt, 1.0 + c.dt}));
        const StepExpectations e = expectationsOfOneStep(process, 100.0, c.v, c.rho, c.dt, c.q);
        const CirMoments exact = c.kappa > 0.0 ? cirMoments(c.v, c.theta, c.kappa, c.sigma, c.dt)
                                               : CirMoments{c.v, c.v * c.sigma * c.sigma * c.dt};
        EXPECT_NEAR(e.meanV, exact.mean, 1e-7 * exact.mean) << c.v << " " << c.sigma;
        EXPECT_NEAR(e.meanV2 - e.meanV * e.meanV, exact.variance, 1e-6 * exact.variance) << c.v << " " << c.sigma;
        if (c.corrected)
            EXPECT_NEAR(e.meanS, 100.0, 1e-6) << c.v << " " << c.sigma;
        else
            EXPECT_NEAR(e.meanS, 100.0, 1e-3);  // the trapezoidal integral of the variance, uncorrected
    }
}

// Without volatility of variance the variance follows its mean exactly and
// the spot is lognormal with the integrated variance of the step.
TEST(DiscretizedHestonProcess, StepWithoutVolatilityOfVariance) {
    const double v = 0.09, theta = 0.04, kappa = 2.0, dt = 0.1;
    DiscretizedHestonProcess process(parameters(v, theta, kappa, 0.0, -0.5), 0, "");
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, dt, 1.0}));
    for (double z0 : {-0.3, 0.0, 0.2}) {
        double state[2] = {100.0, v}, aux[2];
        process.getAux(aux, state, 0);
        const double z[2] = {z0, 0.7};  // the variance ignores its number
        process.simulate(state, aux, state, {0}, 0, z);
        const double next = theta + (v - theta) * std::exp(-kappa * dt), integrated = 0.5 * (v + next) * dt;
        EXPECT_NEAR(state[1], next, 1e-16);
        EXPECT_NEAR(state[0], 100.0 * std::exp(-0.5 * integrated + std::sqrt(integrated / dt) * z0), 1e-11);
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
                           "Exception Cholesky decomposition failed: the correlation matrix ");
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

// The closed form against the published prices of Andersen's test cases
// (S 100, K 100, r 0), both far from the Feller condition; then at
// the default 50 steps a year with 200,000 paths, the simulated one-year ATM
// call agrees with it within 3 standard errors for two sets where the Feller
// condition fails badly (2 kappa theta / sigma^2 = 0.24 and 0.1) and two
// where it holds, and the mean spot is the start.
TEST(DiscretizedHestonProcess, DefaultGridAgreesWithClosedFormWhereFellerFails) {
    struct Published {
        double v0, kappa, theta, sigma, rho, T, price;
    };
    for (const Published& c : {Published{0.04, 0.5, 0.04, 1.0, -0.9, 10.0, 13.0847},
                               Published{0.04, 0.3, 0.04, 0.9, -0.5, 15.0, 16.649}})
        EXPECT_NEAR(HestonModel::calcEuropeanCall(100.0, c.T, 1.0, 1.0, 100.0, c.v0, c.kappa, c.theta, c.sigma, c.rho),
                    c.price, 2e-3)
            << c.T;

    struct Case {
        double v0, kappa, theta, sigma, rho;
    };
    for (const Case& c : {Case{0.04, 1.5, 0.04, 0.7, -0.7}, Case{0.09, 1.0, 0.05, 1.0, -0.8},
                          Case{0.04, 2.0, 0.04, 0.3, -0.7}, Case{0.0625, 3.0, 0.09, 0.5, -0.5}}) {
        std::shared_ptr<DiscretizedProcess> process =
            std::make_shared<DiscretizedHestonProcess>(parameters(c.v0, c.theta, c.kappa, c.sigma, c.rho), 0, "");
        Scenario scenario;
        scenario.name = "base";
        scenario.processes = {process};
        scenario.rng = createProcessRandomNumberGeneratorForStochasticVolProcess({process}, matrixOf(1, {1.0}), {}, {});
        PathGeneratorParameter param;
        param.numberOfSimulations = 200000;
        param.maxNumThreads = 8;
        PathGenerator generator({scenario}, {0.0, 1.0}, param);
        generator.step();
        const Matrix& state = generator.state(0);
        double sumS = 0.0, sumS2 = 0.0, sum = 0.0, sum2 = 0.0;
        const double n = static_cast<double>(state.size1());
        for (std::size_t i = 0; i < state.size1(); ++i) {
            const double s = state(i, 0), payoff = std::max(s - 100.0, 0.0);
            sumS += s;
            sumS2 += s * s;
            sum += payoff;
            sum2 += payoff * payoff;
        }
        const double price = sum / n, se = std::sqrt((sum2 / n - price * price) / n);
        const double mean = sumS / n, seMean = std::sqrt((sumS2 / n - mean * mean) / n);
        const double exact =
            HestonModel::calcEuropeanCall(100.0, 1.0, 1.0, 1.0, 100.0, c.v0, c.kappa, c.theta, c.sigma, c.rho);
        EXPECT_NEAR(price, exact, 3.0 * se) << c.v0 << " " << c.sigma << " se " << se;
        EXPECT_NEAR(mean, 100.0, 3.0 * seMean) << c.v0 << " " << c.sigma;
    }
}

}  // namespace DiscretizedHestonProcessTestUnit
}  // namespace
