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

inline void DiscretizedHestonProcess::stepVariance(double* newState, double* aux, std::size_t p, double v, double s,
                                                   double dt, double z1) const {
    const double b = halfVolOfVar_ * z1 + s;
    const double c = ((v - longVariance_) * speedOfMeanReversion_ + quarterVolOfVarSquared_) * dt;
    const double V = std::fabs(b * b - c);
    newState[p + 1] = V;
    aux[1] = std::sqrt(V);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e,
                                        const double* randoms) const {
    const std::size_t p = offsets[rank_];
    const double v = previousState[p + 1], s = aux[1], dt = dt_[e];
    const double L = (aux[0] - (0.5 * v) * dt) + s * randoms[0];
    aux[0] = L;
    newState[p] = std::exp(L);
    stepVariance(newState, aux, p, v, s, dt, randoms[1]);
}

void DiscretizedHestonProcess::simulate(double* newState, double* aux, const double* previousState,
                                        const std::vector<std::size_t>& offsets, std::size_t e, const double* randoms,
                                        double q) const {
    const std::size_t p = offsets[rank_];
    const double v = previousState[p + 1], s = aux[1], dt = dt_[e];
    const double L = (aux[0] - (((0.5 * v) * q) * q) * dt) + ((q * s) * randoms[0]);
    aux[0] = L;
    newState[p] = std::exp(L);
    stepVariance(newState, aux, p, v, s, dt, randoms[1]);
}

bool DiscretizedHestonProcess::simulateCanWorkInPlace() const { return true; }

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
