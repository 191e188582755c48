#include "Numerics/FiniteDifference/CombiningModifier.h"

#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

CombiningModifier::CombiningModifier(std::shared_ptr<const ExplicitSliceModifier> first,
                                     std::shared_ptr<const ExplicitSliceModifier> second)
    : first_(std::move(first)), second_(std::move(second)) {
    ZUR_REQUIRE(first_ && second_, "Error: CombiningModifier needs two modifiers");
}

void CombiningModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid,
                               const Grid::Grid1D& staggeredGrid, const Grid::Grid1D& spotGrid) const {
    first_->modify(values, xGrid, staggeredGrid, spotGrid);
    second_->modify(values, xGrid, staggeredGrid, spotGrid);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
