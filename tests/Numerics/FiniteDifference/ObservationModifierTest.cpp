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

}  // namespace ObservationModifierTestUnit
