#include <memory>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Functions/SumFunction.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace GridFunction1DTestUnit {

using namespace Zureduzad::Numerics;
using Functions::GridFunction1D;
using Grid::Grid1D;
namespace In = Interpolation;
namespace Ex = Extrapolation;

namespace {

const Grid1D nodes012(std::vector<double>{0, 1, 2});
const std::vector<double> squares{0, 1, 4};

}  // namespace

TEST(GridFunction1D, ConstantForm) {
    const GridFunction1D c(3.5);
    for (double x : {0.0, -1e100, 1e200, -1e200, 1e100, 123.0}) EXPECT_EQ(c.eval1(x), 3.5) << x;
}

TEST(GridFunction1D, ExtrapolationRules) {
    const GridFunction1D lin(nodes012, squares, In::LINEAR, Ex::LINEAR);
    EXPECT_DOUBLE_EQ(lin.eval1(-1), -1);
    EXPECT_DOUBLE_EQ(lin.eval1(3), 7);
    EXPECT_DOUBLE_EQ(lin.eval1(0.5), 0.5);
    EXPECT_DOUBLE_EQ(lin.eval1(2), 4);

    const GridFunction1D flat(nodes012, squares, In::LINEAR, Ex::CONSTANT);
    EXPECT_EQ(flat.eval1(-5), 0);
    EXPECT_EQ(flat.eval1(5), 4);
    std::vector<double> out(9, -1);
    flat.eval(out, Grid1D(std::vector<double>{-1, 0.5, 1.5, 9}));
    EXPECT_EQ(out, (std::vector<double>{0, 0.5, 2.5, 4}));

    const GridFunction1D none(std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {2, 4}}, In::LINEAR, Ex::NONE);
    EXPECT_EQ(none.eval1(0.5), 0.5);
    EXPECT_RAISES(none.eval1(0), "Exception Error extrapolation below left definition range 0 0");
    EXPECT_RAISES(none.eval1(2), "Exception Error extrapolation above right definition range");

    const GridFunction1D single(Grid1D(std::vector<double>{1}), {6}, In::LINEAR, Ex::CONSTANT);
    EXPECT_EQ(single.eval1(-3), 6);
    EXPECT_EQ(single.eval1(3), 6);
}

TEST(GridFunction1D, ConstructionErrors) {
    EXPECT_RAISES(GridFunction1D(Grid1D(std::vector<double>{1}), {6}, In::LINEAR, Ex::LINEAR),
                  "Exception Cannot apply linear extrapolation with only one point.");
    EXPECT_RAISES(GridFunction1D(std::vector<std::pair<double, double>>{{1, 0}, {0, 1}}, In::LINEAR, Ex::CONSTANT),
                  "Exception Error: gridpoints are not monotonically increasing: 1 0 at position 1");
    EXPECT_RAISES(GridFunction1D(nodes012, {1, 2}, In::LINEAR, Ex::CONSTANT),
                  "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
    EXPECT_RAISES(GridFunction1D(nodes012, squares, static_cast<In::InterpolationType>(9), Ex::CONSTANT),
                  "Exception Interpolation::Interpolation1D_Factory::create: unkown Interpolation::InterpolationType");
    // Only interpolations that can be persisted with the function are accepted.
    for (In::InterpolationType type : {In::CONSTANT, In::LINEARLOG, In::CONSTRAINED_SPLINE, In::HAGAN, In::HAGAN_DF}) {
        EXPECT_RAISES(GridFunction1D(nodes012, {1, 2, 3}, type, Ex::CONSTANT),
                      "Exception GridFunction1D: interpolation type " + In::toString(type) +
                          " cannot be persisted; only LINEAR is supported");
    }
}

TEST(GridFunction1D, Kinks) {
    const GridFunction1D step(Grid1D(std::vector<double>{0, 1, 1.001, 2}), {0, 0, 1, 1}, In::LINEAR, Ex::CONSTANT);
    std::vector<double> out{99};
    step.kinks(out, 10);
    EXPECT_EQ(out, (std::vector<double>{1, 1.001}));
    const GridFunction1D ramp(nodes012, {0, 1, 2}, In::LINEAR, Ex::CONSTANT);
    ramp.kinks(out, 0);
    // The first node's left probe sees the flat extension.
    EXPECT_EQ(out, (std::vector<double>{1, 2}));
    const GridFunction1D none(nodes012, squares, In::LINEAR, Ex::NONE);
    EXPECT_RAISES_STARTING(none.kinks(out, 1), "Exception Error extrapolation below left definition range ");
    const GridFunction1D single(Grid1D(std::vector<double>{1}), {6}, In::LINEAR, Ex::CONSTANT);
    out.assign(2, 1.0);
    single.kinks(out, 0);
    EXPECT_TRUE(out.empty());
}

namespace {

struct Owner {
    std::shared_ptr<GridFunction1D> a, b;
    template <class Archive>
    void serialize(Archive& ar) {
        ar(cereal::make_nvp("a", a), cereal::make_nvp("b", b));
    }
};

}  // namespace

TEST(GridFunction1D, PersistedWithItsInterpolation) {
    Owner owner;
    owner.a = std::make_shared<GridFunction1D>(nodes012, squares, In::LINEAR, Ex::LINEAR);
    owner.b = owner.a;
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("owner", owner));
    }
    const std::string json = os.str();
    const char* inOrder[] = {"\"ptr_wrapper\"", "\"cereal_class_version\": 0", "\"interp_\"",
                             "\"Interpolation::InterpolationLinear1D\"", "\"x0_\"", "\"f0_\"", "\"d0_\"", "\"x1_\"",
                             "\"f1_\"", "\"d1_\"", "\"extrapolationType_\": 2"};
    std::size_t at = 0;
    for (const char* key : inOrder) {
        const std::size_t found = json.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << "\n" << json;
        at = found;
    }
    Owner back;
    {
        std::istringstream is(json);
        cereal::JSONInputArchive in(is);
        in(cereal::make_nvp("owner", back));
    }
    ASSERT_TRUE(back.a);
    EXPECT_EQ(back.a, back.b);
    EXPECT_DOUBLE_EQ(back.a->eval1(3), 7);
    EXPECT_DOUBLE_EQ(back.a->eval1(-1), -1);
    EXPECT_DOUBLE_EQ(back.a->eval1(1.5), 2.5);

    std::stringstream bin;
    {
        cereal::BinaryOutputArchive out(bin);
        out(owner);
    }
    Owner fromBinary;
    {
        cereal::BinaryInputArchive in(bin);
        in(fromBinary);
    }
    EXPECT_EQ(fromBinary.a, fromBinary.b);
    EXPECT_DOUBLE_EQ(fromBinary.a->eval1(3), 7);

    // A stored extrapolation outside the list is refused on reading.
    for (const char* bad : {"5", "-1", "2147483647"}) {
        std::string stored = json;
        const std::string key = "\"extrapolationType_\": 2";
        stored.replace(stored.find(key), key.size(), "\"extrapolationType_\": " + std::string(bad));
        std::istringstream is(stored);
        cereal::JSONInputArchive in(is);
        Owner refused;
        EXPECT_RAISES(in(cereal::make_nvp("owner", refused)),
                      "Exception Error: unknown ExtrapolationType type " + std::string(bad));
    }
}

TEST(SumFunction, AddsTheComponents) {
    const Functions::SumFunction sum;
    EXPECT_EQ(sum.eval({}), 0);
    EXPECT_EQ(sum.eval({1, 2, 3}), 6);
    EXPECT_EQ(sum.eval({1e16, 1, -1e16}), 0);  // left to right
}

}  // namespace GridFunction1DTestUnit
}  // namespace
