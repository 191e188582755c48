#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Numerics/Interpolation/InterpolationConstant1D.h"
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace Interpolation1D_FactoryTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::Interpolation1D_Factory;
namespace In = Interpolation;
namespace Ex = Extrapolation;

TEST(Interpolation1D_Factory, MakesTheClassOfEachType) {
    const Grid1D g(std::vector<double>{0, 1, 2, 3});
    const std::vector<double> v{1, 0.9, 0.8, 0.75};
    struct Case {
        In::InterpolationType type;
        std::vector<double> values;
        Ex::ExtrapolationType extrapolation;
    };
    const Case cases[] = {{In::CONSTANT, v, Ex::CONSTANT},
                          {In::LINEAR, v, Ex::LINEAR},
                          {In::LINEARLOG, v, Ex::LINEARLOG},
                          {In::CONSTRAINED_SPLINE, v, Ex::NONE},
                          {In::HAGAN, {0.01, 0.02, 0.03}, Ex::CONSTANT},
                          {In::HAGAN_DF, v, Ex::CONSTANT_DF}};
    for (const Case& c : cases) {
        auto p = Interpolation1D_Factory::create(c.type, g, c.values, c.extrapolation);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->interpolationType(), c.type);
        EXPECT_EQ(p.use_count(), 1);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<In::InterpolationConstant1D>(
        Interpolation1D_Factory::create(In::CONSTANT, g, v, Ex::NONE)));
    EXPECT_TRUE(std::dynamic_pointer_cast<In::InterpolationMonotoneSpline1D>(
        Interpolation1D_Factory::create(In::CONSTRAINED_SPLINE, g, v, Ex::NONE)));
    EXPECT_TRUE(std::dynamic_pointer_cast<In::InterpolationHagan1D_DF>(
        Interpolation1D_Factory::create(In::HAGAN_DF, g, v, Ex::NONE)));
    auto ll = Interpolation1D_Factory::create(In::LINEARLOG, Grid1D(std::vector<double>{1, 2}), {0.9, 0.8},
                                              Ex::LINEARLOG);
    EXPECT_NEAR(ll->compute(3), 0.8 * (0.8 / 0.9), 1e-15);
}

TEST(Interpolation1D_Factory, Errors) {
    const Grid1D g(std::vector<double>{0, 1, 2});
    const std::vector<double> v{1, 0.9, 0.8};
    EXPECT_RAISES(Interpolation1D_Factory::create(In::CONSTANT, g, v, Ex::LINEAR),
                  "Exception Only Extrapolation::NONE or Extrapolation::CONSTANT allowed in InterpolationConstant1D");
    EXPECT_RAISES(Interpolation1D_Factory::create(In::LINEAR, g, v, Ex::CONSTANT_DF),
                  "Exception Only Extrapolation::NONE, CONSTANT, LINEAR allowed in InterpolationLinear1D");
    EXPECT_RAISES(Interpolation1D_Factory::create(In::HAGAN_DF, g, v, Ex::CONSTANT),
                  "Exception Only Extrapolation::NONE and Extrapolation::CONSTANT_DF allowed in InterpolationHagan1D_DF");
    EXPECT_RAISES(Interpolation1D_Factory::create(In::HAGAN, g, {1, 2}, Ex::LINEAR),
                  "Exception Only Extrapolation::NONE or CONSTANT allowed in InterpolationHagan1D");
    EXPECT_RAISES(Interpolation1D_Factory::create(In::CONSTRAINED_SPLINE, g, v, Ex::LINEAR),
                  "Exception Only Extrapolation::NONE allowed in InterpolationMonotoneSpline1D, extrapolation needs "
                  "to be implemented");
    for (int bad : {6, -1}) {
        EXPECT_RAISES(Interpolation1D_Factory::create(static_cast<In::InterpolationType>(bad), g, v, Ex::NONE),
                      "Exception Interpolation::Interpolation1D_Factory::create: unkown Interpolation::InterpolationType");
    }
    for (In::InterpolationType type : {In::CONSTANT, In::LINEAR, In::LINEARLOG}) {
        EXPECT_RAISES(Interpolation1D_Factory::create(type, g, {1, 2}, Ex::CONSTANT_DF),
                      "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
    }
}

}  // namespace Interpolation1D_FactoryTestUnit
}  // namespace
