#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace Interpolation1DTestUnit {

using namespace Zureduzad::Numerics;
using Interpolation::Interpolation1D;
using Interpolation::InterpolationLinear1D;

TEST(Interpolation1D, StraightLine) {
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, 1), 2);
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, 4), 5);
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, -2), -1);
    EXPECT_RAISES(Interpolation1D::computeLinearInterpolation(1, 0, 1, 5, 1),
                  "Assertion failed  x1 and x2 are not distinct");
    EXPECT_RAISES(Interpolation1D::computeLinearInterpolation(1, 0, 1 + 1e-16, 5, 1),
                  "Assertion failed  x1 and x2 are not distinct");
}

TEST(Interpolation1D, ValueCountMustMatchNodeCount) {
    EXPECT_RAISES(InterpolationLinear1D(Grid::Grid1D(std::vector<double>{0, 1, 2}), {1, 2}, Extrapolation::NONE),
                  "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
}

TEST(Interpolation1D, SetEvaluationResizesOutput) {
    const InterpolationLinear1D lin(std::vector<double>{0, 1, 2}, std::vector<double>{0, 10, 40});
    std::vector<double> out(7, -1.0);
    lin.compute(out, std::vector<double>{0.5, 1.5});
    EXPECT_EQ(out, (std::vector<double>{5, 25}));
    lin.compute(out, Grid::Grid1D(std::vector<double>{0, 2}));
    EXPECT_EQ(out, (std::vector<double>{0, 40}));
    lin.compute(out, std::vector<double>{});
    EXPECT_TRUE(out.empty());
    // The first failing point ends the call; earlier points are written.
    out.assign(3, -1.0);
    EXPECT_RAISES_STARTING(lin.compute(out, std::vector<double>{1, 5, 1}), "Exception Error: Extrapolation::NONE: x value 5 ");
    EXPECT_EQ(out[0], 10);
}

TEST(Interpolation1D, AccessorsAndClassName) {
    const InterpolationLinear1D lin(Grid::Grid1D(std::vector<double>{0, 1}), {1, 2}, Extrapolation::CONSTANT);
    EXPECT_EQ(lin.extrapolationType(), Extrapolation::CONSTANT);
    EXPECT_EQ(lin.interpolationType(), Interpolation::LINEAR);
    EXPECT_EQ(lin.getClassName(), "InterpolationLinear1D");
    EXPECT_EQ(lin.getGrid().size(), 2u);
}

namespace {

const double notNumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const char* const notANumber = "Exception Error: interpolation at a point that is not a number";

}  // namespace

TEST(Interpolation1D, NonFiniteValuesAreRefusedAtConstruction) {
    const Grid::Grid1D g(std::vector<double>{0, 1, 2, 3});
    using Make = std::function<void(const std::vector<double>&)>;
    const Make makers[] = {
        [&](const std::vector<double>& v) { InterpolationLinear1D(g, v, Extrapolation::CONSTANT); },
        [&](const std::vector<double>& v) { Interpolation::InterpolationLinearLog1D(g, v, Extrapolation::NONE); },
        [&](const std::vector<double>& v) {
            Interpolation::Interpolation1D_Factory::create(Interpolation::CONSTANT, g, v, Extrapolation::NONE);
        },
        [&](const std::vector<double>& v) { Interpolation::InterpolationMonotoneSpline1D(g, v, Extrapolation::NONE); },
        [&](const std::vector<double>& v) {
            Interpolation::InterpolationNaturalSpline1D(g, v, 1e100, 1e100, Extrapolation::NONE);
        },
    };
    for (const Make& make : makers) {
        for (double bad : {notNumber, inf, -inf}) {
            std::ostringstream expected;
            expected << "Exception Error: interpolation value 2 is not finite: " << bad;
            EXPECT_RAISES(make({1, 0.9, bad, 0.7}), expected.str());
        }
        EXPECT_NO_THROW(make({1, 0.9, 0.8, 0.7}));
    }
    // Infinite nodes make infinite cells.
    EXPECT_RAISES(InterpolationLinear1D(Grid::Grid1D(std::vector<double>{0, 1, inf}), {1, 2, 3}, Extrapolation::NONE),
                  "Exception Error: interpolation node 2 is not finite: inf");
}

TEST(Interpolation1D, APointThatIsNotANumberFailsAlikeEverywhere) {
    const Grid::Grid1D g(std::vector<double>{0, 1, 2, 3});
    const std::vector<double> df{1, 0.97, 0.93, 0.9};
    std::vector<std::shared_ptr<Interpolation1D>> all;
    for (Extrapolation::ExtrapolationType e : {Extrapolation::NONE, Extrapolation::CONSTANT, Extrapolation::LINEAR})
        all.push_back(std::make_shared<InterpolationLinear1D>(g, df, e));
    for (Extrapolation::ExtrapolationType e :
         {Extrapolation::NONE, Extrapolation::LINEARLOG, Extrapolation::CONSTANT_DF})
        all.push_back(std::make_shared<Interpolation::InterpolationLinearLog1D>(g, df, e));
    for (Extrapolation::ExtrapolationType e : {Extrapolation::NONE, Extrapolation::CONSTANT}) {
        all.push_back(Interpolation::Interpolation1D_Factory::create(Interpolation::CONSTANT, g, df, e));
        all.push_back(std::make_shared<Interpolation::InterpolationHagan1D>(g, std::vector<double>{1, 2, 1.5}, e));
    }
    for (Extrapolation::ExtrapolationType e : {Extrapolation::NONE, Extrapolation::CONSTANT_DF})
        all.push_back(std::make_shared<Interpolation::InterpolationHagan1D_DF>(g, df, e));
    all.push_back(std::make_shared<Interpolation::InterpolationMonotoneSpline1D>(g, df, Extrapolation::NONE));
    all.push_back(std::make_shared<Interpolation::InterpolationNaturalSpline1D>(g, df, 1e100, 1e100, Extrapolation::NONE));
    for (const auto& interp : all) {
        SCOPED_TRACE(Interpolation::toString(interp->interpolationType()) + " " +
                     Extrapolation::toString(interp->extrapolationType()));
        EXPECT_RAISES(interp->compute(notNumber), notANumber);
        std::vector<double> out;
        EXPECT_RAISES(interp->compute(out, std::vector<double>{0.5, notNumber}), notANumber);
        const auto type = interp->interpolationType();
        if (type == Interpolation::LINEAR || type == Interpolation::LINEARLOG || type == Interpolation::HAGAN_DF) {
            EXPECT_RAISES(interp->computeDerivative(notNumber), notANumber);
        }
        if (auto hagan = std::dynamic_pointer_cast<Interpolation::InterpolationHagan1D>(interp)) {
            int hint = 1;
            EXPECT_RAISES(hagan->compute(notNumber, &hint), notANumber);
            EXPECT_RAISES(hagan->integrate(0.5, notNumber, &hint), notANumber);
            EXPECT_RAISES(hagan->integrate(notNumber, 2.5, &hint), notANumber);
            EXPECT_EQ(hint, 1);
        }
    }
    std::size_t hint = 1;
    EXPECT_RAISES(InterpolationLinear1D::compute(g, df, notNumber, hint), notANumber);
    EXPECT_EQ(hint, 1u);
    EXPECT_RAISES(Interpolation::InterpolationMonotoneSpline1D::eval(notNumber, g.getGridPoints(), df), notANumber);
    const Functions::GridFunction1D f(g, df, Interpolation::LINEAR, Extrapolation::CONSTANT);
    EXPECT_RAISES(f.eval1(notNumber), notANumber);
}

}  // namespace Interpolation1DTestUnit
}  // namespace
