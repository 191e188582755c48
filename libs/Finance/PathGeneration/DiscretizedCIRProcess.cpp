#include "Finance/PathGeneration/DiscretizedCIRProcess.h"

#include <cmath>

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedCIRProcess::DiscretizedCIRProcess(double x0, double theta, double kappa, double sigma)
    : x0_(x0), theta_(theta), kappa_(kappa), sigma_(sigma) {}

DiscretizedCIRProcess::~DiscretizedCIRProcess() = default;

void DiscretizedCIRProcess::getInitialState(double* state) const { state[0] = x0_; }

void DiscretizedCIRProcess::getAux(double*, const double*, std::size_t) const {}

void DiscretizedCIRProcess::simulate(double* newState, double*, const double* previousState,
                                     const std::vector<std::size_t>& offsets, std::size_t e,
                                     const double* randoms) const {
    const std::size_t p = offsets[rank_];
    const double x = previousState[p];
    const double y = ((theta_ - x) * kappa_) * dt_[e] + x + (std::sqrt(x) * sigma_) * randoms[0];
    newState[p] = std::fabs(y);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
