// The calibration of a pairwise local correlation during the simulation, and
// the helpers on compressed state rows that it shares with the
// local-correlation generators.
//
// A compressed state row holds the state of one path at one time: per
// constituent of the basket a group of v consecutive values, constituent i at
// positions i*v .. i*v + v - 1 in the order of the correlation matrix. The
// first value of a group is the constituent's spot, the second (v >= 2) its
// instantaneous variance, further values belong to its process (for example
// its total dividends). v is the same for every constituent.
#pragma once

#include <cstdint>

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

class UniversalPairLocalCorrelationCalibrationPricingFunction {
public:
    // The number of values per constituent, size / n, of a compressed state
    // row of that size for n constituents (n >= 1). A size that is no
    // multiple of n raises "Error: the compressed state has a size ...".
    static std::uint64_t computeNumberOfConstituentProcessValues(std::uint64_t size, std::uint64_t n);
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
