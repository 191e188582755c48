#include "Finance/Model/CorrelationModelConstant.h"

#include <cmath>

#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CorrelationModelConstant::CorrelationModelConstant(const Numerics::LinearAlgebra::Matrix& correlation)
    : correlation_(correlation) {
    checkCorrelationMatrix(correlation_);
}

void CorrelationModelConstant::checkCorrelationMatrix(const Numerics::LinearAlgebra::Matrix& correlation) {
    ZUR_REQUIRE(correlation.size1() == correlation.size2(), "Correlation matrix of " << correlation.size1() << " x "
                                                                                    << correlation.size2()
                                                                                    << " entries is not square");
    for (std::size_t i = 0; i < correlation.size1(); ++i)
        for (std::size_t j = 0; j < correlation.size2(); ++j) {
            const double c = correlation(i, j);
            ZUR_REQUIRE(std::isfinite(c) && c >= -1.0 && c <= 1.0,
                        "Correlation " << c << " at (" << i << ", " << j << ") is not a number in [-1, 1]");
        }
}

std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> CorrelationModelConstant::createProcessRandomNumberGenerator(
    std::uint64_t seed) const {
    return std::make_shared<PathGeneration::ConstantCorrelationGaussianGenerator>(correlation_, false, seed);
}

}  // namespace Finance
}  // namespace Zureduzad
