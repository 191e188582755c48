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

std::shared_ptr<const CorrelationModel> CorrelationModelConstant::reordered(
    const std::vector<std::size_t>& positions) const {
    ZUR_REQUIRE(positions.size() == correlation_.size1(), "CorrelationModelConstant: " << positions.size()
                                                              << " positions for a " << correlation_.size1() << " x "
                                                              << correlation_.size1() << " matrix");
    return std::make_shared<CorrelationModelConstant>(permuted(correlation_, positions));
}

}  // namespace Finance
}  // namespace Zureduzad
