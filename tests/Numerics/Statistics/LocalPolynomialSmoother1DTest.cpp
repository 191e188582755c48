#include <cmath>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Statistics/LocalPolynomialSmoother1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalPolynomialSmoother1DTestUnit {

using namespace Zureduzad::Numerics::Statistics;

namespace {

class UnitKernel : public Kernel1D {
public:
    double weight(double, double) const override { return 1.0; }
};

// Gaussian kernel of bandwidth h.
class GaussianKernel : public Kernel1D {
public:
    explicit GaussianKernel(double h) : h_(h) {}
    double weight(double x, double x0) const override { return std::exp(-0.5 * (x - x0) * (x - x0) / (h_ * h_)); }

private:
    double h_;
};

}  // namespace

TEST(LocalPolynomialSmoother1D, StraightLineIsReproduced) {
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 3.5}, w(5, 1.0);
    std::vector<double> y(5);
    for (std::size_t i = 0; i < 5; ++i) y[i] = 2.0 - 0.75 * x[i];
    std::vector<double> result(5);
    LocalPolynomialSmoother1D::eval(result, x, y, w, 1);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(result[i], y[i], 1e-14);

    const UnitKernel kernel;
    const LocalPolynomialSmoother1D slope(kernel, x, y, 1, 1);
    EXPECT_EQ(slope.dim(), 5u);
    const std::vector<double> xEval{-1.0, 0.7, 10.0};
    std::vector<double> derivative(3);
    slope.eval(xEval, derivative);
    for (double b : derivative) EXPECT_NEAR(b, -0.75, 1e-14);
}

TEST(LocalPolynomialSmoother1D, LocalQuadraticFitOfAParabola) {
    // A degree-2 fit reproduces a parabola exactly with any kernel: value,
    // first derivative and half the second derivative.
    std::vector<double> x, y;
    for (int i = 0; i < 21; ++i) {
        x.push_back(-1.0 + 0.1 * i);
        y.push_back(1.0 + 2.0 * x.back() + 3.0 * x.back() * x.back());
    }
    const GaussianKernel kernel(0.3);
    const std::vector<double> xEval{-0.45, 0.0, 0.8};
    for (unsigned int order = 0; order <= 2; ++order) {
        const LocalPolynomialSmoother1D smoother(kernel, x, y, 2, order);
        std::vector<double> result(3);
        smoother.eval(xEval, result);
        for (std::size_t k = 0; k < 3; ++k) {
            const double x0 = xEval[k];
            const double expected[] = {1 + 2 * x0 + 3 * x0 * x0, 2 + 6 * x0, 3.0};
            EXPECT_NEAR(result[k], expected[order], 1e-10) << order << " " << x0;
        }
    }
}

TEST(LocalPolynomialSmoother1D, FixedWeightsGiveOneWeightedFit) {
    // Degree 0 with fixed weights: every point gets the weighted mean, also
    // when the data vector is the result vector.
    const std::vector<double> x{0, 1, 2, 3}, w{1, 2, 3, 4};
    std::vector<double> y{4, 0, 2, 1};
    LocalPolynomialSmoother1D::eval(y, x, y, w, 0);
    const double mean = (4 * 1 + 0 * 2 + 2 * 3 + 1 * 4) / 10.0;
    for (double v : y) EXPECT_NEAR(v, mean, 1e-15);
    // Least-squares line through (0, 0), (1, 1), (2, 1): 1/6 + x/2.
    std::vector<double> line{0, 1, 1};
    LocalPolynomialSmoother1D::eval(line, {0, 1, 2}, line, {1, 1, 1}, 1);
    EXPECT_NEAR(line[0], 1.0 / 6, 1e-15);
    EXPECT_NEAR(line[1], 2.0 / 3, 1e-15);
    EXPECT_NEAR(line[2], 7.0 / 6, 1e-15);
}

TEST(LocalPolynomialSmoother1D, ErrorsAndEmptyInput) {
    const UnitKernel kernel;
    const std::vector<double> x{0, 1}, y{0, 1};
    EXPECT_RAISES(LocalPolynomialSmoother1D(kernel, x, y, 0, 1),
                  "Assertion failed The polynomial degree must be equal or larger the the order of the derivative.");
    EXPECT_NO_THROW(LocalPolynomialSmoother1D(kernel, x, y, 1, 1));
    const LocalPolynomialSmoother1D smoother(kernel, x, y, 1, 0);
    std::vector<double> result{7.0};
    EXPECT_RAISES(smoother.eval({0.0, 0.5}, result),
                  "Assertion failed x vector and result vector need to have the same size");
    EXPECT_EQ(result, std::vector<double>{7.0});
    EXPECT_RAISES(LocalPolynomialSmoother1D::eval(result, x, y, {1, 1}, 1),
                  "Assertion failed x vector and result vector need to have the same size");
    EXPECT_EQ(result, std::vector<double>{7.0});
    std::vector<double> empty;
    LocalPolynomialSmoother1D::eval(empty, {}, {}, {}, 1);
    smoother.eval({}, empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace LocalPolynomialSmoother1DTestUnit
}  // namespace
