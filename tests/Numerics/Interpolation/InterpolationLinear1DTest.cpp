#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/InterpolationNodeTable.h"
#include "Numerics/Interpolation/InterpolationHagan1D.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationLinear1DTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::Interpolation1D;
using Interpolation::InterpolationLinear1D;
using Interpolation::InterpolationLinearLog1D;
namespace Ex = Extrapolation;

namespace {

const Grid1D nodes012(std::vector<double>{0, 1, 2});
const std::vector<double> values012{0, 10, 40};

// Independent reference: the neighbouring nodes found by a linear scan and
// the two-point form of the line.
double referenceLinear(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    std::size_t j = 0;
    while (j + 2 < xs.size() && xs[j + 1] <= x) ++j;
    const double t = (x - xs[j]) / (xs[j + 1] - xs[j]);
    return ys[j] + t * (ys[j + 1] - ys[j]);
}

}  // namespace

TEST(InterpolationLinear1D, InteriorValuesAndSlopes) {
    const InterpolationLinear1D lin(nodes012, values012, Ex::NONE);
    EXPECT_EQ(lin.compute(0.5), 5);
    EXPECT_EQ(lin.compute(2), 40);
    EXPECT_EQ(lin.compute(0), 0);
    EXPECT_EQ(lin.computeDerivative(1), 30);
    EXPECT_EQ(lin.computeDerivative(0.5), 10);
    EXPECT_EQ(lin.computeDerivative(0), 10);
    // The last node takes the slope of the last interval.
    EXPECT_EQ(lin.computeDerivative(2), 30);
}

TEST(InterpolationLinear1D, ExtrapolationRules) {
    struct Case {
        Ex::ExtrapolationType type;
        double x, value, slope;
    };
    const Case cases[] = {{Ex::CONSTANT, -1, 0, 0}, {Ex::CONSTANT, 3, 40, 0}, {Ex::LINEAR, 3, 70, 30},
                          {Ex::LINEAR, -1, -10, 10}};
    for (const Case& c : cases) {
        const InterpolationLinear1D lin(nodes012, values012, c.type);
        EXPECT_DOUBLE_EQ(lin.compute(c.x), c.value) << c.type << " " << c.x;
        EXPECT_DOUBLE_EQ(lin.computeDerivative(c.x), c.slope) << c.type << " " << c.x;
    }
    const InterpolationLinear1D none(nodes012, values012, Ex::NONE);
    const std::string message =
        "Exception Error: Extrapolation::NONE: x value 3 for interpolation must lie within the domain defined by the "
        "interpolation points0 2";
    EXPECT_RAISES(none.compute(3), message);
    EXPECT_RAISES(none.computeDerivative(3), message);
    EXPECT_RAISES_STARTING(none.compute(-1), "Exception Error: Extrapolation::NONE: x value -1 for");
    EXPECT_RAISES(InterpolationLinear1D(nodes012, values012, Ex::LINEARLOG),
                  "Exception Only Extrapolation::NONE, CONSTANT, LINEAR allowed in InterpolationLinear1D");
    EXPECT_RAISES(InterpolationLinear1D(nodes012, values012, Ex::CONSTANT_DF),
                  "Exception Only Extrapolation::NONE, CONSTANT, LINEAR allowed in InterpolationLinear1D");
}

TEST(InterpolationLinear1D, OneNodeGrid) {
    const Grid1D one(std::vector<double>{2});
    for (Ex::ExtrapolationType type : {Ex::CONSTANT, Ex::LINEAR}) {
        const InterpolationLinear1D lin(one, {7}, type);
        EXPECT_EQ(lin.compute(2), 7);
        EXPECT_EQ(lin.compute(-5), 7);
        EXPECT_EQ(lin.compute(9), 7);
        EXPECT_EQ(lin.computeDerivative(9), 0);
    }
    const InterpolationLinear1D none(one, {7}, Ex::NONE);
    EXPECT_EQ(none.compute(2), 7);
    EXPECT_RAISES_STARTING(none.compute(3), "Exception Error: Extrapolation::NONE: x value 3 ");
    const InterpolationLinear1D empty(Grid1D(std::vector<double>{}), {}, Ex::CONSTANT);
    EXPECT_RAISES(empty.compute(1), "Exception ERROR grid is empty");
}

TEST(InterpolationLinear1D, AgreesWithIndependentReference) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> step(0.01, 2.0), value(-5.0, 5.0);
    std::vector<double> xs{-1.0}, ys{value(rng)};
    for (int i = 0; i < 40; ++i) {
        xs.push_back(xs.back() + step(rng));
        ys.push_back(value(rng));
    }
    const InterpolationLinear1D lin(xs, ys);
    for (double x = xs.front(); x <= xs.back(); x += 0.0173) {
        EXPECT_NEAR(lin.compute(x), referenceLinear(xs, ys, x), 1e-12) << x;
    }
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(lin.compute(xs[i]), ys[i], 1e-14);
}

TEST(InterpolationLinear1D, ValuesWithinRoundingOfTheTwoPointForm) {
    // Equal and random steps, 2 to 1000 nodes: every point of the table within
    // 1e-14 relative of the line through the neighbouring nodes (in long
    // double), and past the first node the value bit for bit the one of the
    // hinted form, which divides by the width where it is evaluated (at the
    // first node that form returns the node's value as it stands).
    std::mt19937 rng(116);
    for (std::size_t n : {2, 3, 4, 5, 7, 10, 16, 33, 100, 257, 1000}) {
        for (bool randomSteps : {false, true}) {
            const TessrinTest::NodeTable t = TessrinTest::nodeTable(n, randomSteps, rng);
            const Grid1D grid(t.x);
            const InterpolationLinear1D lin(grid, t.y, Ex::NONE);
            for (double p : TessrinTest::tablePoints(t.x, rng)) {
                std::size_t j = 0;
                while (j + 2 < n && t.x[j + 1] <= p) ++j;
                const long double x0 = t.x[j], w = (p - x0) / (t.x[j + 1] - x0);
                const long double y0 = t.y[j], expected = y0 + w * (t.y[j + 1] - y0);
                const double value = lin.compute(p);
                EXPECT_LE(std::fabs((value - expected) / expected), 1e-14L) << n << " nodes at " << p;
                std::size_t hint = 0;
                if (p > t.x.front()) {
                    EXPECT_EQ(value, InterpolationLinear1D::compute(grid, t.y, p, hint)) << n << " nodes at " << p;
                }
            }
        }
    }
}

TEST(InterpolationLinear1D, WeightsReproduceTheValues) {
    struct Case {
        double x;
        Ex::ExtrapolationType type;
        std::size_t i1;
        double w1;
        std::size_t i2;
        double w2;
    };
    const Case cases[] = {{3, Ex::LINEAR, 2, 2, 1, -1}, {2, Ex::NONE, 2, 1, 2, 0},   {-1, Ex::CONSTANT, 0, 1, 0, 0},
                          {0, Ex::NONE, 0, 1, 0, 0},     {0.25, Ex::NONE, 0, 0.75, 1, 0.25},
                          {-1, Ex::LINEAR, 0, 2, 1, -1}, {5, Ex::CONSTANT, 2, 1, 2, 0}};
    for (const Case& c : cases) {
        std::size_t i1 = 99, i2 = 99;
        double w1 = 0, w2 = 0;
        InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, c.x, nodes012, c.type);
        EXPECT_EQ(i1, c.i1) << c.x;
        EXPECT_EQ(i2, c.i2) << c.x;
        EXPECT_DOUBLE_EQ(w1, c.w1) << c.x;
        EXPECT_DOUBLE_EQ(w2, c.w2) << c.x;
        const InterpolationLinear1D lin(nodes012, values012, c.type);
        EXPECT_DOUBLE_EQ(w1 * values012[i1] + w2 * values012[i2], lin.compute(c.x)) << c.x;
    }
    std::size_t i1, i2;
    double w1, w2;
    for (Ex::ExtrapolationType type : {Ex::NONE, Ex::LINEAR, Ex::CONSTANT}) {
        InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, 42, Grid1D(std::vector<double>{1}), type);
        EXPECT_EQ(i1, 0u);
        EXPECT_EQ(w1, 1);
        EXPECT_EQ(i2, 0u);
        EXPECT_EQ(w2, 0);
    }
}

TEST(InterpolationLinear1D, WeightErrors) {
    std::size_t i1, i2;
    double w1, w2;
    EXPECT_RAISES(InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, -0.1, nodes012, Ex::NONE),
                  "Exception Error: Extrapolation::NONE: x value -0.10000000000000000555 for interpolation must lie "
                  "within the domain defined by the interpolation points 0 2");
    EXPECT_RAISES(InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, 3, nodes012, Ex::NONE),
                  "Exception Error: Extrapolation::NONE: x value 3 for interpolation must lie within the domain "
                  "defined by the interpolation points0 2");
    EXPECT_RAISES(InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, 3, nodes012, Ex::LINEARLOG),
                  "Exception Error: unsupported Extrapolation type");
    EXPECT_RAISES(InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, 3, Grid1D(), Ex::CONSTANT),
                  "Exception Error: interpolation on empty grid!");
}

TEST(InterpolationLinear1D, WeightsOfNotANumberAreRefused) {
    // NaN is neither left, right nor inside: it fails as in every evaluation.
    std::size_t i1 = 99, i2 = 99;
    double w1, w2;
    for (Ex::ExtrapolationType e : {Ex::NONE, Ex::CONSTANT, Ex::LINEAR}) {
        EXPECT_RAISES(InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2,
                                                                  std::numeric_limits<double>::quiet_NaN(), nodes012, e),
                      "Exception Error: interpolation at a point that is not a number");
    }
    EXPECT_EQ(i1, 99u);
    EXPECT_EQ(i2, 99u);
}

TEST(InterpolationLinear1D, StaticComputeWithHint) {
    const Grid1D g(std::vector<double>{0, 1, 2, 3});
    const std::vector<double> v{0, 1, 4, 9};
    std::size_t hint = 0;
    const double xs[] = {0.5, 1.5, 2.5};
    const double expected[] = {0.5, 2.5, 6.5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(InterpolationLinear1D::compute(g, v, xs[k], hint), expected[k]);
        EXPECT_EQ(hint, static_cast<std::size_t>(k));
    }
    EXPECT_EQ(InterpolationLinear1D::compute(g, v, 5, hint), 9);
    EXPECT_EQ(hint, 2u);
    EXPECT_EQ(InterpolationLinear1D::compute(g, v, -5, hint), 0);
    EXPECT_EQ(hint, 2u);
    // A hint beyond the cell of x still finds it.
    hint = 3;
    EXPECT_EQ(InterpolationLinear1D::compute(g, v, 0.5, hint), 0.5);
    EXPECT_EQ(hint, 0u);
}

TEST(InterpolationLinearLog1D, ValuesAndExtrapolations) {
    const Grid1D g(std::vector<double>{1, 2});
    const InterpolationLinearLog1D none(g, {0.9, 0.8}, Ex::NONE);
    EXPECT_NEAR(none.compute(1.5), std::exp((std::log(0.9) + std::log(0.8)) / 2), 1e-15);
    EXPECT_NEAR(none.compute(1.5), std::sqrt(0.9 * 0.8), 1e-15);
    EXPECT_EQ(none.interpolationType(), Zureduzad::Numerics::Interpolation::LINEARLOG);
    EXPECT_EQ(none.getClassName(), "InterpolationLinear1D");
    EXPECT_RAISES_STARTING(none.compute(3), "Exception Error: Extrapolation::NONE: x value 3 ");

    const InterpolationLinearLog1D cdf(g, {0.9, 0.8}, Ex::CONSTANT_DF);
    EXPECT_NEAR(cdf.compute(4), 0.64, 1e-14);
    EXPECT_NEAR(cdf.compute(0.5), std::exp(std::log(0.9) * 0.5), 1e-15);
    EXPECT_NEAR(cdf.computeDerivative(4), std::log(0.8) / 2 * 0.64, 1e-14);

    const InterpolationLinearLog1D ll(g, {0.9, 0.8}, Ex::LINEARLOG);
    EXPECT_NEAR(ll.compute(3), 0.8 * (0.8 / 0.9), 1e-15);
    EXPECT_EQ(ll.extrapolationType(), Ex::LINEAR);
    EXPECT_NEAR(ll.computeDerivative(1.5), std::log(0.8 / 0.9) * ll.compute(1.5), 1e-15);

    for (Ex::ExtrapolationType bad : {Ex::CONSTANT, Ex::LINEAR}) {
        EXPECT_RAISES(InterpolationLinearLog1D(g, {0.9, 0.8}, bad),
                      "Exception Only Extrapolation::NONE, Extrapolation::LINEARLOG or Extrapolation::CONSTANT_DF "
                      "allowed in InterpolationLinearLog1D");
    }
    // The count is checked before the extrapolation.
    EXPECT_RAISES(InterpolationLinearLog1D(g, {0.9}, Ex::CONSTANT),
                  "Assertion failed  Error xValues.size() 2 does not match yValues.size() 1");
}

TEST(InterpolationLinearLog1D, AgreesWithGeometricInterpolation) {
    // Discount factors from piecewise-flat forwards: between nodes the value
    // is the weighted geometric mean of its neighbours.
    const std::vector<double> t{0.0, 0.25, 1.0, 2.0, 5.0, 10.0};
    const std::vector<double> fwd{0.01, 0.015, 0.02, 0.025, 0.03};
    std::vector<double> df{1.0};
    for (std::size_t i = 0; i < fwd.size(); ++i) df.push_back(df.back() * std::exp(-fwd[i] * (t[i + 1] - t[i])));
    const InterpolationLinearLog1D ll(Grid1D(t), df, Ex::LINEARLOG);
    for (double x = 0; x <= 10; x += 0.031) {
        std::size_t j = 0;
        while (j + 2 < t.size() && t[j + 1] <= x) ++j;
        const double w = (x - t[j]) / (t[j + 1] - t[j]);
        EXPECT_NEAR(ll.compute(x), std::pow(df[j], 1 - w) * std::pow(df[j + 1], w), 1e-14) << x;
        EXPECT_NEAR(ll.computeDerivative(x), -fwd[j] * ll.compute(x), 1e-14) << x;
    }
    // Beyond the end the last forward continues.
    EXPECT_NEAR(ll.compute(12), df.back() * std::exp(-0.03 * 2), 1e-14);
    // CONSTANT_DF on a grid starting at 0 holds the first forward to the left.
    const InterpolationLinearLog1D cdf(Grid1D(t), df, Ex::CONSTANT_DF);
    EXPECT_NEAR(cdf.compute(-1), std::exp(0.01 * -1 * -1), 1e-14);
    EXPECT_TRUE(std::isfinite(cdf.computeDerivative(-1)));
}

TEST(InterpolationLinearLog1D, ZeroValueGivesZeroWithoutError) {
    const InterpolationLinearLog1D ll(Grid1D(std::vector<double>{0, 1, 2}), {1, 0, 1}, Ex::NONE);
    EXPECT_EQ(ll.compute(0.5), 0);
    EXPECT_EQ(ll.compute(1.5), 0);
    EXPECT_EQ(ll.compute(2 - 0.5), 0);
}

namespace {

std::string toJson(const std::shared_ptr<Interpolation1D>& p) {
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("interp", p));
    }
    return os.str();
}

std::shared_ptr<Interpolation1D> fromJson(const std::string& json) {
    std::istringstream is(json);
    cereal::JSONInputArchive in(is);
    std::shared_ptr<Interpolation1D> p;
    in(cereal::make_nvp("interp", p));
    return p;
}

}  // namespace

TEST(InterpolationLinear1D, JsonForm) {
    const std::shared_ptr<Interpolation1D> p =
        std::make_shared<InterpolationLinear1D>(nodes012, values012, Ex::LINEAR);
    const std::string json = toJson(p);
    const char* inOrder[] = {"\"polymorphic_name\": \"Interpolation::InterpolationLinear1D\"",
                             "\"Interpolation1D\"",
                             "\"Clonable\"",
                             "\"x\": [",
                             "\"extrapolation\": \"LINEAR\"",
                             "\"yValues_\": ["};
    std::size_t at = 0;
    for (const char* key : inOrder) {
        const std::size_t found = json.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << "\n" << json;
        at = found;
    }
    const std::shared_ptr<Interpolation1D> back = fromJson(json);
    ASSERT_TRUE(std::dynamic_pointer_cast<InterpolationLinear1D>(back));
    EXPECT_EQ(back->extrapolationType(), Ex::LINEAR);
    EXPECT_EQ(back->compute(3), 70);
    EXPECT_EQ(back->compute(0.5), 5);
}

TEST(InterpolationLinear1D, BinaryRoundTripAndClone) {
    const std::shared_ptr<Interpolation1D> p =
        std::make_shared<InterpolationLinear1D>(nodes012, values012, Ex::CONSTANT);
    std::stringstream bin;
    {
        cereal::BinaryOutputArchive out(bin);
        out(p);
    }
    std::shared_ptr<Interpolation1D> back;
    {
        cereal::BinaryInputArchive in(bin);
        in(back);
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->compute(-4), 0);
    EXPECT_EQ(back->compute(1.5), 25);
    auto copy = Zureduzad::Utilities::Clonable::clone(p);
    ASSERT_TRUE(std::dynamic_pointer_cast<InterpolationLinear1D>(copy));
}

TEST(InterpolationLinear1D, LoadingChecksTheRecord) {
    const std::string good = toJson(std::make_shared<InterpolationLinear1D>(nodes012, values012, Ex::NONE));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // A value count that differs from the node count is refused on reading.
    const std::size_t y = good.find("\"yValues_\"");
    std::string shortValues = good.substr(0, y) + "\"yValues_\": [0, 10]\n}}}}";
    EXPECT_RAISES(fromJson(shortValues), "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
    EXPECT_RAISES(fromJson(replaced("\"NONE\"", "\"SIDEWAYS\"")),
                  "Exception Error: could not parse ExtrapolationType SIDEWAYS; accepted values (in any letter case): NONE, CONSTANT, LINEAR, LINEARLOG, CONSTANT_DF");
    const std::size_t x = good.find("\"x\": [");
    const std::size_t xEnd = good.find(']', x);
    std::string decreasing = good.substr(0, x) + "\"x\": [0, 2, 1" + good.substr(xEnd);
    EXPECT_RAISES(fromJson(decreasing),
                  "Exception Error: gridpoints are not monotonically increasing: 2 1 at position 2");
    // A stored LINEARLOG is read, and fails only outside the grid.
    auto loglin = fromJson(replaced("\"NONE\"", "\"LINEARLOG\""));
    EXPECT_EQ(loglin->compute(1), 10);
    EXPECT_RAISES(loglin->compute(3), "Exception Error: unsupported Extrapolation type");
    EXPECT_RAISES(loglin->computeDerivative(3), "Exception Error: unsupported Extrapolation type");
}

TEST(InterpolationLinear1D, LoadingRefusesValuesThatAreNotFinite) {
    // The binary record ends with the last value: overwrite it.
    const std::shared_ptr<Interpolation1D> p = std::make_shared<InterpolationLinear1D>(nodes012, values012, Ex::NONE);
    std::stringstream bin;
    {
        cereal::BinaryOutputArchive out(bin);
        out(p);
    }
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        std::string bytes = bin.str();
        bytes.replace(bytes.size() - sizeof(double), sizeof(double), reinterpret_cast<const char*>(&bad),
                      sizeof(double));
        std::stringstream in(bytes);
        std::shared_ptr<Interpolation1D> back;
        cereal::BinaryInputArchive archive(in);
        std::ostringstream expected;
        expected << "Exception Error: interpolation value 2 is not finite: " << bad;
        EXPECT_RAISES(archive(back), expected.str());
    }
}

TEST(InterpolationLinear1D, OnlyTheLinearInterpolationIsRegistered) {
    const std::shared_ptr<Interpolation1D> hagan =
        std::make_shared<Interpolation::InterpolationHagan1D>(std::vector<double>{0, 1}, std::vector<double>{1});
    EXPECT_THROW(toJson(hagan), cereal::Exception);
    const std::string json = toJson(std::make_shared<InterpolationLinear1D>(nodes012, values012, Ex::NONE));
    std::string renamed = json;
    renamed.replace(renamed.find("Interpolation::InterpolationLinear1D"), 36,
                    "Numerics::Interpolation::InterpolationLinear1D");
    EXPECT_THROW(fromJson(renamed), cereal::Exception);
}

}  // namespace InterpolationLinear1DTestUnit
}  // namespace
