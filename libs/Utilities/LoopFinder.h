// Finds a loop among objects that hold each other by pointer (a combination
// that holds itself, a barrier payoff that holds the schedule holding it):
// a depth-first walk that meets an object again on its own way down. Each
// object is walked once, so parts shared without a loop cost nothing extra.
#pragma once

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace Zureduzad {
namespace Utilities {

template <class Node>
class LoopFinder {
public:
    // The first object met again on its own way down from `start`, or null.
    // `children(node, visit)` calls visit(child) for every child of node;
    // `above` are objects taken to lie above `start` (a holder that is about
    // to take it in).
    template <class Children>
    static const Node* find(const Node& start, const Children& children, std::vector<const Node*> above = {}) {
        LoopFinder finder;
        finder.path_ = std::move(above);
        return finder.walk(start, children);
    }

private:
    template <class Children>
    const Node* walk(const Node& node, const Children& children) {
        if (walked_.count(&node) != 0) return nullptr;
        if (std::find(path_.begin(), path_.end(), &node) != path_.end()) return &node;
        path_.push_back(&node);
        const Node* found = nullptr;
        children(node, [&](const Node& child) {
            if (!found) found = walk(child, children);
        });
        if (found) return found;
        path_.pop_back();
        walked_.insert(&node);
        return nullptr;
    }

    std::vector<const Node*> path_;
    std::set<const Node*> walked_;
};

}  // namespace Utilities
}  // namespace Zureduzad
