// Reordering of a vector by the ascending order of a parallel reference
// vector, which stays unchanged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Sorting {

// values[i] becomes the value whose reference element is the i-th smallest.
// Equal reference elements keep no particular order. The reference elements
// must be totally ordered by <.
template <class R, class T>
void sortByReference(const std::vector<R>& reference, std::vector<T>& values) {
    ZUR_ASSERT(values.size() == reference.size(),
               "Reference vector and input array must have the same length in the first dimension.");
    std::vector<std::pair<R, std::uint32_t> > order;
    order.reserve(reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) order.emplace_back(reference[i], std::uint32_t(i));
    std::sort(order.begin(), order.end(),
              [](const std::pair<R, std::uint32_t>& a, const std::pair<R, std::uint32_t>& b) {
                  return a.first < b.first;
              });
    const std::vector<T> copy(values);
    for (std::size_t i = 0; i < order.size(); ++i) values[i] = copy[order[i].second];
}

}  // namespace Sorting
}  // namespace Numerics
}  // namespace Zureduzad
