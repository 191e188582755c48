#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "support/ErrorText.h"

namespace {
namespace UniversalPairLocalCorrelationCalibrationPricingFunctionTestUnit {

using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;

std::uint64_t valuesPerConstituent(std::uint64_t size, std::uint64_t n) {
    return UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(size, n);
}

TEST(CompressedStateRows, ValuesPerConstituentOfRowsThatDivide) {
    struct Case {
        std::uint64_t size, n, expected;
    };
    const Case cases[] = {
        {12, 4, 3},  // spot, variance and dividends of four constituents
        {0, 1, 0},   {0, 7, 0},  // an empty row gives no values for any basket
        {5, 5, 1},   {5, 1, 5},  {8, 4, 2},
        {std::uint64_t(1) << 40, std::uint64_t(1) << 20, std::uint64_t(1) << 20},
    };
    for (const Case& c : cases) EXPECT_EQ(valuesPerConstituent(c.size, c.n), c.expected) << c.size << " " << c.n;
}

TEST(CompressedStateRows, RowsThatDoNotDivideAreRefused) {
    EXPECT_RAISES(valuesPerConstituent(12, 5),
                  "Exception Error: the compressed state has a size 12 which is no multiple of 5");
    EXPECT_RAISES(valuesPerConstituent(7, 2),
                  "Exception Error: the compressed state has a size 7 which is no multiple of 2");
    // No constituents at all: refused rather than a division by zero.
    EXPECT_RAISES(valuesPerConstituent(3, 0),
                  "Exception Error: the compressed state has a size 3 which is no multiple of 0");
}

}  // namespace UniversalPairLocalCorrelationCalibrationPricingFunctionTestUnit
}  // namespace
