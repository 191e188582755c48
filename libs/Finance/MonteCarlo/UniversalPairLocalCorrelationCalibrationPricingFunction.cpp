#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

std::uint64_t UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
    std::uint64_t size, std::uint64_t n) {
    // n = 0 is no basket at all; refuse it instead of dividing by zero.
    ZUR_REQUIRE(n > 0 && size % n == 0,
                "Error: the compressed state has a size " << size << " which is no multiple of " << n);
    return size / n;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
