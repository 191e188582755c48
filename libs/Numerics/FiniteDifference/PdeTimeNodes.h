// Where the PDE engines find the time node of a date, and whether a window of
// dates is in force at a node: one rule for every condition at a date
// (dividend, barrier observation, exercise, coupon, call) on every PDE.
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class PdeTimeNodes {
public:
    // Two times (in years) closer than this are one time node: a grid takes
    // the times of its events as they are, so a date's node matches its year
    // fraction within rounding.
    static constexpr double kSameTime = 1e-10;
    // What nodeOf gives for a time on no node.
    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

    static bool sameTime(double a, double b);
    // Whether a lies after b by more than kSameTime: on no node of b and
    // later (a date after the expiry, a window opening after a node).
    static bool after(double a, double b);
    // The node of the grid within kSameTime of t, searched from node `start`
    // on (from node 0 when t lies below the start node); kNoNode when no
    // node is that close, or t is not a number.
    static std::size_t nodeOf(const Grid::Grid1D& grid, double t, std::size_t start = 0);
    // Whether a window from start to end (years) is in force at the time
    // node t, each end matched to t within kSameTime. Just before t (before
    // a change of the slice at t, a dividend's jump) a window that opens at
    // t is not yet in force and one that closes at t still is.
    static bool inForceAt(double start, double end, double t, bool justBefore = false);
    // Whether a window from start to end is in force over the step that
    // leaves the time node t towards later times: open at t and ending after
    // it. A right is in force up to its window's last instant and not after
    // it: a window that ends at t is exercised at that node alone (a change
    // of the slice there), not over the step after it.
    static bool inForceOver(double start, double end, double t);
    // Adds a node at every time of `times` within the grid's span that has
    // none: a grid's generator keeps one of two targets closer than a
    // fraction of its span (seconds apart over years), and the other date
    // would find no node.
    static void addMissingNodes(Grid::Grid1D& grid, std::vector<double> times);
    // Puts first before the grid's first node and last after its last node
    // where the grid starts later or ends earlier than they by more than
    // kSameTime: a generator that keeps one of two targets seconds apart may
    // keep, at an end, the target next to it (a date a second after the
    // valuation date took its node, and the price was read a second late).
    static void addEndNodes(Grid::Grid1D& grid, double first, double last);
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
