#include <gtest/gtest.h>

#include <vector>

#include "Utilities/LoopFinder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LoopFinderTestUnit {

using Zureduzad::Utilities::LoopFinder;

namespace {

struct Node {
    std::vector<const Node*> children;
};

const Node* loopBelow(const Node& start, std::vector<const Node*> above = {}) {
    return LoopFinder<Node>::find(
        start,
        [](const Node& n, const auto& visit) {
            for (const Node* c : n.children) visit(*c);
        },
        above);
}

}  // namespace

TEST(LoopFinder, FindsTheNodeMetAgainOnItsOwnWayDown) {
    Node a, b, c, d;
    // A diamond shares d without a loop.
    a.children = {&b, &c};
    b.children = {&d};
    c.children = {&d};
    EXPECT_EQ(loopBelow(a), nullptr);
    // A node holding itself, and a loop below the start.
    d.children = {&d};
    EXPECT_EQ(loopBelow(a), &d);
    d.children = {&b};
    EXPECT_EQ(loopBelow(a), &b);
    // A holder about to take the start in closes a loop when the start leads to it.
    d.children = {};
    EXPECT_EQ(loopBelow(b, {&a}), nullptr);
    d.children = {&a};
    EXPECT_EQ(loopBelow(b, {&a}), &a);
}

}  // namespace LoopFinderTestUnit
}  // namespace
