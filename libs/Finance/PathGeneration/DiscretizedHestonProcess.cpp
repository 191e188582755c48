#include "Finance/PathGeneration/DiscretizedHestonProcess.h"

#include <cmath>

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
      halfVolOfVar_(0.5 * params_->volOfVar),
      quarterVolOfVarSquared_((params_->volOfVar * params_->volOfVar) * 0.25),
      longVariance_(params_->longVariance),
      speedOfMeanReversion_(params_->speedOfMeanReversion) {
    stateDimension_ = 2;
    randomNumberDimension_ = 2;
    auxDimension_ = 2;
    rank_ = rank;
    names_ = {"SPOT_" + nameSuffix, "VARIANCE_" + nameSuffix};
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

// The spot step uses the auxiliary square root, the variance step the
// state's variance, both of the previous time point; the new spot is written
// before the variance is read again, at another position, so the step may
// work in place.
inline void DiscretizedHestonProcess::step(double* newState, double* aux, const double* previousState,
                                           std::size_t p, double dt, const double* randoms, double q) const {
    const double v = previousState[p + 1], s = aux[1];
    const double L = (aux[0] - (((0.5 * v) * q) * q) * dt) + ((q * s) * randoms[0]);
    aux[0] = L;
    newState[p] = std::exp(L);
    const double b = halfVolOfVar_ * randoms[1] + s;
    const double c = ((v - longVariance_) * speedOfMeanReversion_ + quarterVolOfVarSquared_) * dt;
    const double V = std::fabs(b * b - c);
    newState[p + 1] = V;
    aux[1] = std::sqrt(V);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e,
                                        const double* randoms) const {
    step(newState, aux, previousState, offsets[rank_], dt_[e], randoms, 1.0);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e, const double* randoms,
                                        double q) const {
    step(newState, aux, previousState, offsets[rank_], dt_[e], randoms, q);
}

void DiscretizedHestonProcess::simulatePaths(double* newStates, const double* previousStates,
                                             std::size_t stateStride, double* aux, std::size_t auxStride,
                                             const std::vector<std::size_t>& offsets, std::size_t e,
                                             const double* randoms, std::size_t randomStride,
                                             std::size_t count) const {
    const std::size_t p = offsets[rank_];
    const double dt = dt_[e];
    for (std::size_t k = 0; k < count; ++k)
        step(newStates + k * stateStride, aux + k * auxStride, previousStates + k * stateStride, p, dt,
             randoms + k * randomStride, 1.0);
}

bool DiscretizedHestonProcess::simulateCanWorkInPlace() const { return true; }

std::unique_ptr<ConstantCorrelationGaussianGenerator> createProcessRandomNumberGeneratorForStochasticVolProcess(
    const std::vector<std::shared_ptr<DiscretizedProcess> >& processes,
    const Numerics::LinearAlgebra::Matrix& stockCorrelation,
    const Numerics::LinearAlgebra::Matrix& spotVarianceCorrelation,
    const Numerics::LinearAlgebra::Matrix& varianceCorrelation) {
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
    return std::unique_ptr<ConstantCorrelationGaussianGenerator>(new ConstantCorrelationGaussianGenerator(M, false, 1));
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
