// The spline smile slice: interpolation between the quoted strikes, the
// variance wings beyond them, the vector forms and the persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/VolSliceTestSupport.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolSliceParametrizationSplineTestUnit {

using namespace Zureduzad::Finance;

namespace {

typedef std::shared_ptr<const VolSliceParametrization> SlicePtr;

std::string splineSample(const std::string& fields) {
    return TessrinTest::pointerSample("VolSliceParametrizationSpline", "VolSliceParametrization", fields);
}

const std::string kInitError = "Exception Error initializing VolSliceParametrizationSpline from given data: ";

// Three points on straight lines in volatility, so that the linear spline's
// end slopes are exact: d sigma / dx is (vols[1] - vols[0]) / 0.2 on the left
// and (vols[2] - vols[1]) / 0.2 on the right.
const std::vector<double> kStrikes{0.8, 1.0, 1.2};

struct WingCase {
    const char* name;
    std::vector<double> vols;
    double x;
    double expectedVar;  // derived by hand from the wing formulas
};

// Left: V_L = sigma_L^2, s_L = 2 sigma_L d sigma/dx. For s_L <= 0 the variance
// continues the straight line V_L + s_L (x - x_L); for s_L > 0 it is
// V_L / (1 + s_L (x_L - x) / V_L).
// Right: for s_R > 0 the variance is V_R + s_R x_R (1 - x_R / x); for s_R <= 0
// it is V_R / (1 + |s_R| x_R (x - x_R) / (V_R x)).
const WingCase kWingCases[] = {
    // sigma_L 0.3, slope -0.5: s_L = -0.3, V_L = 0.09; line at 0.5: 0.09 + 0.09.
    {"left line", {0.3, 0.2, 0.25}, 0.5, 0.18},
    // ... at x = 0 the line reaches V_L a_L = 0.09 + 0.3 * 0.8.
    {"left line at zero", {0.3, 0.2, 0.25}, 0.0, 0.33},
    // sigma_L 0.2, slope 0.25: s_L = 0.1, V_L = 0.04; at 0.4: 0.04 / (1 + 0.1 * 0.4 / 0.04).
    {"left hyperbola", {0.2, 0.25, 0.3}, 0.4, 0.02},
    // ... at x = 0: V_L / a_L = 0.04 / 3.
    {"left hyperbola at zero", {0.2, 0.25, 0.3}, 0.0, 0.04 / 3.0},
    // sigma_R 0.25, slope 0.25: s_R = 0.125, V_R = 0.0625; at 2.4: 0.0625 + 0.125 * 1.2 * 0.5.
    {"right rising", {0.3, 0.2, 0.25}, 2.4, 0.1375},
    // sigma_R 0.2, slope -0.25: s_R = -0.1, V_R = 0.04; at 2.4: 0.04 / (1 + 0.1 * 1.44 / 0.096).
    {"right falling", {0.3, 0.25, 0.2}, 2.4, 0.016},
    // Flat ends extrapolate the end volatility.
    {"flat left", {0.2, 0.2, 0.3}, 0.3, 0.04},
    {"flat right", {0.3, 0.2, 0.2}, 3.0, 0.04},
};

}  // namespace

TEST(VolSliceParametrizationSpline, WingsFollowTheClosedForms) {
    for (const WingCase& c : kWingCases) {
        SCOPED_TRACE(c.name);
        const VolSliceParametrizationSpline slice(kStrikes, c.vols, "LINEAR");
        EXPECT_NEAR(slice.calcVar(c.x), c.expectedVar, 1e-10);
        EXPECT_NEAR(slice.calcVol(c.x), std::sqrt(c.expectedVar), 1e-10);
    }
}

TEST(VolSliceParametrizationSpline, WingsTendToTheirBoundsAndStayPositive) {
    // Right, rising: V_R + s_R x_R = 0.0625 + 0.15; falling: V_R / a_R = 0.04 / (1 + 0.1 * 1.2 / 0.04).
    const VolSliceParametrizationSpline rising(kStrikes, {0.3, 0.2, 0.25}, "LINEAR");
    EXPECT_NEAR(rising.calcVar(1e9), 0.2125, 1e-9);
    const VolSliceParametrizationSpline falling(kStrikes, {0.3, 0.25, 0.2}, "LINEAR");
    EXPECT_NEAR(falling.calcVar(1e9), 0.01, 1e-9);
    for (const SlicePtr& s : {SlicePtr(std::make_shared<VolSliceParametrizationSpline>(rising)),
                              SlicePtr(std::make_shared<VolSliceParametrizationSpline>(falling))}) {
        for (double x = 1e-6; x < 1e6; x *= 1.7) {
            const double v = s->calcVar(x);
            EXPECT_TRUE(std::isfinite(v) && v > 0.0) << "x " << x << " var " << v;
        }
    }
}

TEST(VolSliceParametrizationSpline, WingsContinueValueAndSlopeOfTheVariance) {
    const std::vector<double> strikes{0.6, 0.8, 1.0, 1.2, 1.5};
    const std::vector<std::vector<double>> smiles{{0.32, 0.26, 0.22, 0.21, 0.23}, {0.18, 0.2, 0.22, 0.25, 0.3}};
    const double eps = 1e-7;
    const double h = 1e-4;
    for (const char* type : {"STANDARD", "LINEAR", "MONOTONE"}) {
        for (const auto& vols : smiles) {
            SCOPED_TRACE(type);
            const VolSliceParametrizationSpline s(strikes, vols, type);
            const double xL = strikes.front(), xR = strikes.back();
            // Value: the wing starts at the quoted end point.
            EXPECT_NEAR(s.calcVol(xL), vols.front(), 1e-12);
            EXPECT_NEAR(s.calcVol(xL - eps), vols.front(), 1e-6);
            EXPECT_NEAR(s.calcVol(xR + eps), vols.back(), 1e-6);
            // Slope: the wing's derivative just outside equals the inner
            // one-sided difference quotient of the variance.
            const double outerLeft = (s.calcVar(xL) - s.calcVar(xL - eps)) / eps;
            const double innerLeft = (s.calcVar(xL + h) - s.calcVar(xL)) / h;
            EXPECT_NEAR(outerLeft, innerLeft, 2e-3 * std::fabs(innerLeft) + 1e-5);
            const double outerRight = (s.calcVar(xR + eps) - s.calcVar(xR)) / eps;
            const double innerRight = (s.calcVar(xR) - s.calcVar(xR - h)) / h;
            EXPECT_NEAR(outerRight, innerRight, 2e-3 * std::fabs(innerRight) + 1e-5);
        }
    }
}

TEST(VolSliceParametrizationSpline, EndStrikesAndInteriorAreInterpolated) {
    const std::vector<double> vols{0.3, 0.2, 0.25};
    const VolSliceParametrizationSpline linear(kStrikes, vols, "LINEAR");
    EXPECT_DOUBLE_EQ(linear.calcVol(0.8), 0.3);
    EXPECT_DOUBLE_EQ(linear.calcVol(1.2), 0.25);
    EXPECT_NEAR(linear.calcVol(0.9), 0.25, 1e-15);
    EXPECT_NEAR(linear.calcVol(1.1), 0.225, 1e-15);
    // A natural spline through three points: on [0.8, 1.0] with zero second
    // derivative at both ends, M1 = 3 (slope2 - slope1) / (h1 + h2) = 3 (0.25 + 0.5) / 0.4 = 5.625, and at
    // the middle of [0.8, 1.0] the spline lies (x - x0)(x1 - x)(1 + 1/2) M1 / 6 below the chord.
    const VolSliceParametrizationSpline natural(kStrikes, vols, "STANDARD");
    EXPECT_NEAR(natural.calcVol(0.9), 0.25 - 0.01 * 1.5 * 5.625 / 6.0, 1e-12);
    // Every quoted point is reproduced by every type.
    for (const char* type : {"STANDARD", "LINEAR", "MONOTONE", ""}) {
        const VolSliceParametrizationSpline s(kStrikes, vols, type);
        for (std::size_t i = 0; i < kStrikes.size(); ++i) EXPECT_NEAR(s.calcVol(kStrikes[i]), vols[i], 1e-14) << type;
    }
}

TEST(VolSliceParametrizationSpline, EmptyTypeIsTheMonotoneSpline) {
    const std::vector<double> strikes{0.7, 0.9, 1.0, 1.3};
    const std::vector<double> vols{0.3, 0.22, 0.2, 0.26};
    const VolSliceParametrizationSpline empty(strikes, vols, "");
    const VolSliceParametrizationSpline monotone(strikes, vols, "MONOTONE");
    for (double x = 0.2; x < 3.0; x += 0.037) EXPECT_EQ(empty.calcVol(x), monotone.calcVol(x)) << x;
}

TEST(VolSliceParametrizationSpline, CalcVarIsTheSquaredVolatilityEverywhere) {
    const VolSliceParametrizationSpline s({0.7, 0.9, 1.0, 1.3}, {0.3, 0.22, 0.2, 0.26}, "STANDARD");
    for (double x = 0.05; x < 4.0; x += 0.05) {
        const double vol = s.calcVol(x);
        EXPECT_DOUBLE_EQ(s.calcVar(x), vol * vol) << x;
    }
}

TEST(VolSliceParametrizationSpline, VectorFormsTakeTheInputLength) {
    const VolSliceParametrizationSpline s(kStrikes, {0.3, 0.2, 0.25}, "LINEAR");
    const std::vector<double> xs{0.5, 0.9, 1.1, 2.0};
    for (std::size_t before : {0u, 2u, 9u}) {
        std::vector<double> vols(before, -1.0), vars(before, -1.0);
        s.calcVol(vols, xs);
        s.calcVar(vars, xs);
        ASSERT_EQ(vols.size(), xs.size());
        ASSERT_EQ(vars.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(vols[i], s.calcVol(xs[i]));
            EXPECT_EQ(vars[i], s.calcVar(xs[i]));
        }
    }
    std::vector<double> out(5, 1.0);
    s.calcVol(out, {});
    EXPECT_TRUE(out.empty());
}

TEST(VolSliceParametrizationSpline, InvalidDataIsRefusedInInit) {
    struct Case {
        const char* name;
        std::vector<double> strikes, vols;
        std::string type;
        std::string inner;  // start of the wrapped message
    };
    const Case cases[] = {
        {"lower-case type", kStrikes, {0.3, 0.2, 0.25}, "standard",
         "Exception Unknown spline type: standard, allowed values: STANDARD, LINEAR, MONOTONE"},
        {"two strikes, standard", {0.9, 1.1}, {0.2, 0.2}, "STANDARD", "Exception Error: number of x-values must be > 2"},
        {"two strikes, monotone", {0.9, 1.1}, {0.2, 0.2}, "MONOTONE", "Assertion failed number of x-values must be > 2"},
        {"repeated strike", {0.9, 0.9, 1.1}, {0.2, 0.2, 0.2}, "LINEAR",
         "Exception Error: gridpoints are not monotonically increasing"},
        {"short vols", kStrikes, {0.2, 0.2}, "LINEAR", "Assertion failed "},
        {"single strike", {1.0}, {0.2}, "LINEAR", "Exception Error: Extrapolation::NONE"},
        {"no strikes", {}, {}, "LINEAR", "Exception Error: no strikes given"},
        {"NaN volatility", kStrikes, {0.3, NAN, 0.25}, "LINEAR", "Exception Error: interpolation value 1"},
        {"zero end volatility", kStrikes, {0.0, 0.2, 0.25}, "LINEAR",
         "Exception Error: the volatilities at the first and the last strike must be positive"},
        // The wings divide by the end variance: one that is no normal number
        // would make them NaN.
        {"subnormal end volatility", kStrikes, {4.9e-324, 0.2, 0.25}, "LINEAR",
         "Exception Error: the volatilities at the first and the last strike must be positive"},
        {"end volatility whose square underflows", kStrikes, {0.2, 0.2, 1e-170}, "LINEAR",
         "Exception Error: the volatilities at the first and the last strike must be positive"},
        {"negative interior volatility", kStrikes, {0.2, -0.1, 0.25}, "LINEAR",
         "Exception Error: the volatility at strike 1 must not be negative, it is -0.1"},
        {"negative interior volatility, monotone", {0.8, 0.9, 1.0, 1.2}, {0.2, 0.1, -0.1, 0.25}, "MONOTONE",
         "Exception Error: the volatility at strike 1 must not be negative, it is -0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what =
            TessrinTest::quietErrorOf([&] { VolSliceParametrizationSpline(c.strikes, c.vols, c.type); });
        EXPECT_TRUE(TessrinTest::raisesStarting(what, kInitError + c.inner));
    }
    // Two strikes at least 1e-4 apart are enough for a linear slice.
    const VolSliceParametrizationSpline two({0.9, 1.1}, {0.2, 0.3}, "LINEAR");
    EXPECT_NEAR(two.calcVol(1.0), 0.25, 1e-15);
}

TEST(VolSliceParametrizationSpline, NegativeOrNaNVolatilitiesRaiseInsteadOfBeingReturned) {
    // A natural spline through a sharp drop undershoots: from a hand solution
    // of its tridiagonal system it is -0.0295583157894737... at 1.04.
    const VolSliceParametrizationSpline s({0.5, 0.9, 1.0, 1.1, 1.5}, {0.4, 0.4, 0.01, 0.01, 0.01}, "STANDARD");
    EXPECT_RAISES_STARTING(s.calcVol(1.04), "Exception Error: the volatility of the slice at 1.04 is -0.02955");
    EXPECT_RAISES_STARTING(s.calcVar(1.04), "Exception Error: the volatility of the slice at 1.04 is -0.02955");
    std::vector<double> out;
    EXPECT_RAISES_STARTING(s.calcVar(out, {1.0, 1.04}), "Exception Error: the volatility of the slice at 1.04");
    // Nodes and the parts of the spline above 0 are answered.
    EXPECT_NEAR(s.calcVol(1.0), 0.01, 1e-15);
    EXPECT_NEAR(s.calcVol(0.9), 0.4, 1e-15);
    // Beyond a negative last abscissa (normal volatilities read at strike -
    // forward) the rising right wing V_R h_R, h_R = a_R - (a_R - 1) x_R / x with
    // a_R = 1 - 0.0052 * 0.01 / 0.013^2, turns negative just after 0.
    const VolSliceParametrizationSpline normal({-0.03, -0.02, -0.01}, {0.01, 0.011, 0.013}, "LINEAR");
    EXPECT_GT(normal.calcVol(-1e-6), 0.0);
    EXPECT_RAISES_STARTING(normal.calcVol(1e-6), "Exception Error: the volatility of the slice at 1e-06 is ");
}

TEST(VolSliceParametrizationSpline, ZeroFirstStrikeKeepsAFiniteLeftWing) {
    // With x_L = 0 the left wing is the line (or hyperbola) through the end
    // variance with its slope: at x = -0.1, 0.04 - s_L * 0.1 with s_L = 2 * 0.2 * (-0.1) / 0.5.
    const VolSliceParametrizationSpline s({0.0, 0.5, 1.0}, {0.2, 0.1, 0.1}, "LINEAR");
    const double sL = 2.0 * 0.2 * (-0.1 / 0.5);
    EXPECT_NEAR(s.calcVar(-0.1), 0.04 + sL * (-0.1), 1e-12);
}

TEST(VolSliceParametrizationSpline, JsonLayoutMatchesTheSample) {
    const SlicePtr s = std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.9, 1.0, 1.1},
                                                                       std::vector<double>{0.25, 0.2, 0.22}, "LINEAR");
    const std::string expected =
        splineSample(R"("strikes_":[0.9,1.0,1.1],"vols_":[0.25,0.2,0.22],"splineType_":"LINEAR")");
    EXPECT_EQ(TessrinTest::compactJson(TessrinTest::jsonText(s)), TessrinTest::compactJson(expected));
    // The hand-written sample reads back into a slice that evaluates like the original.
    const auto back = TessrinTest::fromJsonText<SlicePtr>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassName(), "VolSliceParametrizationSpline");
    for (double x = 0.3; x < 2.0; x += 0.05) EXPECT_EQ(back->calcVol(x), s->calcVol(x)) << x;
}

TEST(VolSliceParametrizationSpline, RoundTripsEvaluateIdentically) {
    const SlicePtr s = std::make_shared<VolSliceParametrizationSpline>(
        std::vector<double>{0.6, 0.8, 1.0, 1.3}, std::vector<double>{0.31, 0.24, 0.2, 0.23}, "STANDARD");
    const SlicePtr json = TessrinTest::fromJsonText<SlicePtr>(TessrinTest::jsonText(s));
    const SlicePtr binary = TessrinTest::binaryRoundTrip(s);
    for (const SlicePtr& copy : {json, binary}) {
        ASSERT_TRUE(copy);
        for (double x = 0.1; x < 3.0; x += 0.01) EXPECT_EQ(copy->calcVol(x), s->calcVol(x)) << x;
    }
}

TEST(VolSliceParametrizationSpline, ReadingInvalidDataFailsWithTheInitMessage) {
    const std::string unknown =
        splineSample(R"("strikes_":[0.9,1.0,1.1],"vols_":[0.25,0.2,0.22],"splineType_":"CUBIC")");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<SlicePtr>(unknown), kInitError + "Exception Unknown spline type: CUBIC");
    // A file that leaves the quotes empty is refused instead of giving a slice without data.
    const std::string empty = splineSample(R"("strikes_":[],"vols_":[],"splineType_":"LINEAR")");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<SlicePtr>(empty), kInitError);
}

}  // namespace VolSliceParametrizationSplineTestUnit
}  // namespace
