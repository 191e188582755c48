// The 15-point Gauss-Kronrod rule against polynomial degrees it must integrate
// exactly, and the adaptive integration against closed forms.
#include <cmath>

#include <gtest/gtest.h>

#include "Numerics/Integration/AdaptiveGaussKronrod.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace AdaptiveGaussKronrodTestUnit {

using Zureduzad::Numerics::AdaptiveGaussKronrod;

// The Kronrod part is exact up to degree 23, the embedded Gauss part up to 13:
// the error estimate vanishes up to degree 13 and not beyond.
TEST(AdaptiveGaussKronrod, RuleIsExactForItsDegrees) {
    double weights = 0.0, gaussWeights = 0.0;
    for (int i = 0; i < 7; ++i) weights += 2.0 * AdaptiveGaussKronrod::kronrodWeights_[i];
    weights += AdaptiveGaussKronrod::kronrodWeights_[7];
    for (int i = 0; i < 3; ++i) gaussWeights += 2.0 * AdaptiveGaussKronrod::gaussWeights_[i];
    gaussWeights += AdaptiveGaussKronrod::gaussWeights_[3];
    EXPECT_NEAR(weights, 2.0, 1e-15);
    EXPECT_NEAR(gaussWeights, 2.0, 1e-15);
    for (int degree = 0; degree <= 23; ++degree) {
        const auto power = [degree](double x) { return std::pow(x, degree); };
        double error = 0.0;
        const double value = AdaptiveGaussKronrod::rule(power, 0.0, 2.0, error);
        const double exact = std::pow(2.0, degree + 1) / (degree + 1);
        EXPECT_NEAR(value / exact, 1.0, 1e-14) << degree;
        if (degree <= 13) {
            EXPECT_LT(error, 1e-12 * exact) << degree;
        } else {
            EXPECT_GT(error, 1e-12 * exact) << degree;
        }
    }
}

TEST(AdaptiveGaussKronrod, IntegratesToTheTolerance) {
    // A damped oscillation over twenty periods, from one piece.
    const auto damped = [](double x) { return std::cos(x) * std::exp(-x / 30.0); };
    const double upper = 40.0 * M_PI, a = 1.0 / 30.0;
    const double exact = (a * (1.0 - std::exp(-a * upper))) / (1.0 + a * a);
    const double breaks[] = {0.0, upper};
    AdaptiveGaussKronrod::Result r = AdaptiveGaussKronrod::integrate(damped, breaks, 2, 1e-12);
    EXPECT_TRUE(r.converged);
    EXPECT_LE(r.error, 1e-12);
    EXPECT_NEAR(r.value, exact, 1e-12);
    EXPECT_GT(r.evaluations, 15u);
    EXPECT_EQ(r.evaluations % 15, 0u);

    // An end-point singularity: halving goes on towards 0.
    const auto root = [](double x) { return std::sqrt(x); };
    const double unit[] = {0.0, 0.5, 1.0};
    r = AdaptiveGaussKronrod::integrate(root, unit, 3, 1e-10);
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR(r.value, 2.0 / 3.0, 1e-10);

    // Too few pieces allowed: the best estimate, marked as not converged.
    r = AdaptiveGaussKronrod::integrate(root, unit, 3, 1e-14, 4);
    EXPECT_FALSE(r.converged);
    EXPECT_GT(r.error, 1e-14);
    EXPECT_EQ(r.evaluations, 2u * 15u + 2u * 30u) << "two pieces, halved twice";
    EXPECT_NEAR(r.value, 2.0 / 3.0, 1e-4);
}

}  // namespace AdaptiveGaussKronrodTestUnit
