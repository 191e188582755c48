#include <cmath>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationHagan1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationHagan1DTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::InterpolationHagan1D;
namespace Ex = Extrapolation;

TEST(InterpolationHagan1D, EqualAveragesGiveAConstant) {
    const InterpolationHagan1D h(Grid1D(std::vector<double>{0, 0.5, 2, 3}), {2, 2, 2}, Ex::NONE);
    for (double x = 0; x <= 3; x += 0.1) EXPECT_DOUBLE_EQ(h.compute(x), 2) << x;
    std::ostringstream os;
    h.print(os);
    EXPECT_EQ(os.str(), " ENO 0 x 0 0.5 P 2 0 0\n ENO 1 x 0.5 2 P 2 0 0\n ENO 2 x 2 3 P 2 0 0\n");
}

TEST(InterpolationHagan1D, StraightLineExample) {
    const Grid1D g(std::vector<double>{0, 1, 2});
    const InterpolationHagan1D h(g, {1, 2}, Ex::CONSTANT);
    EXPECT_DOUBLE_EQ(h.compute(0.5), 1);
    EXPECT_DOUBLE_EQ(h.compute(1.5), 2);
    EXPECT_DOUBLE_EQ(h.compute(-1), 0.5);
    EXPECT_DOUBLE_EQ(h.compute(3), 2.5);
    int hint = 0;
    EXPECT_NEAR(h.integrate(0.5, 1.5, &hint), 1.5, 1e-15);
    EXPECT_EQ(hint, 1);
    EXPECT_NEAR(h.integrate(2, 3, &hint), 2.5, 1e-15);
    hint = 0;
    EXPECT_NEAR(h.integrate(-1, 0, &hint), 0.5, 1e-15);
    hint = 0;
    EXPECT_NEAR(h.integrate(0, 2, &hint), 3 - 3e-10, 1e-15);
    EXPECT_EQ(h.integrate(1, 1, &hint), 0);
    EXPECT_EQ(h.integrate(1.5, 0.5, &hint), 0);
    EXPECT_EQ(h.interpolationType(), Interpolation::HAGAN);
}

TEST(InterpolationHagan1D, ShapeFourExample) {
    const InterpolationHagan1D h(Grid1D(std::vector<double>{0, 1, 2, 3}), {1, 3, 2}, Ex::NONE);
    // Boundaries 0, 1, 4/3, 2, 3 and the pieces 2t | 2 + 8u - 12u^2 | 10/3 - 15/8 u^2 | 2.5 - u.
    EXPECT_EQ(h.getGrid().size(), 5u);
    EXPECT_NEAR(h.getGrid()[2], 4.0 / 3.0, 1e-15);
    auto reference = [](double t) {
        if (t <= 1) return 2 * t;
        if (t <= 4.0 / 3.0) {
            const double u = t - 1;
            return 2 + 8 * u - 12 * u * u;
        }
        if (t <= 2) {
            const double u = t - 4.0 / 3.0;
            return 10.0 / 3.0 - 15.0 / 8.0 * u * u;
        }
        return 2.5 - (t - 2);
    };
    for (double t = 0; t <= 3; t += 0.01) EXPECT_NEAR(h.compute(t), reference(t), 1e-13) << t;
    // Each cell keeps its average.
    const double averages[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        int hint = 0;
        EXPECT_NEAR(h.integrate(i + 1e-9, i + 1 - 1e-9, &hint), averages[i] * (1 - 2e-9), 1e-8) << i;
    }
}

TEST(InterpolationHagan1D, ReproducesCellAveragesAndIsContinuous) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> width(0.05, 1.5), value(-0.02, 0.08);
    std::vector<double> x{0.0}, y;
    for (int i = 0; i < 30; ++i) {
        x.push_back(x.back() + width(rng));
        y.push_back(value(rng));
    }
    const InterpolationHagan1D h(Grid1D(x), y, Ex::NONE);
    for (std::size_t i = 0; i < y.size(); ++i) {
        int hint = 0;
        // Simpson's rule on a fine partition of the cell, independent of the piece integration.
        const int m = 2000;
        const double a = x[i], b = x[i + 1], step = (b - a) / m;
        double simpson = 0;
        for (int k = 0; k <= m; ++k) {
            const double w = (k == 0 || k == m) ? 1 : (k % 2 ? 4 : 2);
            simpson += w * h.compute(a + k * step);
        }
        simpson *= step / 3;
        EXPECT_NEAR(simpson / (b - a), y[i], 1e-7) << i;
        EXPECT_NEAR(h.integrate(a + 1e-12, b, &hint) / (b - a), y[i], 1e-9) << i;
    }
    // Inner break points are continuous; at the input nodes the jump stays small
    // unless a cut-off dropped a piece.
    const Grid1D& s = h.getGrid();
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        const double left = h.compute(s[k] - 1e-9), right = h.compute(s[k] + 1e-9);
        EXPECT_NEAR(left, right, 1e-6) << s[k];
    }
}

TEST(InterpolationHagan1D, HintedEvaluationSweeps) {
    const InterpolationHagan1D h(Grid1D(std::vector<double>{0, 1, 2, 3}), {1, 3, 2}, Ex::NONE);
    int hint = 0;
    for (double t = 0.01; t < 3; t += 0.05) {
        const int before = hint;
        EXPECT_DOUBLE_EQ(h.compute(t, &hint), h.compute(t)) << t;
        EXPECT_GE(hint, before);
    }
    hint = -7;
    EXPECT_DOUBLE_EQ(h.compute(0.5, &hint), 1.0);
    EXPECT_EQ(hint, 0);
    hint = 99;
    EXPECT_DOUBLE_EQ(h.compute(2.5, &hint), 2.0);
    EXPECT_EQ(hint, 3);
    // A hint further right than one piece beyond x is not used to evaluate
    // another piece: every point gives the value of a fresh search.
    for (double t = 0.01; t < 3; t += 0.05) {
        for (int start : {3, 99}) {
            hint = start;
            EXPECT_EQ(h.compute(t, &hint), h.compute(t)) << t << " from " << start;
            int fresh = 0;
            h.compute(t, &fresh);
            EXPECT_EQ(hint, fresh) << t << " from " << start;
        }
    }
    // integrate treats a hint past the last piece as the last piece.
    hint = 99;
    EXPECT_RAISES_STARTING(h.integrate(0.5, 2.5, &hint), "Exception PolynomialENOReconstruction::integrate() ERROR finding [0.5 , 2.5 ] 3 ");
}

TEST(InterpolationHagan1D, HintedEvaluationFromAnyHint) {
    // Fifty cells: every hint, before or after the piece of x, near or far,
    // gives the value and the piece of a fresh search.
    std::vector<double> nodes{0}, averages;
    for (int i = 0; i < 50; ++i) {
        nodes.push_back(nodes.back() + 0.1 + 0.05 * (i % 7));
        averages.push_back(0.02 + 0.01 * std::sin(0.9 * i));
    }
    const InterpolationHagan1D h(Grid1D(nodes), averages, Ex::CONSTANT);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> point(-0.5, nodes.back() + 0.5);
    std::uniform_int_distribution<int> anyHint(-3, 120);
    for (int trial = 0; trial < 2000; ++trial) {
        const double t = point(rng);
        int hint = anyHint(rng), fresh = 0;
        const int start = hint;
        EXPECT_EQ(h.compute(t, &hint), h.compute(t)) << t << " from " << start;
        h.compute(t, &fresh);
        EXPECT_EQ(hint, t <= nodes.front() || t >= nodes.back() ? start : fresh) << t << " from " << start;
    }
}

TEST(InterpolationHagan1D, DomainAndErrors) {
    const InterpolationHagan1D h(std::vector<double>{0, 1, 2}, std::vector<double>{1, 2});
    EXPECT_DOUBLE_EQ(h.compute(0), 0.5);
    EXPECT_DOUBLE_EQ(h.compute(2), 2.5);
    EXPECT_RAISES(h.compute(-1e-9), "Exception InterpolationHagan1D::compute(): x outside domain and Extrapolation::NONE!");
    EXPECT_RAISES(h.compute(2.1), "Exception InterpolationHagan1D::compute(): x outside domain and Extrapolation::NONE!");
    int hint = 0;
    EXPECT_NO_THROW(h.integrate(-5, 5, &hint));
    EXPECT_RAISES(h.computeDerivative(1), "Exception Unimplemented");

    const Grid1D g(std::vector<double>{0, 1, 2});
    EXPECT_RAISES(InterpolationHagan1D(g, {1, 2}, Ex::LINEAR),
                  "Exception Only Extrapolation::NONE or CONSTANT allowed in InterpolationHagan1D");
    EXPECT_RAISES(InterpolationHagan1D(Grid1D(std::vector<double>{0}), {}, Ex::NONE),
                  "Exception InterpolationHagan1D::InterpolationHagan1D() x.size() < 2 ");
    EXPECT_RAISES(InterpolationHagan1D(g, {1, 2, 3}, Ex::NONE),
                  "Exception InterpolationHagan1D::InterpolationHagan1D() x.size() != y.size()+1 ");
    EXPECT_RAISES_STARTING(InterpolationHagan1D(g, {1, std::nan("")}, Ex::NONE),
                           "Exception InterpolationHagan1D::InterpolationHagan1D() ERROR no type found for x 0 ");
}

TEST(InterpolationHagan1D, SingleCellIsItsAverage) {
    const InterpolationHagan1D h(Grid1D(std::vector<double>{1, 3}), {0.25}, Ex::CONSTANT);
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) EXPECT_DOUBLE_EQ(h.compute(x), 0.25);
}

TEST(InterpolationHagan1D, FailedRebuildKeepsTheFunction) {
    // 0.5 + t on [0, 2]; a rebuild that fails in its second cell must leave it whole.
    InterpolationHagan1D h(std::vector<double>{0, 1, 2}, std::vector<double>{1, 2});
    EXPECT_RAISES_STARTING(h.init(Grid1D(std::vector<double>{0, 1, 2, 3}), {5, 7, std::nan("")}),
                           "Exception InterpolationHagan1D::InterpolationHagan1D() ERROR no type found for x 1 ");
    EXPECT_DOUBLE_EQ(h.compute(0.5), 1.0);
    EXPECT_DOUBLE_EQ(h.compute(1.5), 2.0);
    EXPECT_DOUBLE_EQ(h.compute(2.0), 2.5);
    int hint = 0;
    EXPECT_NEAR(h.integrate(0.5, 1.5, &hint), 1.5, 1e-14);
    // A rebuild that succeeds replaces the pieces.
    h.init(Grid1D(std::vector<double>{0, 1, 2}), {3, 3});
    EXPECT_DOUBLE_EQ(h.compute(1.5), 3.0);
}

}  // namespace InterpolationHagan1DTestUnit
}  // namespace
