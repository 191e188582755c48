#include "Finance/PathGeneration/DiscretizedCIRProcess.h"

#include <algorithm>

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedCIRProcess::DiscretizedCIRProcess(double x0, double theta, double kappa, double sigma)
    : x0_(x0), theta_(theta), kappa_(kappa), sigma_(sigma) {}

DiscretizedCIRProcess::~DiscretizedCIRProcess() = default;

void DiscretizedCIRProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    DiscretizedProcess::setSimulationTimeGrid(grid);
    steps_.resize(dt_.size());
    for (std::size_t e = 0; e < dt_.size(); ++e) steps_[e] = QuadraticExponentialStep(kappa_, theta_, sigma_, dt_[e]);
}

void DiscretizedCIRProcess::getInitialState(double* state) const { state[0] = x0_; }

void DiscretizedCIRProcess::getAux(double*, const double*, std::size_t) const {}

void DiscretizedCIRProcess::simulate(double* newState, double*, const double* previousState,
                                     const std::vector<std::size_t>& offsets, std::size_t e,
                                     const double* randoms) const {
    const std::size_t p = offsets[rank_];
    const QuadraticExponentialStep& step = steps_[e];
    newState[p] = step.next(std::max(previousState[p], 0.0), randoms[0] * step.invSqrtDt);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
