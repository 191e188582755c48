#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/Interpolation/InterpolationHagan1D.h"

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
    // The end cells to 1e-7: the reconstruction's integral skips a sliver of
    // 1e-10 at its two end boundaries.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool end = i == 0 || i + 1 == values.size();
        EXPECT_NEAR(values[i], before[i], (end ? 1e-7 : 1e-12) * before[i]) << i;
    }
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

// A cash dividend above (1 - q) S at the lowest boundaries: they map to
// ln 1e-5 and the following ones 1e-5 apart, all below the grid, where the
// reconstruction continues with its value at the first boundary.
TEST(DividendJumpModifier, DividendAboveTheSpotFloorsTheImages) {
    const Grids grids(Grid1D(8, std::log(1.0), std::log(3.0)));
    std::vector<double> values = grids.averagesOf(smoothOfSpot);
    const Zureduzad::Numerics::Interpolation::InterpolationHagan1D reconstruction(
        grids.staggered, values, Zureduzad::Numerics::Extrapolation::NONE);
    const double firstValue = reconstruction.compute(grids.staggered[0]);
    DividendJumpModifier(10.0, 0.5).modify(values, grids.x, grids.staggered, grids.spots);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], firstValue, 1e-12) << i;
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
