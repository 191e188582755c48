#include <gtest/gtest.h>

#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "support/ErrorText.h"
#include "Numerics/Regression/CubicSplineRegressionParameter.h"
#include "Numerics/Regression/PiecewiseLinearRegression1DParameter.h"
#include "Numerics/Regression/PolynomialRegression1DParameter.h"
#include "Numerics/Regression/RBFRegressionParameter.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RegressionParameterTestUnit {

using namespace Zureduzad::Numerics;

TEST(RegressionParameter, DefaultsAndIds) {
    const RegressionBaseParameter base;
    EXPECT_EQ(base.getObjectId(), "RegressionBaseParameter_DEFAULT");
    EXPECT_EQ(base.getUID().size(), 36u);

    const PiecewiseLinearRegression1DParameter p("p");
    EXPECT_EQ(p.getObjectId(), "p");
    EXPECT_EQ(p.smoothnessPenalty, 0.0001);
    EXPECT_EQ(p.nGridPoints, 20u);
    const PiecewiseLinearRegression1DParameter p2("p2", 0.5, 7);
    EXPECT_EQ(p2.smoothnessPenalty, 0.5);
    EXPECT_EQ(p2.nGridPoints, 7u);

    const RBFRegressionParameter r("r");
    EXPECT_FALSE(r.includeLinearFunctions);
    EXPECT_EQ(r.nCenters, 10u);
    EXPECT_EQ(r.scalingFactor, 0.25);

    EXPECT_EQ(PolynomialRegression1DParameter("q").degree, 1u);
    EXPECT_EQ(PolynomialRegression1DParameter("q", 4).degree, 4u);

    const CubicSplineRegressionParameter c("c", 0.5);
    EXPECT_EQ(c.alpha, 0.5);
    EXPECT_FALSE(c.allowExtrapolation);
    EXPECT_NE(c.getUID(), r.getUID());
}

TEST(RegressionParameter, InheritedBehaviour) {
    const CubicSplineRegressionParameter c("c", 0.5);
    const RegressionBaseParameter& base = c;
    EXPECT_EQ(base.getClassName(), "RegressionBaseParameter");
    EXPECT_EQ(RBFRegressionParameter("r").getClassName(), "RegressionBaseParameter");
    EXPECT_TRUE(base.isValid(boost::posix_time::second_clock::universal_time()));
    EXPECT_RAISES(base.getObjectType(), "Exception Not implemented.");
    EXPECT_RAISES(base.getObjectCategory(), "Exception Not implemented.");
    TessrinTest::LogCapture capture(Zureduzad::WARNING);
    RegressionBaseParameter("b").validate();
    EXPECT_NE(capture.text().find("Validate() method not implemented for object of type RegressionBaseParameter"),
              std::string::npos);
}

// The kinds that hold a floating-point setting refuse one that is no finite
// number, on construction and on validation.
TEST(RegressionParameter, SettingsThatAreNoNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(CubicSplineRegressionParameter("c", inf),
                  "Assertion failed RegressionBaseParameter c: alpha inf must be a finite number");
    EXPECT_RAISES(PiecewiseLinearRegression1DParameter("p", nan, 20),
                  "Assertion failed RegressionBaseParameter p: smoothnessPenalty nan must be a finite number");
    RBFRegressionParameter r("r");
    EXPECT_NO_THROW(r.validate());
    r.scalingFactor = -inf;
    EXPECT_RAISES(r.validate(), "Assertion failed RegressionBaseParameter r: scalingFactor -inf must be a finite number");
}

}  // namespace RegressionParameterTestUnit
}  // namespace
