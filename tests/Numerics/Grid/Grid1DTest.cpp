#include <cmath>
#include <limits>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Grid/Grid1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace Grid1DTestUnit {

using Zureduzad::Numerics::Grid::Grid1D;

namespace {

Grid1D grid0123() { return Grid1D(std::vector<double>{0, 1, 2, 3}); }

}  // namespace

TEST(Grid1D, GetLeftIndexTable) {
    const Grid1D g = grid0123();
    struct Case {
        double x;
        std::size_t start, expected;
    };
    const Case cases[] = {{1.5, 0, 1}, {1, 0, 1}, {0, 0, 0}, {3, 0, 3}, {7, 0, 3},
                          {-1, 0, 4},  {0.5, 2, 4}, {2.5, 2, 2}, {2, 2, 2}, {2.999, 1, 2}};
    for (const Case& c : cases) EXPECT_EQ(g.getLeftIndex(c.x, c.start), c.expected) << c.x << " from " << c.start;
    // A start beyond the last node places nothing.
    EXPECT_EQ(g.getLeftIndex(2.5, 9), 4u);
}

TEST(Grid1D, GetLeftIndexOfNotANumberStaysInsideTheGrid) {
    // Every comparison with NaN is false: the bisection keeps its lower end,
    // the start cell, on grids of every size and from every start.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t n = 1; n <= 5; ++n) {
        std::vector<double> nodes(n);
        for (std::size_t i = 0; i < n; ++i) nodes[i] = static_cast<double>(i);
        const Grid1D g(nodes);
        for (std::size_t start = 0; start < n; ++start)
            EXPECT_EQ(g.getLeftIndex(nan, start), start) << n << " nodes from " << start;
    }
}

TEST(Grid1D, OneNodeAndEmptyGrids) {
    const Grid1D one(std::vector<double>{5});
    EXPECT_EQ(one.getLeftIndex(5, 0), 0u);
    EXPECT_EQ(one.getLeftIndex(4, 0), 1u);
    EXPECT_EQ(one.front(), 5);
    EXPECT_EQ(one.back(), 5);
    EXPECT_TRUE(one.isInGridDomain(5));
    EXPECT_FALSE(one.isInGridDomain(5.0000001));

    const Grid1D empty(std::vector<double>{});
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_RAISES(empty.front(), "Exception  ERROR grid is empty ");
    EXPECT_RAISES(empty.back(), "Exception  ERROR grid is empty ");
    EXPECT_RAISES(empty.isInGridDomain(0), "Exception ERROR grid is empty");
}

TEST(Grid1D, DomainIsClosed) {
    const Grid1D g = grid0123();
    EXPECT_TRUE(g.isInGridDomain(0));
    EXPECT_TRUE(g.isInGridDomain(3));
    EXPECT_FALSE(g.isInGridDomain(std::nextafter(0.0, -1.0)));
    EXPECT_FALSE(g.isInGridDomain(std::nextafter(3.0, 4.0)));
}

TEST(Grid1D, UniformConstructor) {
    const Grid1D g(5, 0.0, 1.0);
    ASSERT_EQ(g.size(), 5u);
    // Nodes formed by repeated addition of the step.
    double node = 0.0;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g[i], node);
        node += 0.25;
    }
    const Grid1D ten(11, 0.0, 1.0);
    double sum = 0.0;
    for (std::size_t i = 1; i < 11; ++i) {
        sum += 0.1;
        EXPECT_EQ(ten[i], sum);
    }
    const Grid1D single(1, 2.0, 2.0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], 2.0);
}

TEST(Grid1D, ConstructorErrors) {
    EXPECT_RAISES(Grid1D(0, 5.0, 1.0), "Exception Error: number of grid nodes is 0.");
    EXPECT_RAISES(Grid1D(3, 1.0, 0.0), "Exception Error: grid must be monotone increasing");
    EXPECT_RAISES(Grid1D(1, 0.0, 1.0), "Exception Error: grid with one node must have left = right 0 1");
    EXPECT_RAISES(Grid1D(3, 2.0, 2.0), "Exception Error: grid with more than one node must have left < right 2 2");
    EXPECT_RAISES(Grid1D(std::vector<double>{1, 1, 2}),
                  "Exception Error: gridpoints are not monotonically increasing: 1 1 at position 1");
    EXPECT_RAISES(Grid1D::check({0, 2, 1.5}),
                  "Exception Error: gridpoints are not monotonically increasing: 2 1.5 at position 2");
    EXPECT_NO_THROW(Grid1D(std::vector<double>{}));
    EXPECT_NO_THROW(Grid1D(std::vector<double>{7}));
}

TEST(Grid1D, MapTo01) {
    const Grid1D g(std::vector<double>{0, 1, 3});
    std::vector<double> v{-1, 0, 0.5, 1, 2, 3, 4};
    g.mapTo01(v);
    const std::vector<double> expected{0, 0, 0.25, 0.5, 0.75, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], expected[i]) << i;

    // Uneven cells: node j maps to j / (n - 1), linear within each cell.
    const Grid1D uneven(std::vector<double>{-2, -1.9, 0, 0.001, 5, 50});
    std::vector<double> points;
    for (double x = -2.5; x <= 51; x += 0.137) points.push_back(x);
    std::vector<double> mapped = points;
    uneven.mapTo01(mapped);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double x = points[k];
        double ref;
        if (x <= -2)
            ref = 0;
        else if (x >= 50)
            ref = 1;
        else {
            std::size_t j = 0;
            while (!(uneven[j] <= x && x < uneven[j + 1])) ++j;
            ref = (j + (x - uneven[j]) / (uneven[j + 1] - uneven[j])) / 5.0;
        }
        EXPECT_NEAR(mapped[k], ref, 1e-13) << x;
    }
}

TEST(Grid1D, MapTo01Errors) {
    std::vector<double> v{1};
    EXPECT_RAISES(Grid1D(std::vector<double>{5}).mapTo01(v), "Exception Error: invalid grid.");
    std::vector<double> nan{0.5, std::nan("")};
    EXPECT_RAISES(grid0123().mapTo01(nan), "Exception Error: could not find nan in X intervals.");
}

TEST(Grid1D, ComputeCoarseGrid) {
    Grid1D coarse;
    Grid1D(std::vector<double>{1, 2}).computeCoarseGrid(coarse, {5, 6}, 0.1);
    EXPECT_EQ(coarse.getGridPoints(), (std::vector<double>{1, 2}));

    const Grid1D g(std::vector<double>{0, 1, 2, 3, 4});
    g.computeCoarseGrid(coarse, {1, 3, 5, 7, 9}, 1e-12);
    EXPECT_EQ(coarse.getGridPoints(), (std::vector<double>{0, 4}));
    g.computeCoarseGrid(coarse, {0, 1, 0, 1, 0}, 10.0);
    EXPECT_EQ(coarse.getGridPoints(), (std::vector<double>{0, 4}));
    // A kink at 2 is kept.
    g.computeCoarseGrid(coarse, {2, 1, 0, 1, 2}, 1e-9);
    EXPECT_EQ(coarse.getGridPoints(), (std::vector<double>{0, 2, 4}));
}

TEST(Grid1D, CoarseGridReproducesValuesWithinTolerance) {
    const Grid1D g(201, 0.0, 4.0);
    std::vector<double> values(g.size());
    for (std::size_t i = 0; i < g.size(); ++i) values[i] = std::sin(3 * g[i]) + 0.2 * g[i] * g[i];
    const double tol = 1e-2;
    Grid1D coarse;
    g.computeCoarseGrid(coarse, values, tol);
    EXPECT_LT(coarse.size(), g.size() / 2);
    EXPECT_EQ(coarse.front(), 0.0);
    EXPECT_EQ(coarse.back(), g.back());
    // Linear interpolation through the kept nodes, checked at every fine node.
    std::vector<double> kept;
    for (double c : coarse) {
        std::size_t i = 0;
        while (g[i] != c) ++i;
        kept.push_back(values[i]);
    }
    for (std::size_t i = 0; i < g.size(); ++i) {
        std::size_t j = 0;
        while (j + 2 < coarse.size() && coarse[j + 1] <= g[i]) ++j;
        const double t = (g[i] - coarse[j]) / (coarse[j + 1] - coarse[j]);
        EXPECT_NEAR((1 - t) * kept[j] + t * kept[j + 1], values[i], tol * 1.0000001) << g[i];
    }
}

TEST(Grid1D, CoarseGridNeedsOneValuePerNode) {
    Grid1D coarse(std::vector<double>{9});
    EXPECT_RAISES(grid0123().computeCoarseGrid(coarse, {1, 2}, 0.1),
                  "Exception Error: computeCoarseGrid needs one value per node: 2 values for 4 nodes");
    EXPECT_EQ(coarse.getGridPoints(), std::vector<double>{9});
}

TEST(Grid1D, TextForm) {
    std::ostringstream os;
    os << Grid1D(std::vector<double>{0.1, 2});
    EXPECT_EQ(os.str(), "0.10000000000000000555\n2\n");

    const std::vector<double> nodes{-1e-300, 0.1, 1.0 / 3.0, 2, 1e200};
    std::stringstream io;
    io << Grid1D(nodes);
    Grid1D back;
    io >> back;
    EXPECT_EQ(back.getGridPoints(), nodes);

    std::istringstream noFinalBreak("0.5\n1.5");
    noFinalBreak >> back;
    EXPECT_EQ(back.getGridPoints(), (std::vector<double>{0.5, 1.5}));

    std::istringstream stopsAtEmptyLine("1 trailing text\n2\n\n3\n");
    stopsAtEmptyLine >> back;
    EXPECT_EQ(back.getGridPoints(), (std::vector<double>{1, 2}));

    std::istringstream empty("");
    empty >> back;
    EXPECT_EQ(back.size(), 0u);
}

TEST(Grid1D, TextFormErrors) {
    std::ostringstream failedOut;
    failedOut.setstate(std::ios::failbit);
    EXPECT_RAISES(failedOut << grid0123(), "Exception  ERROR could not write Grid1D ");
    Grid1D g = grid0123();
    std::istringstream failedIn("1\n2\n");
    failedIn.setstate(std::ios::failbit);
    EXPECT_RAISES(failedIn >> g, "Exception ERROR could not read Grid1D");
    // Nodes read from text are checked like every other grid, and the grid is kept on failure.
    std::istringstream decreasing("2\n1\n");
    EXPECT_RAISES(decreasing >> g, "Exception Error: gridpoints are not monotonically increasing: 2 1 at position 1");
    std::istringstream garbage("1\nabc\n");
    EXPECT_RAISES(garbage >> g, "Exception ERROR could not read Grid1D: no number in line abc");
    EXPECT_EQ(g.getGridPoints(), grid0123().getGridPoints());
}

namespace {

struct Holder {
    Grid1D g;
    template <class Archive>
    void serialize(Archive& ar) {
        ar(cereal::make_nvp("g", g));
    }
};

}  // namespace

TEST(Grid1D, JsonAndBinaryForms) {
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        Holder h{Grid1D(std::vector<double>{0.5, 1, 4})};
        out(cereal::make_nvp("holder", h));
    }
    const std::string json = os.str();
    EXPECT_NE(json.find("\"cereal_class_version\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"grid_\": ["), std::string::npos) << json;
    Holder back;
    {
        std::istringstream is(json);
        cereal::JSONInputArchive in(is);
        in(cereal::make_nvp("holder", back));
    }
    EXPECT_EQ(back.g.getGridPoints(), (std::vector<double>{0.5, 1, 4}));

    std::stringstream bin;
    {
        cereal::BinaryOutputArchive out(bin);
        out(Grid1D(std::vector<double>{1, 2}));
    }
    // version (4 bytes), count (8 bytes), two doubles.
    EXPECT_EQ(bin.str().size(), 4u + 8u + 16u);
    Grid1D fromBinary;
    {
        cereal::BinaryInputArchive in(bin);
        in(fromBinary);
    }
    EXPECT_EQ(fromBinary.getGridPoints(), (std::vector<double>{1, 2}));
}

TEST(Grid1D, LoadingChecksTheOrder) {
    const std::string json =
        "{\"holder\": {\"g\": {\"cereal_class_version\": 0, \"grid_\": [0, 2, 1]}}}";
    Holder back;
    EXPECT_RAISES(
        {
            std::istringstream is(json);
            cereal::JSONInputArchive in(is);
            in(cereal::make_nvp("holder", back));
        },
        "Exception Error: gridpoints are not monotonically increasing: 2 1 at position 2");
}

TEST(Grid1D, NodesThatAreNotNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> nodes;
        const char* message;
    };
    const Case cases[] = {
        {{nan, 1}, "Exception Error: gridpoints are not monotonically increasing: nan 1 at position 1"},
        {{0, nan, 2}, "Exception Error: gridpoints are not monotonically increasing: 0 nan at position 1"},
        {{0, 1, nan}, "Exception Error: gridpoints are not monotonically increasing: 1 nan at position 2"},
        {{nan}, "Exception Error: gridpoint is not a number at position 0"},
    };
    for (const Case& c : cases) {
        EXPECT_RAISES(Grid1D{c.nodes}, c.message);
        EXPECT_RAISES(Grid1D::check(c.nodes), c.message);
        std::stringstream text;
        text.precision(20);
        for (double v : c.nodes) text << v << '\n';
        Grid1D read;
        EXPECT_RAISES(text >> read, c.message);
    }
    // The uniform constructor: ends that are not numbers, and infinite ends
    // whose steps are not numbers.
    EXPECT_RAISES(Grid1D(3, nan, 1), "Exception Error: grid must be monotone increasing");
    EXPECT_RAISES(Grid1D(3, 0, nan), "Exception Error: grid must be monotone increasing");
    EXPECT_RAISES(Grid1D(1, nan, nan), "Exception Error: grid must be monotone increasing");
    EXPECT_RAISES(Grid1D(3, -inf, inf), "Exception Error: gridpoints are not monotonically increasing: -inf -nan at position 1");
    // Infinite nodes in order are a grid.
    EXPECT_EQ(Grid1D(std::vector<double>{-inf, 0, inf}).size(), 3u);
}

TEST(Grid1D, BranchFreeSearchAgreesWithAScan) {
    // Every size up to 40 and every point at, between and beyond the nodes:
    // the search and getLeftIndex from 0 and from every start against a scan.
    for (std::size_t n = 1; n <= 40; ++n) {
        std::vector<double> nodes(n);
        for (std::size_t i = 0; i < n; ++i) nodes[i] = static_cast<double>(i * i) * 0.5;
        const Grid1D g(nodes);
        std::vector<double> points{-1.0, nodes.back() + 1.0};
        for (std::size_t i = 0; i < n; ++i) {
            points.push_back(nodes[i]);
            points.push_back(nodes[i] + 0.25);
        }
        for (double x : points) {
            for (std::size_t start = 0; start < n; ++start) {
                std::size_t expected;
                if (x < nodes[start])
                    expected = n;
                else if (x >= nodes[n - 1])
                    expected = n - 1;
                else
                    for (expected = start; !(x < nodes[expected + 1]);) ++expected;
                EXPECT_EQ(g.getLeftIndex(x, start), expected) << n << " nodes, x " << x << " from " << start;
            }
            if (n < 2) continue;
            std::size_t cell = 0;
            while (cell + 2 < n && nodes[cell + 1] <= x) ++cell;
            EXPECT_EQ(Grid1D::search(nodes.data(), x, 0, n - 1), cell) << n << " nodes, x " << x;
            std::size_t below = 0;
            while (below + 2 < n && nodes[below + 1] < x) ++below;
            EXPECT_EQ(Grid1D::searchBelow(nodes.data(), x, 0, n - 1), below) << n << " nodes, x " << x;
        }
    }
}

}  // namespace Grid1DTestUnit
}  // namespace
