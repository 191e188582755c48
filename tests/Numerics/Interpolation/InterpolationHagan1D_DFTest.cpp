#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationHagan1D_DFTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::InterpolationHagan1D_DF;
namespace Ex = Extrapolation;

namespace {

const Grid1D times012(std::vector<double>{0, 1, 2});
const std::vector<double> dfs012{1, std::exp(-0.01), std::exp(-0.03)};

}  // namespace

TEST(InterpolationHagan1D_DF, LinearForwardExample) {
    const InterpolationHagan1D_DF h(times012, dfs012, Ex::NONE);
    std::vector<double> fwd;
    InterpolationHagan1D_DF::transformDfToFwdRate(fwd, times012, dfs012);
    ASSERT_EQ(fwd.size(), 2u);
    EXPECT_NEAR(fwd[0], 0.01, 1e-15);
    EXPECT_NEAR(fwd[1], 0.02, 1e-15);
    // Forward curve 0.005 + 0.01 t; the discount factor is exp(-(0.005 t + 0.005 t^2)).
    EXPECT_EQ(h.compute(0), 1);
    for (double t = 0; t <= 2; t += 0.05) EXPECT_NEAR(h.compute(t), std::exp(-(0.005 * t + 0.005 * t * t)), 1e-11) << t;
    EXPECT_NEAR(h.compute(0.5), std::exp(-0.00375), 1e-11);
    EXPECT_NEAR(h.compute(1), std::exp(-0.01), 1e-11);
    EXPECT_NEAR(h.compute(2), std::exp(-0.03), 1e-11);
    EXPECT_NEAR(h.computeDerivative(1), -0.015 * std::exp(-0.01), 1e-11);
    EXPECT_EQ(h.interpolationType(), Interpolation::HAGAN_DF);
}

TEST(InterpolationHagan1D_DF, Extrapolations) {
    const InterpolationHagan1D_DF none(times012, dfs012, Ex::NONE);
    EXPECT_NEAR(none.compute(3), std::exp(-0.055), 1e-11);
    EXPECT_EQ(none.compute(-1), 1);
    EXPECT_RAISES(none.computeDerivative(3),
                  "Exception InterpolationHagan1D::compute(): x outside domain and Extrapolation::NONE!");
    const InterpolationHagan1D_DF flatZero(times012, dfs012, Ex::CONSTANT_DF);
    EXPECT_NEAR(flatZero.compute(3), std::exp(-0.045), 1e-11);
    EXPECT_NEAR(flatZero.computeDerivative(3), -0.015 * std::exp(-0.045), 1e-11);
    // Left of a grid that starts at 0 the forward at 0 is held.
    EXPECT_NEAR(flatZero.compute(-1), std::exp(0.005 * -1 * -1), 1e-12);
    EXPECT_TRUE(std::isfinite(flatZero.computeDerivative(-1)));
}

TEST(InterpolationHagan1D_DF, LateFirstNodeHoldsItsForwardBackToZero) {
    const Grid1D t(std::vector<double>{1, 2, 3});
    const std::vector<double> df{std::exp(-0.01), std::exp(-0.03), std::exp(-0.06)};
    for (Ex::ExtrapolationType type : {Ex::NONE, Ex::CONSTANT_DF}) {
        const InterpolationHagan1D_DF h(t, df, type);
        // Forwards 0.02, 0.03: node values 0.015 at 1, so the curve is 0.015 flat before 1.
        EXPECT_NEAR(h.compute(0.5), std::exp(-0.015 * 0.5), 1e-12);
        EXPECT_NEAR(h.compute(3) / h.compute(2), df[2] / df[1], 1e-11);
    }
}

TEST(InterpolationHagan1D_DF, ReproducesDiscountFactors) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> width(0.1, 3.0), rate(-0.005, 0.06);
    std::vector<double> t{0.0}, df{1.0};
    for (int i = 0; i < 25; ++i) {
        const double w = width(rng);
        t.push_back(t.back() + w);
        df.push_back(df.back() * std::exp(-rate(rng) * w));
    }
    const InterpolationHagan1D_DF h(Grid1D(t), df, Ex::NONE);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(std::log(h.compute(t[i])), std::log(df[i]), 1e-9) << i;
    // The derivative agrees with a central difference of the values.
    for (double x = 0.3; x < t.back(); x += 0.77) {
        const double e = 1e-6;
        EXPECT_NEAR(h.computeDerivative(x), (h.compute(x + e) - h.compute(x - e)) / (2 * e), 1e-8) << x;
    }
    // Set evaluation reaches the discount factor.
    std::vector<double> out;
    h.compute(out, std::vector<double>{t[3], t[7]});
    EXPECT_NEAR(out[1], df[7], 1e-9);
}

TEST(InterpolationHagan1D_DF, TwoDiscountFactorsGiveAFlatForward) {
    const InterpolationHagan1D_DF h(std::vector<double>{0, 2}, std::vector<double>{1, std::exp(-0.04)});
    for (double t : {0.0, 0.5, 1.0, 2.0}) EXPECT_NEAR(h.compute(t), std::exp(-0.02 * t), 1e-11) << t;
}

TEST(InterpolationHagan1D_DF, Errors) {
    EXPECT_RAISES(InterpolationHagan1D_DF(times012, dfs012, Ex::CONSTANT),
                  "Exception Only Extrapolation::NONE and Extrapolation::CONSTANT_DF allowed in InterpolationHagan1D_DF");
    EXPECT_RAISES(InterpolationHagan1D_DF(Grid1D(std::vector<double>{0}), {1}, Ex::NONE),
                  "Exception InterpolationHagan1D_DF::InterpolationHagan1D_DF() x.size() < 2 ");
    EXPECT_RAISES(InterpolationHagan1D_DF(times012, {1, 0.9, 0.8, 0.7}, Ex::NONE),
                  "Exception InterpolationHagan1D::InterpolationHagan1D() x.size() != y.size()+1 ");
    EXPECT_RAISES(InterpolationHagan1D_DF(times012, {1, 0.9}, Ex::NONE),
                  "Exception InterpolationHagan1D::InterpolationHagan1D() x.size() != y.size()+1 ");
    EXPECT_RAISES(InterpolationHagan1D_DF(times012, {1}, Ex::NONE),
                  "Exception Interpolation1D::transformDfToFwdRate: At least 2 discount factors must be given to "
                  "determine forward rates.");
    EXPECT_RAISES_STARTING(InterpolationHagan1D_DF(times012, {1, 0, 0.5}, Ex::NONE),
                           "Exception InterpolationHagan1D::InterpolationHagan1D() ERROR no type found for x ");
}

TEST(InterpolationHagan1D_DF, IntegralFromZeroAgreesBitForBitWithTheWalk) {
    // The sums kept from construction reproduce integrate(0, b) exactly, for
    // grids that start at 0, after 0, before 0 and far from 0 (where a shift
    // of 1e-10 no longer moves a boundary), inside and beyond the grid.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> step(0.05, 2.0), rate(-0.01, 0.06);
    for (double start : {0.0, 0.7, -1.5, 3e7}) {
        std::vector<double> t{start}, fwd{rate(rng)};
        for (int i = 0; i < 25; ++i) {
            t.push_back(t.back() + step(rng));
            fwd.push_back(rate(rng));
        }
        fwd.pop_back();
        const Interpolation::InterpolationHagan1D h(Grid1D(t), fwd, Ex::CONSTANT);
        std::uniform_real_distribution<double> point(std::min(start, 0.0) - 1.0, t.back() + 2.0);
        std::vector<double> bs{0.0, -1.0, t.front(), t.back(), t[7], t.back() + 1.0};
        for (int k = 0; k < 400; ++k) bs.push_back(point(rng));
        for (double b : bs) {
            int walked = 0, searched = 0;
            EXPECT_EQ(h.integrateFromZero(b, &searched), h.integrate(0.0, b, &walked)) << start << " " << b;
            EXPECT_EQ(searched, walked) << start << " " << b;
        }
    }
}

TEST(InterpolationHagan1D_DF, AHintFromAnEarlierCallIsHarmless) {
    const std::vector<double> t{0, 0.5, 1, 2, 5, 10};
    std::vector<double> df;
    for (double ti : t) df.push_back(std::exp(-0.03 * ti - 0.001 * ti * ti));
    const InterpolationHagan1D_DF curve(Grid1D(t), df, Ex::CONSTANT_DF);
    int hint = 0;
    for (double x : {9.0, 0.2, 4.0, 0.7, 12.0, -1.0, 3.0}) {
        EXPECT_EQ(curve.compute(x, &hint), curve.compute(x)) << x;
    }
}

}  // namespace InterpolationHagan1D_DFTestUnit
}  // namespace
