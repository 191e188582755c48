#include <cmath>

#include <string>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Grid/GridGenerator1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace GridGenerator1DTestUnit {

using namespace Zureduzad::Numerics::Grid;

namespace {

TargetGridPoint plain(double location) {
    TargetGridPoint p;
    p.location = location;
    return p;
}

TargetGridPoint refining(double location, double width, double base, double factor, double exponent) {
    TargetGridPoint p;
    p.location = location;
    p.width = width;
    p.base = base;
    p.factor = factor;
    p.exponent = exponent;
    return p;
}

void expectNodes(const Grid1D& g, const std::vector<double>& expected, double tol) {
    ASSERT_EQ(g.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(g[i], expected[i], tol) << i;
}

}  // namespace

TEST(GridGenerator1D, TargetDefaults) {
    const TargetGridPoint p;
    EXPECT_EQ(p.location, 1e10);
    EXPECT_EQ(p.width, 1.0);
    EXPECT_EQ(p.base, 1.0);
    EXPECT_EQ(p.factor, 1.0);
    EXPECT_EQ(p.exponent, 1.0);
}

TEST(GridGenerator1D, PlainTargetsGiveTheBaseSpacing) {
    struct Case {
        std::vector<double> locations;
        unsigned n;
        unsigned type;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0, 2, 5}, 11, 0, {0, 2, 5}},
        {{0, 3}, 4, GridGenerator1D::BOTH_SIDES, {0, 1, 2, 3}},
        {{0, 4}, 5, GridGenerator1D::BOTH_SIDES, {0, 1.5, 2.5, 4}},
        {{0, 2}, 3, GridGenerator1D::BOTH_SIDES, {0, 1, 2}},
        {{0, 1}, 2, GridGenerator1D::BOTH_SIDES, {0, 1}},
        {{10, 0}, 11, GridGenerator1D::BOTH_SIDES, {0, 1.125, 2.25, 3.375, 4.5, 5.5, 6.625, 7.75, 8.875, 10}},
    };
    for (const Case& c : cases) {
        std::vector<TargetGridPoint> targets;
        for (double l : c.locations) targets.push_back(plain(l));
        Grid1D g;
        GridGenerator1D::generate(g, targets, c.n, static_cast<GridGenerator1D::gridType>(c.type));
        expectNodes(g, c.expected, 1e-12);
    }
}

TEST(GridGenerator1D, RefinementAroundATarget) {
    const std::vector<double> both{0, 1.3125, 2.625, 3.625, 4.541667, 5, 5.458333, 6.375, 7.375, 8.6875, 10};
    const std::vector<double> left{0, 1.3125, 2.625, 3.625, 4.541667, 5, 5.325, 6.625, 7.625, 8.8125, 10};
    for (auto type : {GridGenerator1D::BOTH_SIDES, GridGenerator1D::LEFT_SIDE}) {
        std::vector<TargetGridPoint> targets{plain(10), refining(5, 1, 0.25, 1, 1), plain(0)};
        Grid1D g;
        GridGenerator1D::generate(g, targets, 11, type);
        expectNodes(g, type == GridGenerator1D::BOTH_SIDES ? both : left, 1e-6);
        // The caller's targets come back sorted.
        EXPECT_EQ(targets[0].location, 0);
        EXPECT_EQ(targets[1].location, 5);
        EXPECT_EQ(targets[2].location, 10);
    }
}

TEST(GridGenerator1D, EveryTargetIsANodeAndStepsFollowTheRule) {
    std::vector<TargetGridPoint> targets{plain(0), refining(1.7, 0.5, 0.1, 2, 1.5), refining(6.2, 1, 0.2, 1, 2),
                                         plain(10)};
    Grid1D g;
    GridGenerator1D::generate(g, targets, 51, GridGenerator1D::BOTH_SIDES);
    for (const TargetGridPoint& t : targets) {
        bool found = false;
        for (double node : g) found = found || node == t.location;
        EXPECT_TRUE(found) << t.location;
    }
    // Near a refining target the cells are smaller than the base step.
    const double dx = 10.0 / 50;
    const std::size_t k = g.getLeftIndex(1.7, 0);
    EXPECT_LT(g[k + 1] - g[k], 0.5 * dx);
    EXPECT_GT(g.size(), 51u);
}

TEST(GridGenerator1D, SortAndRemoveDoubleEntries) {
    std::vector<TargetGridPoint> targets{refining(1, 1, 0.7, 1, 1), refining(1, 1, 0.3, 1, 1), plain(0)};
    GridGenerator1D::sortAndRemoveDoubleEntries(targets, 0.0);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1].base, 0.3);
    EXPECT_EQ(targets[2].base, 0.7);
    GridGenerator1D::sortAndRemoveDoubleEntries(targets, 1e-9);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1].base, 0.7);

    // generate keeps the one with the larger base.
    std::vector<TargetGridPoint> dup{plain(0), refining(5, 1, 0.25, 1, 1), refining(5, 1, 0.9, 1, 1), plain(10)};
    Grid1D g;
    GridGenerator1D::generate(g, dup, 11, GridGenerator1D::BOTH_SIDES);
    ASSERT_EQ(dup.size(), 3u);
    EXPECT_EQ(dup[1].base, 0.9);
}

TEST(GridGenerator1D, GenerateErrors) {
    Grid1D g(std::vector<double>{42});
    std::vector<TargetGridPoint> one{plain(0)};
    EXPECT_RAISES(GridGenerator1D::generate(g, one, 10, GridGenerator1D::BOTH_SIDES),
                  "Assertion failed target points must include grid boundaries and therefore need to be greater then 1");
    // Inputs that would march for ever are refused.
    std::vector<TargetGridPoint> span{plain(0), plain(1)};
    EXPECT_RAISES(GridGenerator1D::generate(g, span, 0, GridGenerator1D::BOTH_SIDES),
                  "Exception Error: grid generation failed: number of grid points 0 < 2");
    EXPECT_RAISES(GridGenerator1D::generate(g, span, 1, GridGenerator1D::BOTH_SIDES),
                  "Exception Error: grid generation failed: number of grid points 1 < 2");
    std::vector<TargetGridPoint> same{plain(3), plain(3)};
    EXPECT_RAISES(GridGenerator1D::generate(g, same, 10, GridGenerator1D::BOTH_SIDES),
                  "Exception Error: grid generation failed: all target points lie at 3, the grid has no span");
    std::vector<TargetGridPoint> infinite{plain(0), plain(INFINITY)};
    EXPECT_RAISES(GridGenerator1D::generate(g, infinite, 10, GridGenerator1D::BOTH_SIDES),
                  "Exception Error: grid generation failed: target location inf is not finite");
    std::vector<TargetGridPoint> zeroStep{plain(0), refining(0.5, 1, 0, 1, 1), plain(1)};
    EXPECT_RAISES_STARTING(GridGenerator1D::generate(g, zeroStep, 10, GridGenerator1D::BOTH_SIDES),
                           "Exception Error: grid generation failed: no progress between ");
    for (int bad : {4, -1}) {
        EXPECT_RAISES(GridGenerator1D::generate(g, span, 10, static_cast<GridGenerator1D::gridType>(bad)),
                      "Exception Error: grid generation failed: unknown grid type " + std::to_string(bad));
    }
    EXPECT_EQ(g.getGridPoints(), std::vector<double>{42});
}

TEST(GridGenerator1D, SinhGrid) {
    Grid1D g;
    GridGenerator1D::generateSinhGrid(g, 5, 0, 1, 4, 1e-6);
    expectNodes(g, {0, 1, 2, 3, 4}, 1e-15);
    GridGenerator1D::generateSinhGrid(g, 21, 0, 1, 4, 1e-5);
    ASSERT_EQ(g.size(), 21u);
    // The ends are met up to the rounding of the logarithmic form of asinh.
    EXPECT_NEAR(g.front(), 0, 1e-7);
    EXPECT_NEAR(g.back(), 4, 1e-7);
    // Independent form: centre + w sinh of a linear blend of the asinh ends.
    const double w = 1e-5 * 4, c1 = std::asinh(-1 / w), c2 = std::asinh(3 / w);
    for (std::size_t i = 0; i < 21; ++i) {
        const double xi = i / 20.0;
        EXPECT_NEAR(g[i], 1 + w * std::sinh((1 - xi) * c1 + xi * c2), 1e-7) << i;
    }
    const std::size_t k = g.getLeftIndex(1.0, 0);
    EXPECT_LT(g[k + 1] - g[k], 0.01);
    EXPECT_RAISES(GridGenerator1D::generateSinhGrid(g, 1, 0, 1, 4, 0.1),
                  "Exception Error: grid generation failed: a sinh grid needs at least 2 nodes, not 1");
}

TEST(GridGenerator1D, DensityGrid) {
    const std::vector<TargetGridPoint> targets{refining(0, 1, 0.25, 1, 1), refining(3, 1, 0.01, 1, 1),
                                               refining(10, 1, 0.25, 1, 1)};
    Grid1D g;
    GridGenerator1D::computeGridODE(g, 40, targets, 1e-6, 100);
    ASSERT_EQ(g.size(), 41u);
    EXPECT_EQ(g.front(), 0);
    EXPECT_NEAR(g.back(), 10, 1e-6 * 10.0 / 40);
    // Each step is one constant over the square root of the density at its left node.
    auto density = [&](double x) {
        double sum = 0;
        for (const TargetGridPoint& t : targets) sum += 1 / ((x - t.location) * (x - t.location) + t.base);
        return sum;
    };
    const double c0 = (g[1] - g[0]) * std::sqrt(density(g[0]));
    for (std::size_t j = 1; j + 1 < g.size(); ++j) EXPECT_NEAR((g[j + 1] - g[j]) * std::sqrt(density(g[j])), c0, 1e-12);
    // Nodes gather at the sharp target at 3.
    const std::size_t k = g.getLeftIndex(3.0, 0);
    EXPECT_LT(g[k + 1] - g[k], 10.0 / 40);

    EXPECT_RAISES(GridGenerator1D::computeGridODE(g, 3, targets, 1e-6, 10),
                  "Exception Error: grid generation failed: number of grid points < 4");
    EXPECT_RAISES(GridGenerator1D::computeGridODE(g, 3, {plain(0)}, 1e-6, 10),
                  "Exception Error: grid generation failed: number of target points < 2");
}

TEST(GridGenerator1D, StaggeredGrid) {
    auto s = GridGenerator1D::createStaggeredGrid(Grid1D(std::vector<double>{0, 1, 3}));
    EXPECT_EQ(s->getGridPoints(), (std::vector<double>{0, 0.5, 2, 3}));
    EXPECT_RAISES(GridGenerator1D::createStaggeredGrid(Grid1D(std::vector<double>{1})),
                  "Exception Error: gridpoints are not monotonically increasing: 1 1 at position 1");
    EXPECT_RAISES(GridGenerator1D::createStaggeredGrid(Grid1D()),
                  "Exception Error: cannot build a staggered grid from an empty grid");
}

}  // namespace GridGenerator1DTestUnit
}  // namespace
