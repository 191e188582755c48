// Weight kernels of the bucket-shifted surface: the Gaussian RBF kernel and
// the exponential local-support kernel, their partition of unity, the index
// checks and the kernels' behaviour far from the grid and at wide scales.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/RBFBucket.h"
#include "Finance/MarketData/SimpleExponentialLocalSupportBucket.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityBucketTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;

namespace {

const std::vector<double> kStrikes = {0.8, 1.0, 1.25};
const std::vector<double> kMaturities = {0.5, 1.0, 2.0, 5.0};

// Weight of every bucket (i, j) of a kernel at (x, t), selected in turn.
std::vector<std::vector<double>> allWeights(BaseBucket& b, double x, double t) {
    std::vector<std::vector<double>> w(b.numberOfStrikeBuckets(), std::vector<double>(b.numberOfMaturityBuckets()));
    for (std::size_t i = 0; i < w.size(); ++i)
        for (std::size_t j = 0; j < w[i].size(); ++j) {
            b.set(i, j);
            w[i][j] = b.eval_(x, t);
        }
    return w;
}

double total(const std::vector<std::vector<double>>& w) {
    double s = 0.0;
    for (const auto& row : w)
        for (double v : row) s += v;
    return s;
}

// The bump of a node with the neighbours lo and hi, written from its definition.
double bump(double a, double lo, double hi, double scale) {
    if (a <= lo || a >= hi) return 0.0;
    const double d = 2.0 * (a - lo) / (hi - lo) - 1.0;
    return std::exp(-scale / (1.0 - d * d));
}

struct Point {
    double x;
    double t;
};

// Inside, on nodes, between nodes, and outside the grid on either side.
const std::vector<Point> kPoints = {{1.0, 1.0},  {0.9, 0.75}, {0.85, 3.0}, {1.1, 1.7},  {1.2, 4.9}, {0.5, 0.1},
                                    {2.0, 10.0}, {0.8, 0.5},  {1.25, 5.0}, {0.95, 0.6}, {0.7, 2.5}, {1.3, 0.4}};

}  // namespace

TEST(VolatilityBucketTest, RbfWeightsAreTheNormalisedGaussians) {
    const double xs = 20.0, ts = 0.7;
    RBFBucket b(kStrikes, kMaturities, 0.01, xs, ts);
    EXPECT_EQ(b.getStrikeIndex(), 0u);
    EXPECT_EQ(b.getMaturityIndex(), 0u);
    EXPECT_EQ(b.getShiftSize(), 0.01);
    for (const Point& p : kPoints) {
        SCOPED_TRACE(::testing::Message() << "x=" << p.x << " t=" << p.t);
        double sum = 0.0;
        for (double X : kStrikes)
            for (double T : kMaturities) sum += std::exp(-xs * (X - p.x) * (X - p.x) - ts * (T - p.t) * (T - p.t));
        const auto w = allWeights(b, p.x, p.t);
        EXPECT_NEAR(total(w), 1.0, 1e-14);
        for (std::size_t i = 0; i < kStrikes.size(); ++i)
            for (std::size_t j = 0; j < kMaturities.size(); ++j) {
                const double k = std::exp(-xs * (kStrikes[i] - p.x) * (kStrikes[i] - p.x) -
                                          ts * (kMaturities[j] - p.t) * (kMaturities[j] - p.t));
                EXPECT_NEAR(w[i][j], k / sum, 1e-14);
            }
    }
}

TEST(VolatilityBucketTest, RbfLargestWeightBelongsToTheNearestNode) {
    RBFBucket b(kStrikes, kMaturities, 0.01, 50.0, 2.0);
    // Nearest node in scaled distance: strike 1.25, maturity 2.0.
    const auto w = allWeights(b, 1.2, 2.3);
    double best = -1.0;
    std::size_t bi = 9, bj = 9;
    for (std::size_t i = 0; i < w.size(); ++i)
        for (std::size_t j = 0; j < w[i].size(); ++j)
            if (w[i][j] > best) {
                best = w[i][j];
                bi = i;
                bj = j;
            }
    EXPECT_EQ(bi, 2u);
    EXPECT_EQ(bj, 2u);
}

TEST(VolatilityBucketTest, RbfFarFromEveryNodeGivesTheNearestNodeEverything) {
    // exp(-1e4 * 100^2) underflows for every node: the plain quotient would be 0 / 0.
    RBFBucket b(kStrikes, kMaturities, 0.01, 1e4, 1e4);
    for (const Point& p : std::vector<Point>{{100.0, 50.0}, {-100.0, -50.0}, {1.0, 300.0}}) {
        SCOPED_TRACE(::testing::Message() << "x=" << p.x << " t=" << p.t);
        const auto w = allWeights(b, p.x, p.t);
        EXPECT_DOUBLE_EQ(total(w), 1.0);
        const std::size_t i = p.x > 1.0 ? 2 : (p.x < 1.0 ? 0 : 1);
        const std::size_t j = p.t > 0.0 ? 3 : 0;
        EXPECT_DOUBLE_EQ(w[i][j], 1.0);
    }
}

TEST(VolatilityBucketTest, RbfZeroScalesWeighEveryNodeAlike) {
    RBFBucket b(kStrikes, kMaturities, 0.01, 0.0, 0.0);
    const auto w = allWeights(b, 3.0, 7.0);
    for (const auto& row : w)
        for (double v : row) EXPECT_DOUBLE_EQ(v, 1.0 / 12.0);
}

TEST(VolatilityBucketTest, ExponentialShareAtAndBetweenNodes) {
    const double scale = 1.0;
    // Extended x grid: 0.6, 0.8, 1.0, 1.25, 1.5.
    SimpleExponentialLocalSupportBucket b(kStrikes, {1.0}, 0.01, scale, 0.3);
    const std::vector<double> extendedX = {0.6, 0.8, 1.0, 1.25, 1.5};
    ASSERT_EQ(b.getXGrid().size(), extendedX.size());
    for (std::size_t k = 0; k < extendedX.size(); ++k) EXPECT_DOUBLE_EQ(b.getXGrid()[k], extendedX[k]);
    EXPECT_EQ(b.getTGrid().getGridPoints(), (std::vector<double>{0.0, 1.0, 2.0}));
    // At each bucket's own node its share is 1, whatever the spacing.
    for (std::size_t i = 0; i < kStrikes.size(); ++i) {
        EXPECT_DOUBLE_EQ(b.evalBucket_(i, 0, kStrikes[i], 1.0), 1.0);
        for (std::size_t k = 0; k < kStrikes.size(); ++k) {
            if (k != i) {
                EXPECT_EQ(b.evalBucket_(k, 0, kStrikes[i], 1.0), 0.0);
            }
        }
    }
    // Between the nodes 0.8 and 1.0 the two bumps share the point.
    for (double x : {0.85, 0.9, 0.97}) {
        SCOPED_TRACE(x);
        const double left = bump(x, 0.6, 1.0, scale);
        const double right = bump(x, 0.8, 1.25, scale);
        EXPECT_NEAR(b.evalBucket_(0, 0, x, 1.0), left / (left + right), 1e-15);
        EXPECT_NEAR(b.evalBucket_(1, 0, x, 1.0), right / (left + right), 1e-15);
        EXPECT_EQ(b.evalBucket_(2, 0, x, 1.0), 0.0);
    }
    // A worked figure: at x = 0.85, d = 1/4 on (0.6, 1.0) and -7/9 on (0.8, 1.25),
    // share exp(-16/15) / (exp(-16/15) + exp(-81/32)).
    EXPECT_NEAR(b.evalBucket_(0, 0, 0.85, 1.0), 1.0 / (1.0 + std::exp(16.0 / 15.0 - 81.0 / 32.0)), 1e-15);
    EXPECT_NEAR(b.evalBucket_(0, 0, 0.85, 1.0), 0.8122327, 1e-7);
}

TEST(VolatilityBucketTest, ExponentialWeightsAddUpToOne) {
    // The scales cover the narrow case where D = exp(-(xScale + tScale)) is far
    // below 1e-10 and the bumps themselves underflow.
    for (const auto& scales :
         std::vector<std::pair<double, double>>{{0.0, 0.0}, {0.5, 2.0}, {15.0, 15.0}, {800.0, 900.0}}) {
        SimpleExponentialLocalSupportBucket b(kStrikes, kMaturities, 0.01, scales.first, scales.second);
        for (const Point& p : kPoints) {
            SCOPED_TRACE(::testing::Message()
                         << "scales " << scales.first << "/" << scales.second << " x=" << p.x << " t=" << p.t);
            const auto w = allWeights(b, p.x, p.t);
            EXPECT_NEAR(total(w), 1.0, 1e-14);
            for (const auto& row : w)
                for (double v : row) {
                    EXPECT_GE(v, 0.0);
                    EXPECT_LE(v, 1.0);
                }
        }
    }
}

TEST(VolatilityBucketTest, ExponentialFullWeightOutsideTheGridIsNotCutOff) {
    // xScale + tScale > 10 ln 10: the product of the full-weight bumps is below 1e-10.
    SimpleExponentialLocalSupportBucket b(kStrikes, kMaturities, 0.01, 12.0, 12.0);
    EXPECT_DOUBLE_EQ(b.evalBucket_(0, 0, 0.1, 0.01), 1.0);  // first buckets, far left and early
    EXPECT_DOUBLE_EQ(b.evalBucket_(2, 3, 9.0, 40.0), 1.0);  // last buckets, far right and late
    EXPECT_DOUBLE_EQ(b.evalBucket_(0, 3, 0.8, 5.0), 1.0);   // on the corner nodes
    EXPECT_EQ(b.evalBucket_(1, 0, 0.1, 0.01), 0.0);
    // A single bucket on an axis takes the whole share everywhere.
    SimpleExponentialLocalSupportBucket single({1.0}, {2.0}, 0.01, 30.0, 30.0);
    for (const Point& p : kPoints) EXPECT_DOUBLE_EQ(single.eval_(p.x, p.t), 1.0);
}

TEST(VolatilityBucketTest, ExponentialBumpOfOneNode) {
    const Grid1D grid(std::vector<double>{0.6, 0.8, 1.0, 1.25, 1.5});
    // The bump peaks at the middle of its support, exp(-scale): at node 0.8
    // between 0.6 and 1.0, not at node 1.0 between 0.8 and 1.25.
    EXPECT_NEAR(SimpleExponentialLocalSupportBucket::eval1D_(1, 0.8, grid, 2.0), std::exp(-2.0), 1e-16);
    EXPECT_NEAR(SimpleExponentialLocalSupportBucket::eval1D_(2, 1.0, grid, 2.0), bump(1.0, 0.8, 1.25, 2.0), 1e-16);
    EXPECT_LT(SimpleExponentialLocalSupportBucket::eval1D_(2, 1.0, grid, 2.0), std::exp(-2.0));
    EXPECT_NEAR(SimpleExponentialLocalSupportBucket::eval1D_(2, 0.9, grid, 2.0), bump(0.9, 0.8, 1.25, 2.0), 1e-16);
    EXPECT_EQ(SimpleExponentialLocalSupportBucket::eval1D_(2, 0.8, grid, 2.0), 0.0);
    EXPECT_EQ(SimpleExponentialLocalSupportBucket::eval1D_(0, 0.6, grid, 2.0), 0.0);  // end nodes carry no bump
    EXPECT_EQ(SimpleExponentialLocalSupportBucket::eval1D_(4, 1.5, grid, 2.0), 0.0);
    EXPECT_RAISES(SimpleExponentialLocalSupportBucket::eval1D_(1, 0.59, grid, 2.0),
                  "Exception X-values outside of boundary.");
    EXPECT_RAISES(SimpleExponentialLocalSupportBucket::eval1D_(1, 1.51, grid, 2.0),
                  "Exception X-values outside of boundary.");
}

TEST(VolatilityBucketTest, SetRefusesIndicesBeyondTheBuckets) {
    RBFBucket rbf(kStrikes, kMaturities, 0.01, 1.0, 1.0);
    SimpleExponentialLocalSupportBucket exp(kStrikes, kMaturities, 0.01, 1.0, 1.0);
    for (BaseBucket* b : std::vector<BaseBucket*>{&rbf, &exp}) {
        b->set(2, 3);
        // The exponential kernel's extended grids have two more nodes: they do not count.
        EXPECT_RAISES(b->set(3, 0), "Exception Strike-index for bucket larger than strike grid.");
        EXPECT_RAISES(b->set(4, 9), "Exception Strike-index for bucket larger than strike grid.");
        EXPECT_RAISES(b->set(0, 4), "Exception Expiry-index for bucket larger than strike grid.");
        EXPECT_EQ(b->getStrikeIndex(), 2u);
        EXPECT_EQ(b->getMaturityIndex(), 3u);
    }
    EXPECT_RAISES(exp.evalBucket_(3, 0, 1.0, 1.0), "Exception Strike-index for bucket larger than strike grid.");
}

TEST(VolatilityBucketTest, KernelConstructionErrors) {
    typedef std::function<void(const std::vector<double>&, const std::vector<double>&, double, double)> Make;
    const std::vector<std::pair<std::string, Make>> kernels = {
        {"rbf", [](const std::vector<double>& x, const std::vector<double>& t, double xs,
                   double ts) { RBFBucket(x, t, 0.01, xs, ts); }},
        {"exponential", [](const std::vector<double>& x, const std::vector<double>& t, double xs, double ts) {
             SimpleExponentialLocalSupportBucket(x, t, 0.01, xs, ts);
         }}};
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.first);
        EXPECT_RAISES(k.second({}, {1.0}, 1.0, 1.0), "Assertion failed Empty x-buckets not allowed!");
        EXPECT_RAISES(k.second({}, {}, 1.0, 1.0), "Assertion failed Empty x-buckets not allowed!");
        EXPECT_RAISES(k.second({1.0}, {}, 1.0, 1.0), "Assertion failed Empty t-buckets not allowed!");
        EXPECT_RAISES_STARTING(k.second({1.0, 1.0}, {1.0}, 1.0, 1.0),
                               "Exception Error: gridpoints are not monotonically increasing");
        EXPECT_RAISES_STARTING(k.second({1.0}, {2.0, 1.0}, 1.0, 1.0),
                               "Exception Error: gridpoints are not monotonically increasing");
        EXPECT_RAISES_STARTING(k.second({1.0, INFINITY}, {1.0}, 1.0, 1.0),
                               "Assertion failed x-buckets must be finite numbers");
        EXPECT_RAISES_STARTING(k.second({1.0}, {1.0}, NAN, 1.0),
                               "Assertion failed xScale must be a finite number >= 0");
        EXPECT_RAISES_STARTING(k.second({1.0}, {1.0}, 1.0, -1.0),
                               "Assertion failed tScale must be a finite number >= 0");
    }
    // A single exponential bucket is mirrored about 0 and must be positive.
    EXPECT_RAISES_STARTING(SimpleExponentialLocalSupportBucket({0.0}, {1.0}, 0.01, 1.0, 1.0),
                           "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_RAISES_STARTING(SimpleExponentialLocalSupportBucket({1.0}, {-0.5}, 0.01, 1.0, 1.0),
                           "Exception Error: gridpoints are not monotonically increasing");
}

}  // namespace VolatilityBucketTestUnit
}  // namespace
