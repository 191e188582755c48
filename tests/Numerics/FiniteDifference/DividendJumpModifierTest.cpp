#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/Grid/GridGenerator1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace DividendJumpModifierTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::Grid::GridGenerator1D;

namespace {

// A log-spot grid with its staggered grid and the spots of the cell boundaries.
struct Grids {
    Grid1D x, staggered, spots;
    explicit Grids(const Grid1D& grid) : x(grid), staggered(*GridGenerator1D::createStaggeredGrid(grid)) {
        std::vector<double> s(staggered.getGridPoints());
        for (double& v : s) v = std::exp(v);
        spots = Grid1D(s);
    }
    // Cell averages of f(spot) over the log-spot cells.
    std::vector<double> averagesOf(double (*f)(double)) const {
        std::vector<double> values(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Simpson on the cell in log spot.
            const double lo = staggered[i], hi = staggered[i + 1], mid = 0.5 * (lo + hi);
            values[i] = (f(std::exp(lo)) + 4.0 * f(std::exp(mid)) + f(std::exp(hi))) / 6.0;
        }
        return values;
    }
};

double spotItself(double s) { return s; }
double smoothOfSpot(double s) { return std::sqrt(s) + 0.01 * s; }

const Grids kGrids(Grid1D(201, std::log(20.0), std::log(500.0)));

}  // namespace

TEST(DividendJumpModifier, NoDividendKeepsTheCellAverages) {
    std::vector<double> values = kGrids.averagesOf(smoothOfSpot);
    const std::vector<double> before = values;
    DividendJumpModifier(0.0, 0.0).modify(values, kGrids.x, kGrids.staggered, kGrids.spots);
    // Every node is its own image.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], before[i], 1e-12 * before[i]) << i;
}

// A proportional dividend q: the value of f just before the date is f((1 - q) S).
TEST(DividendJumpModifier, ProportionalJumpShiftsTheSlice) {
    const double q = 0.03;
    std::vector<double> values = kGrids.averagesOf(smoothOfSpot);
    DividendJumpModifier(0.0, q).modify(values, kGrids.x, kGrids.staggered, kGrids.spots);
    for (std::size_t i = 20; i + 20 < values.size(); ++i) {
        const double expected = smoothOfSpot((1.0 - q) * std::exp(kGrids.x[i]));
        EXPECT_NEAR(values[i], expected, 2e-4 * expected) << i;
    }
    // An absolute part below 1e-4 is ignored; 1e-4 itself takes the
    // absolute branch and describes nearly the same jump.
    std::vector<double> tiny = kGrids.averagesOf(smoothOfSpot), edge = tiny;
    DividendJumpModifier(5e-5, q).modify(tiny, kGrids.x, kGrids.staggered, kGrids.spots);
    DividendJumpModifier(1e-4, q).modify(edge, kGrids.x, kGrids.staggered, kGrids.spots);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(tiny[i], values[i]) << i;
        EXPECT_NEAR(edge[i], values[i], 1e-5 * values[i]) << i;
    }
}

// A cash dividend D on f(S) = S gives S - D (the cell averages of the
// linear function of the spot, taken over the images of the cells); a
// negative amount moves the spot up.
TEST(DividendJumpModifier, CashDividendOnTheSpot) {
    for (double D : {2.5, -1e-4, -3.0}) {
        std::vector<double> values = kGrids.averagesOf(spotItself);
        DividendJumpModifier(D, 0.0).modify(values, kGrids.x, kGrids.staggered, kGrids.spots);
        for (std::size_t i = 10; i + 10 < values.size(); ++i) {
            const double expected = std::exp(kGrids.x[i]) - D;
            EXPECT_NEAR(values[i], expected, 5e-4 * expected) << D << " " << i;
        }
    }
}

// A cash dividend above (1 - q) S at every node: the images are floored at
// ln 1e-5, below the grid, where the slice continues on the line in the spot
// through its first two nodes.
TEST(DividendJumpModifier, DividendAboveTheSpotFloorsTheImages) {
    const Grids grids(Grid1D(8, std::log(1.0), std::log(3.0)));
    std::vector<double> values = grids.averagesOf(smoothOfSpot);
    const double s0 = std::exp(grids.x[0]), s1 = std::exp(grids.x[1]);
    const double floored = values[0] + (values[1] - values[0]) * (1e-5 - s0) / (s1 - s0);
    DividendJumpModifier(10.0, 0.5).modify(values, grids.x, grids.staggered, grids.spots);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], floored, 1e-12) << i;
}

// Images below the grid read the line through the two end nodes, as the
// boundaries take the slice: a put's linear tail, K - S, jumps to K - S + D
// at every node, also where S - D lies below the grid's first node. Read as
// the end value, the nodes within D of the grid's end lost up to D.
TEST(DividendJumpModifier, ImagesBelowTheGridContinueTheLinearTail) {
    const Grids grids(Grid1D(41, std::log(20.0), std::log(200.0)));
    std::vector<double> values(grids.x.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 300.0 - std::exp(grids.x[i]);
    DividendJumpModifier(4.0, 0.0).modify(values, grids.x, grids.staggered, grids.spots);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], 304.0 - std::exp(grids.x[i]), 1e-6 * 300.0) << i;
}

// The solver's slices hold values at the nodes. On a stretched grid (nodes
// crowded around 100 as the pricer's grids are around the spot and strike)
// the midpoints of the staggered cells lie off the nodes, and reading the
// values as cell averages moved each by its slope times that offset: a put
// of strike 100 came out 1e-3 to 2.7e-3 low over 85 to 115 after a 3 %
// proportional jump, and likewise after a cash one. Read at the images of
// the nodes the jump is the put at the lower spot to 1e-6.
TEST(DividendJumpModifier, StretchedGridsKeepTheValuesAtTheNodes) {
    std::vector<double> nodes(301);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const double u = (static_cast<double>(i) - 150.0) / 150.0;
        nodes[i] = std::log(100.0) + 0.4 * std::sinh(4.0 * u) / std::sinh(4.0);
    }
    const Grids grids{Grid1D(nodes)};
    auto put = [](double S) {
        const double sd = 0.25, d1 = std::log(S / 100.0) / sd + 0.5 * sd, d2 = d1 - sd;
        return 100.0 * 0.5 * std::erfc(d2 / std::sqrt(2.0)) - S * 0.5 * std::erfc(d1 / std::sqrt(2.0));
    };
    for (const auto& jump : {std::make_pair(0.0, 0.03), std::make_pair(3.0, 0.0), std::make_pair(2.0, 0.01)}) {
        std::vector<double> values(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) values[i] = put(std::exp(nodes[i]));
        DividendJumpModifier(jump.first, jump.second).modify(values, grids.x, grids.staggered, grids.spots);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const double S = std::exp(nodes[i]);
            if (S < 85.0 || S > 115.0) continue;
            EXPECT_NEAR(values[i], put((1.0 - jump.second) * S - jump.first), 1e-6)
                << "cash " << jump.first << " proportional " << jump.second << " at " << S;
        }
    }
}

TEST(CashflowModifier, AddsTheAmountEverywhereAndCombinesInOrder) {
    std::vector<double> values{1.0, -2.0, 3.5, 0.0};
    const Grids grids(Grid1D(4, 0.0, 1.0));
    CashflowModifier(-2.0).modify(values, grids.x, grids.staggered, grids.spots);
    EXPECT_EQ(values, (std::vector<double>{-1.0, -4.0, 1.5, -2.0}));

    // Dividend first, then the cash flow: a constant slice stays constant.
    values.assign(4, 3.0);
    const CombiningModifier both(std::make_shared<DividendJumpModifier>(0.1, 0.0),
                                 std::make_shared<CashflowModifier>(1.0));
    both.modify(values, grids.x, grids.staggered, grids.spots);
    for (double v : values) EXPECT_NEAR(v, 4.0, 1e-8);
}

}  // namespace DividendJumpModifierTestUnit
