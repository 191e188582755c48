#include "Finance/Model/CorrelationModelConstant.h"

#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"

namespace Zureduzad {
namespace Finance {

CorrelationModelConstant::CorrelationModelConstant(const Numerics::LinearAlgebra::Matrix& correlation)
    : correlation_(correlation) {}

std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> CorrelationModelConstant::createProcessRandomNumberGenerator(
    std::uint64_t seed) const {
    return std::make_shared<PathGeneration::ConstantCorrelationGaussianGenerator>(correlation_, false, seed);
}

}  // namespace Finance
}  // namespace Zureduzad
