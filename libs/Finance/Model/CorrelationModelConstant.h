// One fixed correlation matrix for the whole simulation.
#pragma once

#include <cstdint>
#include <memory>

#include "Finance/Model/CorrelationModel.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelConstant : public CorrelationModel {
public:
    // Copies the matrix; it is checked when a generator is made.
    explicit CorrelationModelConstant(const Numerics::LinearAlgebra::Matrix& correlation);

    // A constant-correlation Gaussian generator without antithetic draws.
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override;
    bool simulateDividends() const override { return false; }

    const Numerics::LinearAlgebra::Matrix& correlation() const { return correlation_; }

private:
    Numerics::LinearAlgebra::Matrix correlation_;
};

}  // namespace Finance
}  // namespace Zureduzad
