#include "Finance/PathGeneration/DiscretizedProcess.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedProcess::DiscretizedProcess() = default;
DiscretizedProcess::~DiscretizedProcess() = default;

void DiscretizedProcess::setRank(std::uint64_t rank) { rank_ = rank; }

void DiscretizedProcess::setDescriptions(const std::vector<std::string>& names) { names_ = names; }

void DiscretizedProcess::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix&) const {
    ZUR_THROW("Not implemented for the discretized process.");
}

const std::vector<std::string>& DiscretizedProcess::descriptions() const { return names_; }

void DiscretizedProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    timeGrid_ = grid.getGridPoints();
    const std::size_t steps = timeGrid_.empty() ? 0 : timeGrid_.size() - 1;
    dt_.resize(steps);
    sqrtDt_.resize(steps);
    for (std::size_t i = 0; i < steps; ++i) {
        dt_[i] = timeGrid_[i + 1] - timeGrid_[i];
        sqrtDt_[i] = std::sqrt(dt_[i]);
    }
}

bool DiscretizedProcess::simulateCanWorkInPlace() const { return false; }

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
