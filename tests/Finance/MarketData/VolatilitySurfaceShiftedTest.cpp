// Parallel-shifted surfaces: volatilities and variance grids of the base plus
// one shift, the surface part copied from the base, and the refusal of a
// shift that would make a volatility negative.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/MarketData/VolatilityScenarioFixture.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilitySurfaceShiftedTestUnit {

using namespace VolScenarioTest;
using Zureduzad::Finance::VolatilitySurfaceShifted;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

struct Query {
    ptime calcDate;
    ptime expiry;
    double x;
};

const std::vector<Query> kQueries = {{refDate(), at(2024, 7, 15), 1.0},
                                     {refDate(), at(2025, 1, 15), 0.7},
                                     {refDate(), at(2029, 3, 1), 1.6},
                                     {at(2024, 6, 1), at(2026, 6, 1), 1.1},
                                     {at(2025, 1, 15), at(2025, 1, 15), 0.9}};

std::shared_ptr<const VolatilitySurfaceShifted> shifted(const SurfacePtr& base, double shift) {
    return std::make_shared<const VolatilitySurfaceShifted>(base, shift);
}

}  // namespace

TEST(VolatilitySurfaceShiftedTest, AddsTheShiftToEveryVolatility) {
    const auto base = surface(forward(100.0));
    for (double shift : {0.0, 0.05, -0.05, 1e-4}) {
        const auto s = shifted(base, shift);
        for (const Query& q : kQueries) {
            SCOPED_TRACE(::testing::Message() << "shift " << shift << " expiry " << q.expiry << " x " << q.x);
            const double t = act365(q.calcDate, q.expiry);
            EXPECT_NEAR(s->calcImpliedVol(q.calcDate, q.expiry, q.x), 0.2 - 0.1 * std::log(q.x) + 0.01 * t + shift,
                        1e-15);
            EXPECT_EQ(s->calcImpliedVol(q.calcDate, q.expiry, q.x),
                      base->calcImpliedVol(q.calcDate, q.expiry, q.x) + shift);
        }
    }
}

TEST(VolatilitySurfaceShiftedTest, SurfacePartIsTheBasesConfiguration) {
    const auto fwd = forward(100.0);
    const auto base = surface(fwd);
    const auto s = shifted(base, 0.01);
    EXPECT_EQ(s->getObjectId(), "SX5E_shifted");
    EXPECT_EQ(s->getClassName(), "VolatilitySurfaceShifted");
    EXPECT_EQ(s->getObjectType(), Zureduzad::Utilities::ObjectType::VOLATILITY);
    EXPECT_EQ(s->getCalibrationDate(), refDate());
    EXPECT_EQ(s->getRefDate(), refDate());
    EXPECT_TRUE(s->isValid(at(2090, 1, 1)));
    EXPECT_FALSE(s->isValid(at(2024, 1, 14)));
    EXPECT_EQ(s->getForwardCurve(), fwd);
    EXPECT_EQ(s->getVolParametrization(), base->getVolParametrization());
    EXPECT_EQ(s->getBackBone(), nullptr);
    EXPECT_EQ(s->getDayCounterType(), "Act365Fixed");
    EXPECT_EQ(s->getBaseVol(), base);
    EXPECT_EQ(s->getShift(), 0.01);
}

TEST(VolatilitySurfaceShiftedTest, VarianceGridIsTheSquareOfTheShiftedVolatilities) {
    const auto base = surface(forward(100.0));
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const Grid1D grid(std::vector<double>{0.0, 0.25, 1.0, 3.5});
    const std::vector<double> x = {0.5, 1.0, 1.3};
    const std::vector<double> logx = {std::log(0.5), 0.0, std::log(1.3)};
    for (double shift : {0.0, 0.03, -0.1}) {
        SCOPED_TRACE(shift);
        Matrix M(7, 7, 42.0);  // replaced by the base, then shifted in place
        shifted(base, shift)->calcImpliedVar(M, refDate(), dc, grid, x, logx);
        ASSERT_EQ(M.size1(), grid.size());
        ASSERT_EQ(M.size2(), x.size());
        for (std::size_t i = 0; i < grid.size(); ++i)
            for (std::size_t j = 0; j < x.size(); ++j)
                EXPECT_NEAR(M(i, j), std::pow(0.2 - 0.1 * logx[j] + 0.01 * grid[i] + shift, 2), 1e-15);
    }
    // Nothing to shift: the matrix is what the base made of it.
    Matrix M(2, 2, 1.0);
    shifted(base, 0.05)->calcImpliedVar(M, refDate(), dc, Grid1D(), x, logx);
    EXPECT_EQ(M.size1(), 0u);
    shifted(base, 0.05)->calcImpliedVar(M, refDate(), dc, grid, {}, {});
    EXPECT_EQ(M.size1(), grid.size());
    EXPECT_EQ(M.size2(), 0u);
}

TEST(VolatilitySurfaceShiftedTest, ShiftsOfShiftedSurfacesAddUp) {
    const auto base = surface(forward(100.0));
    const auto twice = shifted(shifted(base, 0.02), -0.05);
    EXPECT_EQ(twice->getObjectId(), "SX5E_shifted_shifted");
    EXPECT_NEAR(twice->calcImpliedVol(refDate(), at(2025, 1, 15), 1.0),
                base->calcImpliedVol(refDate(), at(2025, 1, 15), 1.0) - 0.03, 1e-15);
}

TEST(VolatilitySurfaceShiftedTest, ShiftBelowMinusTheVolatilityIsRefused) {
    const auto base = surface(forward(100.0));
    // At x = 1 and t = 1 the base volatility is 0.21.
    const auto s = shifted(base, -0.25);
    EXPECT_RAISES_STARTING(s->calcImpliedVol(refDate(), at(2025, 1, 14), 1.0),
                           "Exception Shifted volatility -0.04 must not be negative");
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    Matrix M;
    EXPECT_RAISES_STARTING(s->calcImpliedVar(M, refDate(), dc, Grid1D(std::vector<double>{1.0}), {1.0}, {0.0}),
                           "Exception Shifted volatility -0.04 must not be negative");
    // Where the smile is high enough the same shift is fine: 0.2 - 0.1 ln 0.05 > 0.25.
    EXPECT_NEAR(s->calcImpliedVol(refDate(), at(2025, 1, 14), 0.05), 0.2 - 0.1 * std::log(0.05) + 0.01 - 0.25, 1e-15);
    // Exactly minus the volatility leaves 0.
    EXPECT_NEAR(shifted(base, -0.21)->calcImpliedVol(refDate(), at(2025, 1, 14), 1.0), 0.0, 1e-15);
}

TEST(VolatilitySurfaceShiftedTest, Errors) {
    const auto base = surface(forward(100.0));
    EXPECT_RAISES(VolatilitySurfaceShifted(nullptr, 0.01), "Exception base vol must not be empty");
    EXPECT_RAISES(VolatilitySurfaceShifted(base, std::numeric_limits<double>::quiet_NaN()),
                  "Exception shift must be a number");
    EXPECT_RAISES(shifted(base, 0.01)->calcImpliedVolImpl(1.0, 1.0),
                  "Exception VolatilitySurfaceShifted::calcImpliedVolImpl(time, xStrike) : Strange bug - should never "
                  "be called!");
    // The base's own checks, unchanged.
    EXPECT_RAISES_STARTING(shifted(base, 0.01)->calcImpliedVol(at(2024, 1, 1), at(2025, 1, 1), 1.0),
                  "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate<refDate not possible! VolatilitySurface '");
    EXPECT_RAISES(shifted(base, 0.01)->calcImpliedVol(at(2025, 1, 2), at(2025, 1, 1), 1.0),
                  "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate>expiry not possible!");
}

}  // namespace VolatilitySurfaceShiftedTestUnit
}  // namespace
