// The boundary condition of one side of one time step of the backward solve.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Numerics/FiniteDifference/BoundaryConditionType.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

struct BoundaryCondition1D {
    BoundaryConditionType::Type type = BoundaryConditionType::None;
    // Dirichlet: the prescribed values (lower side: index + 1 of them, from
    // point 0; upper side: n - index of them, from the boundary point).
    // Neumann and SecondDerivative: one entry, the prescribed derivative.
    std::vector<double> values;
    // Index of the boundary point in the space grid.
    std::size_t gridIndex = 0;

    BoundaryCondition1D() = default;
    BoundaryCondition1D(BoundaryConditionType::Type type_, std::vector<double> values_, std::size_t gridIndex_)
        : type(type_), values(std::move(values_)), gridIndex(gridIndex_) {}
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
