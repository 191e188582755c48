#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Numerics/Grid/Grid1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace PdeTimeNodesTestUnit {

using Zureduzad::Numerics::FiniteDifference::PdeTimeNodes;
using Zureduzad::Numerics::Grid::Grid1D;

// A window [0.25, 0.5] is in force at a time node from its start to its end,
// each matched within kSameTime (a node holds its date's year fraction up to
// rounding); just before a node (before a dividend's jump there) a window
// that opens at the node is not yet in force and one that closes there is.
TEST(PdeTimeNodes, WindowsAreInForceAtANodeByOneRule) {
    const double eps = PdeTimeNodes::kSameTime;
    struct Case {
        const char* name;
        double t;
        bool justBefore, inForce;
    };
    for (const Case& c : {Case{"at its start", 0.25, false, true}, Case{"at its start, rounded", 0.25 - 0.5 * eps, false, true},
                          Case{"before its start", 0.25 - 3.0 * eps, false, false},
                          Case{"at its end", 0.5, false, true}, Case{"at its end, rounded", 0.5 + 0.5 * eps, false, true},
                          Case{"after its end", 0.5 + 3.0 * eps, false, false},
                          Case{"just before its start", 0.25, true, false},
                          Case{"just before its start, rounded", 0.25 + 0.5 * eps, true, false},
                          Case{"just before a node inside", 0.3, true, true}, Case{"just before its end", 0.5, true, true},
                          Case{"just before a node after its end", 0.5 + 3.0 * eps, true, false}})
        EXPECT_EQ(PdeTimeNodes::inForceAt(0.25, 0.5, c.t, c.justBefore), c.inForce) << c.name;
}

// Over the step that leaves a node towards later times a window is in force
// from its start, and up to its end only: a window ending at the node (a
// right on one date there, or the last instant of a window over time) is
// exercised at the node and not over the step after it.
TEST(PdeTimeNodes, AWindowIsInForceOverTheStepsBeforeItsEndOnly) {
    const double eps = PdeTimeNodes::kSameTime;
    struct Case {
        const char* name;
        double start, end, t;
        bool inForce;
    };
    for (const Case& c : {Case{"from its start", 0.25, 0.5, 0.25, true},
                          Case{"from its start, rounded", 0.25, 0.5, 0.25 - 0.5 * eps, true},
                          Case{"before its start", 0.25, 0.5, 0.25 - 3.0 * eps, false},
                          Case{"inside", 0.25, 0.5, 0.3, true},
                          Case{"a step before its end", 0.25, 0.5, 0.5 - 3.0 * eps, true},
                          Case{"from its end", 0.25, 0.5, 0.5, false},
                          Case{"from its end, rounded below", 0.25, 0.5, 0.5 - 0.5 * eps, false},
                          Case{"after its end", 0.25, 0.5, 0.6, false},
                          Case{"one date", 0.5, 0.5, 0.5, false},
                          Case{"ending on the valuation date", 0.0, 0.0, 0.0, false}})
        EXPECT_EQ(PdeTimeNodes::inForceOver(c.start, c.end, c.t), c.inForce) << c.name;
}

// A grid that starts after its first time or ends before its last (a
// generator that kept a target a second away in their place) gets them as
// its ends; a grid that holds them within rounding is left as it is.
TEST(PdeTimeNodes, AGridRunsFromItsFirstToItsLastTime) {
    const double second = 1.0 / (365.0 * 86400.0), eps = PdeTimeNodes::kSameTime;
    Grid1D grid(std::vector<double>{second, 0.5, 1.0 - second});
    PdeTimeNodes::addEndNodes(grid, 0.0, 1.0);
    EXPECT_EQ(grid.getGridPoints(), (std::vector<double>{0.0, second, 0.5, 1.0 - second, 1.0}));
    Grid1D rounded(std::vector<double>{0.5 * eps, 0.5, 1.0 - 0.5 * eps});
    const Grid1D before = rounded;
    PdeTimeNodes::addEndNodes(rounded, 0.0, 1.0);
    EXPECT_EQ(rounded.getGridPoints(), before.getGridPoints());
}

// A time is after another only beyond rounding: a date rounded just past
// the expiry is on the expiry's node (a window ending there is watched up
// to it, a date there is the solve's), one a second later is after it.
TEST(PdeTimeNodes, AfterIsBeyondRoundingOnly) {
    const double eps = PdeTimeNodes::kSameTime, second = 1.0 / (365.0 * 86400.0);
    EXPECT_FALSE(PdeTimeNodes::after(1.0 + 0.5 * eps, 1.0));
    EXPECT_FALSE(PdeTimeNodes::after(1.0, 1.0));
    EXPECT_FALSE(PdeTimeNodes::after(1.0 - second, 1.0));
    EXPECT_TRUE(PdeTimeNodes::after(1.0 + second, 1.0));
    EXPECT_TRUE(PdeTimeNodes::after(1.0 + 3.0 * eps, 1.0));
    EXPECT_FALSE(PdeTimeNodes::after(std::nan(""), 1.0));
}

// A date finds its node whether its year fraction rounds above or below it,
// from any start of the search; a time between nodes, beyond the grid or not
// a number finds none.
TEST(PdeTimeNodes, ADateFindsItsNodeWithinRoundingAndNoOther) {
    const Grid1D grid(std::vector<double>{0.0, 0.1, 0.25, 0.5, 1.0});
    const double eps = PdeTimeNodes::kSameTime, none = static_cast<double>(PdeTimeNodes::kNoNode);
    struct Case {
        const char* name;
        double t;
        std::size_t start;
        double node;
    };
    for (const Case& c : {Case{"on a node", 0.25, 0, 2}, Case{"rounded above", 0.25 + 0.5 * eps, 0, 2},
                          Case{"rounded below", 0.25 - 0.5 * eps, 0, 2}, Case{"from the node above", 0.25, 3, 2},
                          Case{"from the last node", 0.1, 4, 1}, Case{"the first node", 0.0, 0, 0},
                          Case{"the first node, rounded below", -0.5 * eps, 2, 0},
                          Case{"the last node, rounded above", 1.0 + 0.5 * eps, 0, 4},
                          Case{"the last node, rounded below", 1.0 - 0.5 * eps, 1, 4},
                          Case{"between nodes", 0.3, 0, none}, Case{"next to a node", 0.25 + 3.0 * eps, 0, none},
                          Case{"beyond the grid", 1.5, 0, none}, Case{"before the grid", -0.1, 0, none},
                          Case{"not a number", std::numeric_limits<double>::quiet_NaN(), 0, none},
                          Case{"a start beyond the grid", 0.5, 9, 3}})
        EXPECT_EQ(static_cast<double>(PdeTimeNodes::nodeOf(grid, c.t, c.start)), c.node) << c.name;
    EXPECT_EQ(PdeTimeNodes::nodeOf(Grid1D(), 0.0), PdeTimeNodes::kNoNode);
}

// A date without a node gets one, once, in its place; dates with a node
// (within rounding) and dates beyond the grid's span change nothing.
TEST(PdeTimeNodes, EveryDateWithinTheSpanGetsANode) {
    Grid1D grid(std::vector<double>{0.0, 0.25, 0.5, 1.0});
    const double eps = PdeTimeNodes::kSameTime;
    PdeTimeNodes::addMissingNodes(grid, {0.5 + 0.5 * eps, 0.3, 0.3 + 0.5 * eps, 1.5, -0.1, 0.25});
    EXPECT_EQ(grid.getGridPoints(), (std::vector<double>{0.0, 0.25, 0.3, 0.5, 1.0}));
    const Grid1D before = grid;
    PdeTimeNodes::addMissingNodes(grid, {0.0, 1.0});
    EXPECT_EQ(grid.getGridPoints(), before.getGridPoints());
}

}  // namespace PdeTimeNodesTestUnit
