// The memory check made before grids and paths are allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Utilities/MemoryLimit.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MemoryLimitTestUnit {

using Zureduzad::Utilities::MemoryLimit;

TEST(MemoryLimit, RefusesWhatNoMemoryHoldsAndNamesIt) {
    const double physical = MemoryLimit::physicalBytes();
    ASSERT_GT(physical, 1e8);  // a machine that runs these tests has more than 100 MB
    EXPECT_NO_THROW(MemoryLimit::require(1000.0, sizeof(double), "small"));
    // Half the memory passes; a byte more than all of it does not.
    EXPECT_NO_THROW(MemoryLimit::require(physical / 2.0, 1.0, "half"));
    EXPECT_RAISES_STARTING(MemoryLimit::require(physical + 1.0, 1.0, "one more"), "Exception one more needs ");
    // 10^9 by 10^9 grid points: the count is a product in double, never wrapped.
    const std::string what = TessrinTest::quietErrorOf([] {
        MemoryLimit::require(1e9 * 1e9, 8.0, "the grid of 1000000000 time points (nTimeStepsPerYear 1000000000)");
    });
    EXPECT_EQ(what.rfind("Exception the grid of 1000000000 time points (nTimeStepsPerYear 1000000000) needs ", 0), 0u)
        << what;
    EXPECT_NE(what.find(" GiB for 1e+18 values, more than the "), std::string::npos) << what;
    EXPECT_NE(what.find(" GiB of memory of this machine"), std::string::npos) << what;
    EXPECT_RAISES_STARTING(MemoryLimit::require(std::nan(""), 8.0, "nan"), "Exception nan needs ");
}

}  // namespace MemoryLimitTestUnit
}  // namespace
