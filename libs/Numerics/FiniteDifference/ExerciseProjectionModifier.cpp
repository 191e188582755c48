#include "Numerics/FiniteDifference/ExerciseProjectionModifier.h"

#include <algorithm>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

ExerciseProjectionModifier::ExerciseProjectionModifier(std::vector<double> floor, std::vector<double> cap,
                                                       bool singular)
    : floor_(std::move(floor)), cap_(std::move(cap)), singular_(singular) {}

void ExerciseProjectionModifier::modify(std::vector<double>& values, const Grid::Grid1D&, const Grid::Grid1D&,
                                        const Grid::Grid1D&) const {
    const std::size_t n = values.size();
    ZUR_REQUIRE((floor_.empty() || floor_.size() == n) && (cap_.empty() || cap_.size() == n),
                "Error: ExerciseProjectionModifier with " << floor_.size() << " floor and " << cap_.size()
                                                          << " cap values for a slice of " << n << " values");
    if (!cap_.empty())
        for (std::size_t j = 0; j < n; ++j) values[j] = std::min(values[j], cap_[j]);
    if (!floor_.empty())
        for (std::size_t j = 0; j < n; ++j) values[j] = std::max(values[j], floor_[j]);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
