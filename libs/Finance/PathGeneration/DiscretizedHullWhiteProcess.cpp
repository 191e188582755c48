#include "Finance/PathGeneration/DiscretizedHullWhiteProcess.h"

#include "Finance/Model/HullWhiteParameters.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedHullWhiteProcess::DiscretizedHullWhiteProcess(const std::shared_ptr<const HullWhiteParameters>& params)
    : params_(params) {
    ZUR_REQUIRE(params_, "DiscretizedHullWhiteProcess: parameters must not be nullptr");
}

DiscretizedHullWhiteProcess::~DiscretizedHullWhiteProcess() = default;

void DiscretizedHullWhiteProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    DiscretizedProcess::setSimulationTimeGrid(grid);
    const std::size_t n = timeGrid_.size();
    alpha_.resize(n);
    for (std::size_t i = 0; i < n; ++i) alpha_[i] = params_->alpha(timeGrid_[i]);
    kappa_.resize(dt_.size());
    sigma_.resize(dt_.size());
    for (std::size_t i = 0; i < dt_.size(); ++i) {
        kappa_[i] = params_->meanRev(timeGrid_[i]);
        sigma_[i] = params_->sigma(timeGrid_[i]);
    }
}

void DiscretizedHullWhiteProcess::getInitialState(double* state) const {
    ZUR_REQUIRE(!alpha_.empty(), "DiscretizedHullWhiteProcess: the simulation time grid is not set");
    state[0] = alpha_[0];
}

void DiscretizedHullWhiteProcess::getAux(double* aux, const double* state, std::size_t timeIndex) const {
    aux[0] = state[0] - alpha_[timeIndex];
}

void DiscretizedHullWhiteProcess::simulate(double* newState, double* aux, const double*,
                                           const std::vector<std::size_t>& offsets, std::size_t e,
                                           const double* randoms) const {
    const double x = aux[0];
    const double next = x + (-kappa_[e] * x) * dt_[e] + sigma_[e] * randoms[0];
    aux[0] = next;
    newState[offsets[rank_]] = next + alpha_[e + 1];
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
