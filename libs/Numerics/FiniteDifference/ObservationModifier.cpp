#include "Numerics/FiniteDifference/ObservationModifier.h"

#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

ObservationModifier::ObservationModifier(bool lowerSide, std::size_t index, std::vector<double> values,
                                         bool splitAtNode)
    : lowerSide_(lowerSide), index_(index), values_(std::move(values)), splitAtNode_(splitAtNode) {
    ZUR_REQUIRE(!values_.empty(), "Error: ObservationModifier needs the values of the nodes beyond its level");
    if (lowerSide_)
        ZUR_REQUIRE(values_.size() == index_ + 1, "Error: ObservationModifier with " << values_.size()
                                                                                    << " values for the nodes 0 ... "
                                                                                    << index_);
}

void ObservationModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid,
                                 const Grid::Grid1D& staggeredGrid, const Grid::Grid1D&) const {
    const std::size_t n = values.size();
    const std::size_t beyond = lowerSide_ ? index_ + 1 : n - index_;
    ZUR_REQUIRE(index_ < n && values_.size() == beyond && xGrid.size() == n && staggeredGrid.size() == n + 1,
                "Error: ObservationModifier at node " << index_ << " with " << values_.size()
                                                      << " values for a slice of " << n << " values");
    const std::size_t first = lowerSide_ ? 0 : index_;
    const double before = values[index_];
    for (std::size_t q = 0; q < beyond; ++q) values[first + q] = values_[q];
    if (!splitAtNode_) return;
    // The share of the node's cell on the crossed side.
    const double lo = staggeredGrid[index_], hi = staggeredGrid[index_ + 1], x = xGrid[index_];
    if (!(hi > lo)) return;
    const double crossed = lowerSide_ ? (x - lo) / (hi - lo) : (hi - x) / (hi - lo);
    values[index_] = crossed * values[index_] + (1.0 - crossed) * before;
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
