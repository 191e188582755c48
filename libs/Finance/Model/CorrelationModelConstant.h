// One fixed correlation matrix for the whole simulation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Finance/Model/CorrelationModel.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelConstant : public CorrelationModel {
public:
    // Copies the matrix after checkCorrelationMatrix; whether it can be
    // factored is checked when a generator is made.
    explicit CorrelationModelConstant(const Numerics::LinearAlgebra::Matrix& correlation);

    // Raises unless the matrix is square and every entry is a finite number
    // in [-1, 1]: a stored correlation of -inf or 5 would otherwise reach the
    // factorisation or the paths. For every holder of correlations read from
    // a file or given by a caller.
    static void checkCorrelationMatrix(const Numerics::LinearAlgebra::Matrix& correlation);

    // A constant-correlation Gaussian generator without antithetic draws.
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override;
    bool simulateDividends() const override { return false; }
    // The matrix with its rows and columns in the new order.
    std::shared_ptr<const CorrelationModel> reordered(const std::vector<std::size_t>& positions) const override;

    const Numerics::LinearAlgebra::Matrix& correlation() const { return correlation_; }

private:
    Numerics::LinearAlgebra::Matrix correlation_;
};

}  // namespace Finance
}  // namespace Zureduzad
