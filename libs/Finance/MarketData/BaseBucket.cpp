#include "Finance/MarketData/BaseBucket.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

void checkFinite(const std::vector<double>& nodes, const char* what) {
    for (std::size_t k = 0; k < nodes.size(); ++k)
        ZUR_ASSERT(std::isfinite(nodes[k]), what << " must be finite numbers, node " << k << " is " << nodes[k]);
}

}  // namespace

BaseBucket::BaseBucket(const std::vector<double>& xBuckets, const std::vector<double>& tBuckets, double shiftSize)
    : shiftSize_(shiftSize), xGrid_(xBuckets), tGrid_(tBuckets), nx_(xBuckets.size()), nt_(tBuckets.size()) {
    ZUR_ASSERT(!xBuckets.empty(), "Empty x-buckets not allowed!");
    ZUR_ASSERT(!tBuckets.empty(), "Empty t-buckets not allowed!");
    checkFinite(xBuckets, "x-buckets");
    checkFinite(tBuckets, "t-buckets");
}

BaseBucket::~BaseBucket() = default;

void BaseBucket::set(std::size_t i, std::size_t j) {
    checkIndices(i, j);
    i_ = i;
    j_ = j;
}

void BaseBucket::checkIndices(std::size_t i, std::size_t j) const {
    ZUR_REQUIRE(i < nx_, "Strike-index for bucket larger than strike grid.");
    ZUR_REQUIRE(j < nt_, "Expiry-index for bucket larger than strike grid.");
}

void BaseBucket::checkScale(double scale, const char* name) {
    ZUR_ASSERT(std::isfinite(scale) && scale >= 0.0, name << " must be a finite number >= 0, is " << scale);
}

}  // namespace Finance
}  // namespace Zureduzad
