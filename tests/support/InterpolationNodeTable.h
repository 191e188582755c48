// Tables of nodes and points on which an interpolation is checked against a
// reference formula: grids of any size with equal or random steps, and the
// points that matter for a cell search.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace TessrinTest {

// Nodes from 0 to about 30 with equal or random steps, and values of a
// discount curve (1 down to 0.4) each moved at random by up to 0.05.
struct NodeTable {
    std::vector<double> x, y;
};

inline NodeTable nodeTable(std::size_t n, bool randomSteps, std::mt19937& rng) {
    std::uniform_real_distribution<double> step(0.2, 1.8), wiggle(-0.05, 0.05);
    NodeTable t{{0.0}, {1.0}};
    for (std::size_t i = 1; i < n; ++i) {
        t.x.push_back(t.x.back() + (randomSteps ? step(rng) : 1.0) * 30.0 / static_cast<double>(n));
        t.y.push_back(std::exp(-0.03 * t.x.back()) + wiggle(rng));
    }
    return t;
}

// The first and last nodes, every node, the middle of every cell, a random
// point in every cell and the double just below the last node.
inline std::vector<double> tablePoints(const std::vector<double>& x, std::mt19937& rng) {
    std::vector<double> p(x);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        p.push_back(0.5 * (x[i] + x[i + 1]));
        p.push_back(x[i] + u(rng) * (x[i + 1] - x[i]));
    }
    p.push_back(std::nextafter(x.back(), x.front()));
    return p;
}

}  // namespace TessrinTest
