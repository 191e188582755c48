#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/ObservationModifier.h"
#include "Numerics/FiniteDifference/ObservedDividendJumpModifier.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace ObservedDividendJumpModifierTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::Grid::GridGenerator1D;

// A rebate of 1 at or above the level on the ex-date of a cash dividend of
// 4, the slice 0 elsewhere: before the jump the value is 1 exactly where
// S - 4 reaches the level, so each node takes the share of its cell (in
// ln S) at or above ln(level + 4): 1 or 0 away from it, the share on the
// cell that holds it. A lower observation is the mirror image.
TEST(ObservedDividendJumpModifier, EachCellTakesItsShareBeyondTheLevelsPreimage) {
    std::vector<double> x;
    for (int i = 0; i <= 40; ++i) x.push_back(std::log(60.0) + 0.025 * i);
    const Grid1D grid(x);
    const auto staggered = GridGenerator1D::createStaggeredGrid(grid);
    const std::size_t n = x.size(), j = 20;  // the level's node
    const double level = std::exp(x[j]), cut = std::log(level + 4.0);
    const auto dividend = std::make_shared<DividendJumpModifier>(4.0, 0.0);
    for (const bool lower : {false, true}) {
        const std::size_t beyond = lower ? j + 1 : n - j;
        const auto observed = std::make_shared<ObservationModifier>(lower, j, std::vector<double>(beyond, 1.0), true);
        const ObservedDividendJumpModifier both({observed}, dividend);
        std::vector<double> v(n, 0.0);
        both.modify(v, grid, *staggered, Grid1D());
        for (std::size_t i = 0; i < n; ++i) {
            const double lo = (*staggered)[i], hi = (*staggered)[i + 1];
            const double above = std::min(1.0, std::max(0.0, (hi - cut) / (hi - lo)));
            EXPECT_NEAR(v[i], lower ? 1.0 - above : above, 1e-12) << lower << " " << i;
        }
    }
}

// Two observations of one date, the later one deciding where they overlap
// (a redemption of 100 from 100 on over a coupon of 3.5 from 75 on), and a
// slice linear in S below both: each side is read from its own values.
TEST(ObservedDividendJumpModifier, ReadsEachSideFromItsOwnValues) {
    std::vector<double> x;
    for (int i = 0; i <= 60; ++i) x.push_back(std::log(50.0) + 0.0125 * i * 2.0);
    const Grid1D grid(x);
    const auto staggered = GridGenerator1D::createStaggeredGrid(grid);
    const std::size_t n = x.size();
    auto nodeOf = [&](double s) {
        std::size_t k = 0;
        while (k + 1 < n && std::exp(x[k + 1]) <= s * (1.0 + 1e-12)) ++k;
        return k;
    };
    const std::size_t coupon = nodeOf(75.0), redemption = nodeOf(100.0);
    const auto dividend = std::make_shared<DividendJumpModifier>(2.0, 0.0);
    const ObservedDividendJumpModifier both(
        {std::make_shared<ObservationModifier>(false, coupon, std::vector<double>(n - coupon, 3.5), true),
         std::make_shared<ObservationModifier>(false, redemption, std::vector<double>(n - redemption, 100.0), true)},
        dividend);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0.5 * std::exp(x[i]);
    both.modify(v, grid, *staggered, Grid1D());
    const double lowCut = std::log(std::exp(x[coupon]) + 2.0), highCut = std::log(std::exp(x[redemption]) + 2.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = (*staggered)[i], hi = (*staggered)[i + 1];
        // Images below the grid take its end value.
        if (hi <= lowCut && std::exp(x[i]) - 2.0 > 50.0) {
            EXPECT_NEAR(v[i], 0.5 * (std::exp(x[i]) - 2.0), 1e-5) << i;
        }
        if (lo >= lowCut && hi <= highCut) {
            EXPECT_DOUBLE_EQ(v[i], 3.5) << i;
        }
        if (lo >= highCut) {
            EXPECT_DOUBLE_EQ(v[i], 100.0) << i;
        }
    }
    EXPECT_RAISES(ObservedDividendJumpModifier({}, nullptr),
                  "Exception Error: ObservedDividendJumpModifier needs a dividend's jump");
}

}  // namespace ObservedDividendJumpModifierTestUnit
