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

double DiscretizedProcess::valuesPerTimePoint() const { return 3.0; }

double DiscretizedProcess::sharedValues(const Numerics::Grid::Grid1D&) const { return 0.0; }

double DiscretizedProcess::comingStepVariance(std::size_t, const double* state) const {
    return stateDimension_ >= 2 ? state[1] : std::nan("");
}

void DiscretizedProcess::simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride,
                                       double* aux, std::size_t auxStride, const std::vector<std::size_t>& offsets,
                                       std::size_t timeIndex, const double* randoms, std::size_t randomStride,
                                       std::size_t count) const {
    for (std::size_t k = 0; k < count; ++k)
        simulate(newStates + k * stateStride, aux + k * auxStride, previousStates + k * stateStride, offsets,
                 timeIndex, randoms + k * randomStride);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
