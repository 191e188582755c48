#include "Finance/PathGeneration/DiscretizedHestonProcess.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Finance/Definition/UnderlyingNames.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

namespace {

const HestonParameters& requireHestonParameters(const std::shared_ptr<const HestonParameters>& params) {
    if (!params) ZUR_THROW("Heston parameters are not set!");
    return *params;
}

}  // namespace

DiscretizedHestonProcess::DiscretizedHestonProcess(const std::shared_ptr<const HestonParameters>& params,
                                                   std::uint64_t rank, const std::string& nameSuffix)
    : params_(std::make_shared<const HestonParameters>(requireHestonParameters(params))),
      longVariance_(params_->longVariance),
      speedOfMeanReversion_(params_->speedOfMeanReversion),
      volOfVar_(params_->volOfVar),
      rho_(params_->volOfVar > 0.0 ? params_->correlation : 0.0) {
    stateDimension_ = 2;
    randomNumberDimension_ = 2;
    auxDimension_ = 2;
    rank_ = rank;
    names_ = {UnderlyingNames::spotStateName(nameSuffix), UnderlyingNames::varianceStateName(nameSuffix)};
}

DiscretizedHestonProcess::~DiscretizedHestonProcess() = default;

void DiscretizedHestonProcess::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& m) const {
    m.resize(2, 2, false);
    m(0, 0) = m(1, 1) = 1.0;
    m(0, 1) = m(1, 0) = params_->correlation;
}

void DiscretizedHestonProcess::getInitialState(double* state) const {
    state[0] = params_->initialSpot;
    state[1] = params_->shortVariance;
}

void DiscretizedHestonProcess::getAux(double* aux, const double* state, std::size_t timeIndex) const {
    if (timeIndex >= timeGrid_.size()) ZUR_THROW("ERROR invalid time point " << timeIndex);
    aux[0] = std::log(state[0]);
    aux[1] = std::sqrt(state[1]);
}

void DiscretizedHestonProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    DiscretizedProcess::setSimulationTimeGrid(grid);
    steps_.resize(dt_.size());
    for (std::size_t e = 0; e < dt_.size(); ++e) steps_[e] = stepConstants(dt_[e], 1.0);
}

double DiscretizedHestonProcess::valuesPerTimePoint() const {
    return DiscretizedProcess::valuesPerTimePoint() + static_cast<double>(sizeof(StepConstants)) / sizeof(double);
}

DiscretizedHestonProcess::StepConstants DiscretizedHestonProcess::stepConstants(double dt, double q) const {
    const double kappa = speedOfMeanReversion_, theta = longVariance_, sigma = volOfVar_, rho = rho_;
    StepConstants c;
    c.variance = QuadraticExponentialStep(kappa, theta, sigma, dt);
    // Trapezoidal weights 1/2 on both ends of the step. With r = q rho / sigma:
    // K0 = -r kappa theta dt, K1 = dt/2 (kappa r - q^2/2) - r,
    // K2 = dt/2 (kappa r - q^2/2) + r, K3 = K4 = dt/2 q^2 (1 - rho^2).
    const double r = sigma > 0.0 ? q * rho / sigma : 0.0;
    const double drift = 0.5 * dt * (kappa * r - 0.5 * q * q);
    c.K0 = -r * kappa * theta * dt;
    c.K2 = drift + r;
    c.halfK3 = 0.25 * dt * q * q * (1.0 - rho * rho);
    c.K1PlusHalfK3 = drift - r + c.halfK3;
    c.A = c.K2 + c.halfK3;
    c.q = q;
    return c;
}

inline void DiscretizedHestonProcess::step(double* newState, double* aux, const double* previousState,
                                           std::size_t p, const double* randoms, const StepConstants& c) const {
    const double v = previousState[p + 1];
    const double z0 = randoms[0], z1 = randoms[1];
    QuadraticExponentialStep::Draw d;
    c.variance.draw(d, v, z1 * c.variance.invSqrtDt);
    const double V = d.next;
    double shift = 0.0;
    bool corrected;
    switch (d.kind) {
        case QuadraticExponentialStep::Draw::Narrow: {
            // E[exp(A V')] = exp(A b^2 a / (1 - 2 A a)) / sqrt(1 - 2 A a)
            const double q = 1.0 - 2.0 * c.A * d.a;
            corrected = q > 0.0;
            if (corrected) shift = 0.5 * std::log(q) - c.A * d.b2 * d.a / q;
            break;
        }
        case QuadraticExponentialStep::Draw::Deterministic:
            corrected = true;
            shift = -c.A * d.mean;
            break;
        default:
            // E[exp(A V')] = p + beta (1 - p) / (beta - A)
            corrected = c.A < d.beta;
            if (corrected) shift = -std::log((1.0 - d.oneMinusP) + d.beta * d.oneMinusP / (d.beta - c.A));
            break;
    }
    if (!corrected) shift = c.K0 + c.K1PlusHalfK3 * v;
    const double L = (aux[0] + shift - c.halfK3 * v + c.K2 * V) + c.q * std::sqrt(0.5 * (v + V)) * (z0 - rho_ * z1);
    aux[0] = L;
    newState[p] = std::exp(L);
    newState[p + 1] = V;
    aux[1] = std::sqrt(V);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e,
                                        const double* randoms) const {
    step(newState, aux, previousState, offsets[rank_], randoms, steps_[e]);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e, const double* randoms,
                                        double q) const {
    step(newState, aux, previousState, offsets[rank_], randoms, stepConstants(dt_[e], q));
}

void DiscretizedHestonProcess::simulatePaths(double* newStates, const double* previousStates,
                                             std::size_t stateStride, double* aux, std::size_t auxStride,
                                             const std::vector<std::size_t>& offsets, std::size_t e,
                                             const double* randoms, std::size_t randomStride,
                                             std::size_t count) const {
    const std::size_t p = offsets[rank_];
    const StepConstants& c = steps_[e];
    for (std::size_t k = 0; k < count; ++k)
        step(newStates + k * stateStride, aux + k * auxStride, previousStates + k * stateStride, p,
             randoms + k * randomStride, c);
}

bool DiscretizedHestonProcess::simulateCanWorkInPlace() const { return true; }

std::unique_ptr<ConstantCorrelationGaussianGenerator> createProcessRandomNumberGeneratorForStochasticVolProcess(
    const std::vector<std::shared_ptr<DiscretizedProcess> >& processes,
    const Numerics::LinearAlgebra::Matrix& stockCorrelation,
    const Numerics::LinearAlgebra::Matrix& spotVarianceCorrelation,
    const Numerics::LinearAlgebra::Matrix& varianceCorrelation, std::uint64_t seed) {
    const std::size_t n = processes.size();
    const Numerics::LinearAlgebra::Matrix& S = stockCorrelation;
    const Numerics::LinearAlgebra::Matrix& A = spotVarianceCorrelation;
    const Numerics::LinearAlgebra::Matrix& B = varianceCorrelation;
    if (n != S.size1())
        ZUR_THROW("Error dimension mismatch between stock correlation matrix and number of processes " << S.size1()
                                                                                                       << " " << n);
    if (n != S.size2()) ZUR_THROW("Error non quadratic stock correlation matrix");
    // Non-empty cross matrices are read as n x n: smaller ones are refused.
    ZUR_REQUIRE(A.size1() == 0 || (A.size1() >= n && A.size2() >= n),
                "Error spot-variance correlation matrix " << A.size1() << " x " << A.size2() << " is smaller than "
                                                          << n << " x " << n);
    ZUR_REQUIRE(B.size1() == 0 || (B.size1() >= n && B.size2() >= n),
                "Error variance correlation matrix " << B.size1() << " x " << B.size2() << " is smaller than " << n
                                                     << " x " << n);
    std::vector<double> rho(n);
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(processes[i], "Error stochastic-volatility process " << i << " is not set");
        ZUR_REQUIRE(processes[i]->randomNumberDimension() == 2,
                    "Error stochastic-volatility process " << i << " draws " << processes[i]->randomNumberDimension()
                                                           << " random numbers, not 2");
        Numerics::LinearAlgebra::Matrix own;
        processes[i]->getCorrelationMatrix(own);
        ZUR_REQUIRE(own.size1() == 2 && own.size2() == 2,
                    "Error stochastic-volatility process " << i << " answers a " << own.size1() << " x "
                                                           << own.size2() << " correlation matrix, not 2 x 2");
        rho[i] = own(0, 1);
    }
    Numerics::LinearAlgebra::Matrix M(2 * n, 2 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        M(2 * i, 2 * i) = M(2 * i + 1, 2 * i + 1) = 1.0;
        M(2 * i, 2 * i + 1) = M(2 * i + 1, 2 * i) = rho[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            M(2 * i, 2 * j) = M(2 * j, 2 * i) = S(i, j);
            const double spotIVarJ = A.size1() > 0 ? A(i, j) : rho[j] * S(i, j);
            const double varISpotJ = A.size1() > 0 ? A(j, i) : rho[i] * S(i, j);
            M(2 * i, 2 * j + 1) = M(2 * j + 1, 2 * i) = spotIVarJ;
            M(2 * i + 1, 2 * j) = M(2 * j, 2 * i + 1) = varISpotJ;
            M(2 * i + 1, 2 * j + 1) = M(2 * j + 1, 2 * i + 1) = B.size1() > 0 ? B(i, j) : rho[i] * rho[j] * S(i, j);
        }
    }
    return std::unique_ptr<ConstantCorrelationGaussianGenerator>(new ConstantCorrelationGaussianGenerator(M, false, seed));
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
