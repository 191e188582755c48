#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/Grid/CellLocator.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CellLocatorTestUnit {

using Zureduzad::Numerics::Grid::CellLocator;
using Zureduzad::Numerics::Grid::Grid1D;

// Every node, the doubles on either side of it, the middle of every cell and
// random points: those inside the grid, below its last node.
std::vector<double> probes(const std::vector<double>& x, std::mt19937& rng) {
    std::vector<double> p;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        for (double q : {x[i], std::nextafter(x[i], -INFINITY), std::nextafter(x[i], INFINITY)})
            if (x.front() <= q && q < x.back()) p.push_back(q);
        if (i + 1 < x.size()) {
            p.push_back(x[i] + 0.5 * (x[i + 1] - x[i]));
            p.push_back(x[i] + u(rng) * (x[i + 1] - x[i]));
        }
    }
    return p;
}

std::vector<double> power(std::size_t n, double exponent) {
    std::vector<double> x;
    for (std::size_t i = 0; i < n; ++i) x.push_back(30.0 * std::pow(static_cast<double>(i) / (n - 1), exponent));
    return x;
}

TEST(CellLocator, FindsTheCellOfTheFullSearch) {
    // Equal, random and ever finer steps; a cluster of nodes a thousand times
    // closer than the rest (longer spans than a count serves); a grid whose
    // range overflows; nodes of every sign and size.
    std::mt19937 rng(116);
    std::vector<std::vector<double>> grids{{0, 1}, {-3, 5, 7}, power(10, 1), power(1000, 1), power(100, 1.3),
                                           power(1000, 3), {-1e308, -1.0, 0.0, 1e-300, 1.0, 1e308}};
    std::vector<double> random{-5}, cluster;
    std::uniform_real_distribution<double> step(1e-3, 10.0);
    for (int i = 0; i < 300; ++i) random.push_back(random.back() + step(rng));
    for (int i = 0; i < 20; ++i) cluster.push_back(i);
    for (int i = 1; i < 60; ++i) cluster.push_back(19 + 1e-3 * i);
    for (int i = 0; i < 20; ++i) cluster.push_back(20 + i);
    grids.push_back(random);
    grids.push_back(cluster);
    for (const std::vector<double>& x : grids) {
        const CellLocator locator(x);
        for (double p : probes(x, rng))
            EXPECT_EQ(locator.cell(x.data(), p), Grid1D::search(x.data(), p, 0, x.size() - 1))
                << x.size() << " nodes from " << x.front() << " to " << x.back() << ", at " << p;
    }
}

TEST(CellLocator, EmptyAndOneNodeGridsHaveOnlyCellZero) {
    const std::vector<double> one{2.0};
    EXPECT_EQ(CellLocator().cell(one.data(), 2.0), 0u);
    EXPECT_EQ(CellLocator(one).cell(one.data(), 2.0), 0u);
    EXPECT_EQ(CellLocator(std::vector<double>{}).cell(one.data(), 2.0), 0u);
}

}  // namespace CellLocatorTestUnit
}  // namespace
