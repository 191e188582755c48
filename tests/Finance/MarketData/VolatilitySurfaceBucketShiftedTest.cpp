// Bucket-shifted surfaces: the base plus the shift size times the selected
// bucket's weight, the kernel and selection set after construction, a
// parallel shift spread over the buckets, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/SimpleExponentialLocalSupportBucket.h"
#include "Finance/MarketData/VolatilityScenarioFixture.h"
#include "Finance/MarketData/VolatilitySurfaceBucketShifted.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilitySurfaceBucketShiftedTestUnit {

using namespace VolScenarioTest;
using Zureduzad::Finance::VolatilitySurfaceBucketShifted;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

const std::vector<double> kStrikes = {0.8, 1.0, 1.2};
const std::vector<double> kMaturities = {0.5, 1.0, 2.0};

std::shared_ptr<VolatilitySurfaceBucketShifted> bucketSurface(const SurfacePtr& base, double shiftSize = 0.01) {
    return std::make_shared<VolatilitySurfaceBucketShifted>(base, kStrikes, kMaturities, shiftSize);
}

enum Kernel { RBF, EXPONENTIAL };

void setKernel(VolatilitySurfaceBucketShifted& s, Kernel k, double xScale, double tScale) {
    if (k == RBF)
        s.setRBF(xScale, tScale);
    else
        s.setSimpleExponentialLocalSupport(xScale, tScale);
}

struct Query {
    ptime calcDate;
    ptime expiry;
    double x;
};

const std::vector<Query> kQueries = {{refDate(), at(2025, 1, 14), 1.0}, {refDate(), at(2024, 10, 1), 0.9},
                                     {refDate(), at(2026, 3, 1), 1.15}, {refDate(), at(2030, 1, 1), 0.5},
                                     {refDate(), at(2024, 2, 1), 2.0},  {at(2024, 9, 1), at(2025, 6, 1), 1.05}};

}  // namespace

TEST(VolatilitySurfaceBucketShiftedTest, BucketsSpreadOneParallelShift) {
    const auto base = surface(forward(100.0));
    const auto s = bucketSurface(base, 0.02);
    for (Kernel k : {RBF, EXPONENTIAL}) {
        for (const auto& scales : std::vector<std::pair<double, double>>{{1.0, 1.0}, {30.0, 5.0}}) {
            setKernel(*s, k, scales.first, scales.second);
            for (const Query& q : kQueries) {
                SCOPED_TRACE(::testing::Message() << (k == RBF ? "RBF " : "exponential ") << scales.first << " "
                                                  << q.expiry << " x=" << q.x);
                const double vol = base->calcImpliedVol(q.calcDate, q.expiry, q.x);
                double spread = 0.0;
                for (std::size_t i = 0; i < kStrikes.size(); ++i)
                    for (std::size_t j = 0; j < kMaturities.size(); ++j) {
                        s->setBucket(i, j);
                        spread += s->calcImpliedVol(q.calcDate, q.expiry, q.x) - vol;
                    }
                EXPECT_NEAR(spread, 0.02, 1e-15);
            }
        }
    }
}

TEST(VolatilitySurfaceBucketShiftedTest, VolatilityIsBasePlusShiftTimesWeightFromTheReferenceDate) {
    const auto base = surface(forward(100.0));
    const auto s = bucketSurface(base, 0.05);
    s->setSimpleExponentialLocalSupport(1.0, 1.0);
    s->setBucket(1, 1);
    // On the node (x = 1, one year) the bucket takes the whole shift.
    EXPECT_NEAR(s->calcImpliedVol(refDate(), at(2025, 1, 14), 1.0),
                base->calcImpliedVol(refDate(), at(2025, 1, 14), 1.0) + 0.05, 1e-15);
    // Between nodes: the kernel's own weight at the time from the reference date,
    // also when the calculation date is later.
    const auto& kernel = dynamic_cast<const Zureduzad::Finance::SimpleExponentialLocalSupportBucket&>(*s->getBucket());
    for (const Query& q : kQueries) {
        SCOPED_TRACE(::testing::Message() << q.calcDate << " " << q.expiry << " x=" << q.x);
        const double t = act365(refDate(), q.expiry);
        EXPECT_NEAR(s->calcImpliedVol(q.calcDate, q.expiry, q.x),
                    base->calcImpliedVol(q.calcDate, q.expiry, q.x) + 0.05 * kernel.evalBucket_(1, 1, q.x, t), 1e-15);
    }
    const double t = act365(refDate(), at(2025, 6, 1));
    EXPECT_GT(kernel.evalBucket_(1, 1, 1.05, t), 0.0);
    EXPECT_NE(kernel.evalBucket_(1, 1, 1.05, t),
              kernel.evalBucket_(1, 1, 1.05, act365(at(2024, 9, 1), at(2025, 6, 1))));
    // Away from the bucket's support the base comes back unchanged.
    EXPECT_EQ(s->calcImpliedVol(refDate(), at(2030, 1, 1), 0.5), base->calcImpliedVol(refDate(), at(2030, 1, 1), 0.5));
}

TEST(VolatilitySurfaceBucketShiftedTest, VarianceGridUsesTheGridTimes) {
    const auto base = surface(forward(100.0));
    const auto s = bucketSurface(base, 0.03);
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const Grid1D grid(std::vector<double>{0.25, 0.75, 1.0, 3.0});
    const std::vector<double> x = {0.7, 0.9, 1.0, 1.1};
    const std::vector<double> logx = {std::log(0.7), std::log(0.9), 0.0, std::log(1.1)};
    for (Kernel k : {RBF, EXPONENTIAL}) {
        setKernel(*s, k, 4.0, 2.0);
        s->setBucket(1, 1);
        Matrix M;
        s->calcImpliedVar(M, at(2024, 6, 1), dc, grid, x, logx);
        ASSERT_EQ(M.size1(), grid.size());
        ASSERT_EQ(M.size2(), x.size());
        for (std::size_t i = 0; i < grid.size(); ++i)
            for (std::size_t j = 0; j < x.size(); ++j) {
                const double shifted =
                    0.2 - 0.1 * logx[j] + 0.01 * grid[i] + 0.03 * s->getBucket()->eval_(x[j], grid[i]);
                EXPECT_NEAR(M(i, j), shifted * shifted, 1e-15);
            }
    }
}

TEST(VolatilitySurfaceBucketShiftedTest, KernelAndSelection) {
    const auto s = bucketSurface(surface(forward(100.0)));
    EXPECT_EQ(s->getBucket(), nullptr);
    s->setRBF(1.0, 1.0);
    s->setBucket(2, 1);
    EXPECT_EQ(s->getBucket()->getStrikeIndex(), 2u);
    EXPECT_EQ(s->getBucket()->getMaturityIndex(), 1u);
    // A new kernel starts again at (0, 0).
    s->setSimpleExponentialLocalSupport(1.0, 1.0);
    EXPECT_EQ(s->getBucket()->getStrikeIndex(), 0u);
    EXPECT_EQ(s->getBucket()->getMaturityIndex(), 0u);
    EXPECT_EQ(s->getBucket()->getShiftSize(), 0.01);
    // Indices beyond the buckets are refused and the selection stays; the
    // exponential kernel's two extra grid nodes are no buckets.
    s->setBucket(2, 2);
    EXPECT_RAISES(s->setBucket(3, 0), "Exception Strike-index for bucket larger than strike grid.");
    EXPECT_RAISES(s->setBucket(4, 0), "Exception Strike-index for bucket larger than strike grid.");
    EXPECT_RAISES(s->setBucket(0, 3), "Exception Expiry-index for bucket larger than strike grid.");
    EXPECT_EQ(s->getBucket()->getStrikeIndex(), 2u);
    EXPECT_EQ(s->getBucket()->getMaturityIndex(), 2u);
    // A kernel that cannot be built leaves the previous one.
    const auto previous = s->getBucket();
    EXPECT_RAISES_STARTING(s->setRBF(-1.0, 1.0), "Assertion failed xScale must be a finite number >= 0");
    EXPECT_EQ(s->getBucket(), previous);
    const auto unordered = std::make_shared<VolatilitySurfaceBucketShifted>(
        surface(forward(100.0)), std::vector<double>{1.0, 0.9}, kMaturities, 0.01);
    EXPECT_RAISES_STARTING(unordered->setRBF(1.0, 1.0), "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_EQ(unordered->getBucket(), nullptr);
}

TEST(VolatilitySurfaceBucketShiftedTest, SurfacePartIsTheBasesConfiguration) {
    const auto fwd = forward(100.0);
    const auto base = surface(fwd);
    const auto s = bucketSurface(base);
    EXPECT_EQ(s->getObjectId(), "SX5E_shifted");
    EXPECT_EQ(s->getClassName(), "VolatilitySurfaceBucketShifted");
    EXPECT_EQ(s->getObjectType(), Zureduzad::Utilities::ObjectType::VOLATILITY);
    EXPECT_EQ(s->getCalibrationDate(), refDate());
    EXPECT_EQ(s->getForwardCurve(), fwd);
    EXPECT_EQ(s->getVolParametrization(), base->getVolParametrization());
    EXPECT_EQ(s->getBaseVol(), base);
    EXPECT_EQ(s->getStrikeBuckets(), kStrikes);
    EXPECT_EQ(s->getMaturityBuckets(), kMaturities);
    EXPECT_EQ(s->getShiftSize(), 0.01);
}

TEST(VolatilitySurfaceBucketShiftedTest, WritesItsDebugRecord) {
    const auto s = bucketSurface(surface(forward(100.0)));
    s->setRBF(1.0, 1.0);
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    Matrix M;
    s->calcImpliedVar(M, refDate(), std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
                      Grid1D(std::vector<double>{1.0}), {1.0}, {0.0});
    EXPECT_NE(log.text().find("Start computing implied var grid."), std::string::npos);
}

TEST(VolatilitySurfaceBucketShiftedTest, Errors) {
    const auto base = surface(forward(100.0));
    const auto s = bucketSurface(base);
    Matrix M;
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    EXPECT_RAISES(s->setBucket(0, 0), "Exception Please specify a bucket first.");
    EXPECT_RAISES(s->calcImpliedVol(refDate(), at(2025, 1, 1), 1.0), "Exception Please specify a bucket first.");
    EXPECT_RAISES(s->calcImpliedVar(M, refDate(), dc, Grid1D(std::vector<double>{1.0}), {1.0}, {0.0}),
                  "Exception Please specify a bucket first.");
    EXPECT_RAISES(VolatilitySurfaceBucketShifted(nullptr, kStrikes, kMaturities, 0.01),
                  "Exception base vol must not be empty");
    EXPECT_RAISES(VolatilitySurfaceBucketShifted(base, kStrikes, kMaturities, std::numeric_limits<double>::quiet_NaN()),
                  "Exception shiftSize must be a number");
    EXPECT_RAISES(s->calcImpliedVolImpl(1.0, 1.0),
                  "Exception VolatilitySurfaceBucketShifted::calcImpliedVolImpl(time, xStrike) : Strange bug - should "
                  "never be called!");
    // A shift that would make the volatility negative is refused, in both forms.
    const auto down = bucketSurface(base, -0.5);
    down->setSimpleExponentialLocalSupport(1.0, 1.0);
    EXPECT_RAISES_STARTING(down->calcImpliedVol(refDate(), at(2024, 7, 1), 0.8), "Exception Shifted volatility");
    EXPECT_RAISES_STARTING(
        down->calcImpliedVar(M, refDate(), dc, Grid1D(std::vector<double>{0.5}), {0.8}, {std::log(0.8)}),
        "Exception Shifted volatility");
    // The base's errors pass unchanged.
    s->setRBF(1.0, 1.0);
    EXPECT_RAISES_STARTING(s->calcImpliedVol(at(2024, 1, 1), at(2025, 1, 1), 1.0),
                  "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate<refDate not possible! VolatilitySurface '");
}

}  // namespace VolatilitySurfaceBucketShiftedTestUnit
}  // namespace
