#include "Numerics/FiniteDifference/CashflowModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

void CashflowModifier::modify(std::vector<double>& values, const Grid::Grid1D&, const Grid::Grid1D&,
                              const Grid::Grid1D&) const {
    for (double& v : values) v += amount_;
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
