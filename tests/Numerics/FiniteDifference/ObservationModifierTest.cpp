#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/ExerciseProjectionModifier.h"
#include "Numerics/FiniteDifference/ObservationModifier.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace ObservationModifierTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::Grid::GridGenerator1D;

namespace {

std::vector<double> observe(const ObservationModifier& m, const Grid1D& x, std::vector<double> v) {
    m.modify(v, x, *GridGenerator1D::createStaggeredGrid(x), Grid1D());
    return v;
}

}  // namespace

// The nodes beyond the level take the given values; the node on the level
// takes the mean over its cell, the share beyond it at the given value.
TEST(ObservationModifier, ReplacesTheCrossedSideAndSharesTheLevelsCell) {
    const Grid1D uneven(std::vector<double>{0.0, 1.0, 2.0, 4.0, 5.0});
    const std::vector<double> v{10, 20, 30, 40, 50};
    struct Case {
        const char* name;
        bool lower;
        std::size_t index;
        std::vector<double> values;
        bool split;
        std::vector<double> expected;
    };
    // Node 2's cell is [1.5, 3]: a third below the node, two thirds above.
    const std::vector<Case> cases = {
        {"lower, split", true, 2, {1, 2, 3}, true, {1, 2, 3.0 / 3.0 + 30.0 * 2.0 / 3.0, 40, 50}},
        {"upper, split", false, 2, {7, 8, 9}, true, {10, 20, 7.0 * 2.0 / 3.0 + 30.0 / 3.0, 8, 9}},
        {"lower, level off the node", true, 1, {1, 2}, false, {1, 2, 30, 40, 50}},
        {"upper from the first node", false, 0, {0, 0, 0, 0, 0}, false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> out = observe(ObservationModifier(c.lower, c.index, c.values, c.split), uneven, v);
        for (std::size_t j = 0; j < v.size(); ++j) EXPECT_DOUBLE_EQ(out[j], c.expected[j]) << c.name << " " << j;
    }
    EXPECT_RAISES(ObservationModifier(true, 2, {1, 2}, true),
                  "Exception Error: ObservationModifier with 2 values for the nodes 0 ... 2");
    EXPECT_RAISES(observe(ObservationModifier(false, 2, {1, 2}, true), uneven, v),
                  "Exception Error: ObservationModifier at node 2 with 2 values for a slice of 5 values");
}

// The issuer's cap first, then the holder's floor: where the floor lies above
// the cap the holder's right decides.
TEST(ObservationModifier, ExerciseProjectionTakesTheHoldersRightLast) {
    const ExerciseProjectionModifier both({5, 5, 5}, {8, 4, 8}, false);
    std::vector<double> v{3, 6, 9};
    both.modify(v, Grid1D(), Grid1D(), Grid1D());
    EXPECT_EQ(v, (std::vector<double>{5, 5, 8}));
    const ExerciseProjectionModifier floorOnly({5, 5, 5}, {}, true);
    v = {3, 6, 9};
    floorOnly.modify(v, Grid1D(), Grid1D(), Grid1D());
    EXPECT_EQ(v, (std::vector<double>{5, 6, 9}));
    EXPECT_RAISES(floorOnly.modify(v = {1, 2}, Grid1D(), Grid1D(), Grid1D()),
                  "Exception Error: ExerciseProjectionModifier with 3 floor and 0 cap values for a slice of 2 values");
    // Singular unless both parts of a combination are not.
    const auto projection = std::make_shared<ExerciseProjectionModifier>(std::vector<double>(), std::vector<double>(), false);
    EXPECT_FALSE(projection->singular());
    EXPECT_FALSE(CombiningModifier(projection, projection).singular());
    EXPECT_TRUE(CombiningModifier(projection, std::make_shared<CashflowModifier>(1.0)).singular());
}

// A right exercised at one time with its mean over the cell the crossing
// cuts: on nodes 0 ... 4 (cells from midpoint to midpoint) a value of 1
// against the exercise value x - c, both linear, so that the cell's mean of
// max(1, x - c) is exact: with c = 1.2 the crossing at 2.2 cuts node 2's cell
// (1 + 0.3^2 / 2 = 1.045), with c = 1.8 the one at 2.8 node 3's (0.3 + (1.7^2
// - 1) / 2 = 1.245, from the exercised side); every other node is the plain
// projection, and so is every node without cell means. The issuer's cap on
// the negated slice gives the negated values.
TEST(ObservationModifier, ExerciseProjectionTakesTheCellMeanWhereTheCrossingCutsACell) {
    const Grid1D x(std::vector<double>{0, 1, 2, 3, 4});
    struct Case {
        double c;
        std::vector<double> means, plain;
    };
    for (const Case& k : {Case{1.2, {1, 1, 1.045, 1.8, 2.8}, {1, 1, 1, 1.8, 2.8}},
                          Case{1.8, {1, 1, 1, 1.245, 2.2}, {1, 1, 1, 1.2, 2.2}}}) {
        std::vector<double> floor, cap;
        for (double xi : x.getGridPoints()) {
            floor.push_back(xi - k.c);
            cap.push_back(k.c - xi);
        }
        for (bool means : {true, false}) {
            const std::vector<double>& expected = means ? k.means : k.plain;
            std::vector<double> v(5, 1.0), w(5, -1.0);
            ExerciseProjectionModifier(floor, {}, false, means).modify(v, x, Grid1D(), Grid1D());
            ExerciseProjectionModifier({}, cap, false, means).modify(w, x, Grid1D(), Grid1D());
            for (std::size_t j = 0; j < 5; ++j) {
                EXPECT_NEAR(v[j], expected[j], 1e-14) << "c " << k.c << ", node " << j << (means ? "" : ", plain");
                EXPECT_NEAR(w[j], -expected[j], 1e-14) << "cap, c " << k.c << ", node " << j << (means ? "" : ", plain");
            }
        }
    }
}

// On a stretched grid a cell is not centred on its node: the node where the
// crossing cuts takes the cell's mean less the mean's offset of a linear
// function, so that its value changes continuously as the crossing passes
// the node (by 0.5 s (right - left) it jumped there, s the slope of value less
// bound) and a cell's end.
TEST(ObservationModifier, ExerciseProjectionCellMeanIsContinuousInTheCrossing) {
    const Grid1D x(std::vector<double>{0, 1, 3, 4});
    auto projected = [&x](double c) {
        std::vector<double> v(4, 1.0), floor;
        for (double xi : x.getGridPoints()) floor.push_back(xi - c);
        ExerciseProjectionModifier(floor, {}, false, true).modify(v, x, Grid1D(), Grid1D());
        return v;
    };
    // The crossing at node 1 (c = 0), at its cell's right end (c = 1), at
    // node 2 (c = 2) and at its cell's left end (c = 1): both sides agree.
    for (double at : {0.0, 1.0, 2.0}) {
        const std::vector<double> below = projected(at - 1e-9), above = projected(at + 1e-9);
        for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(below[j], above[j], 1e-8) << "crossing at " << at + 1 << ", node " << j;
    }
    // With the crossing on node 1 (c = 0: cells of half-widths 0.5 and 1):
    // the mean of max(1, x) over [0.5, 2] is (0.5 + (4 - 1) / 2) / 1.5 = 4 / 3,
    // and a linear function's mean lies 0.25 above its node value there; the
    // node takes their weighted difference, 4 / 3 - (0.5 * 0 + 1 * 0.25) / 1.5.
    EXPECT_NEAR(projected(0.0)[1], 4.0 / 3.0 - 0.25 / 1.5, 1e-12);
}

}  // namespace ObservationModifierTestUnit
