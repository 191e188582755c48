#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/TransitionMatrix.h"

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::expectMatrixNear;
using TessrinTest::squareMatrix;

const Matrix kRating = squareMatrix(3, {0.90, 0.08, 0.02, 0.05, 0.85, 0.10, 0.0, 0.0, 1.0});

}  // namespace

TEST(TransitionMatrix, Validity) {
    const struct {
        Matrix P;
        bool valid;
    } cases[] = {
        {kRating, true},
        {squareMatrix(1, {1}), true},
        {squareMatrix(2, {0.5, 0.5 + 2e-10, 0, 1}), false},       // row sum 1 + 2e-10
        {squareMatrix(2, {0.5, 0.5 + 5e-11, 0, 1}), true},        // row sum 1 + 5e-11
        {squareMatrix(2, {1.1, -0.1, 0, 1}), false},              // entries outside [0, 1]
        {squareMatrix(2, {0.5, 0.5, 1e-9, 1 - 1e-9}), false},     // default state not absorbing
        {Matrix(2, 3, 0.0), false},
        {Matrix(0, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(TransitionMatrixBase::isValidTransitionMatrix(c.P), c.valid);

    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {-0.1, 0.1, 0, 0})));
    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(Matrix(0, 0)));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {0.1, -0.1, 0, 0})));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {-0.1, 0.2, 0, 0})));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(Matrix(1, 2, 0.0)));
}

TEST(TransitionMatrix, ExponentialClosedForms) {
    Matrix E;
    TransitionMatrixBase::exp(E, Matrix(3, 3, 0.0), 2.5);
    expectMatrixNear(E, boost::numeric::ublas::identity_matrix<double>(3), 0.0);
    TransitionMatrixBase::exp(E, kRating, 0.0);
    expectMatrixNear(E, boost::numeric::ublas::identity_matrix<double>(3), 0.0);
    // Two-state chain with rates a (0 -> 1) and b (1 -> 0).
    const double a = 0.3, b = 0.2, t = 1.7, s = a + b;
    TransitionMatrixBase::exp(E, squareMatrix(2, {-a, a, b, -b}), t);
    const double decay = std::exp(-s * t);
    expectMatrixNear(E, squareMatrix(2, {(b + a * decay) / s, a * (1 - decay) / s, b * (1 - decay) / s, (a + b * decay) / s}),
               1e-14);
    EXPECT_RAISES(TransitionMatrixBase::exp(E, Matrix(2, 3), 1.0),
                  "Exception Cannot compute exp for a non-squared matrix.");
}

TEST(TransitionMatrix, LogarithmAndGenerator) {
    Matrix L;
    TransitionMatrixBase::log(L, boost::numeric::ublas::identity_matrix<double>(3));
    expectMatrixNear(L, Matrix(3, 3, 0.0), 0.0);
    TransitionMatrixBase::computeGenerator(L, boost::numeric::ublas::identity_matrix<double>(3));
    expectMatrixNear(L, Matrix(3, 3, 0.0), 0.0);
    TransitionMatrixBase::computeGenerator(L, squareMatrix(1, {1}));
    expectMatrixNear(L, squareMatrix(1, {0}), 0.0);

    // log of the two-state closed form recovers the rates.
    const double a = 0.3, b = 0.2, s = a + b, decay = std::exp(-s);
    const Matrix P = squareMatrix(2, {(b + a * decay) / s, a * (1 - decay) / s, b * (1 - decay) / s, (a + b * decay) / s});
    TransitionMatrixBase::log(L, P);
    expectMatrixNear(L, squareMatrix(2, {-a, a, b, -b}), 1e-13);

    Matrix Q, E;
    TransitionMatrixBase::computeGenerator(Q, kRating);
    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(Q));
    TransitionMatrixBase::exp(E, Q, 1.0);
    expectMatrixNear(E, kRating, 2e-3);  // regularisation moved the small negative entry
}

TEST(TransitionMatrix, GeneratorRoundTripWithoutRegularisation) {
    const Matrix P = squareMatrix(3, {0.95, 0.04, 0.01, 0.03, 0.92, 0.05, 0.0, 0.0, 1.0});
    Matrix Q, E;
    TransitionMatrixBase::computeGenerator(Q, P);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_GE(Q(i, j), 0.0);
            }
    TransitionMatrixBase::exp(E, Q, 1.0);
    expectMatrixNear(E, P, 1e-14);
}

TEST(TransitionMatrix, RegularisationAndErrors) {
    Matrix Q = squareMatrix(3, {-0.1, -0.05, 0.15, 0.2, -0.2, 0.0, 0, 0, 0});
    Matrix row = squareMatrix(3, {0, 0, 0, -0.1, -0.05, 0.15, 0, 0, 0});  // diagonal in the middle
    TransitionMatrixBase::regularizeGeneratorDA(row);
    EXPECT_EQ(row(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(row(1, 1), -0.15);
    EXPECT_EQ(row(1, 2), 0.15);

    Matrix L(2, 2, 7.0);
    EXPECT_RAISES(TransitionMatrixBase::computeGenerator(L, squareMatrix(2, {0.5, 0.5, 0.1, 0.9})),
                  "Exception Given matrix is not a valid transition matrix.");
    EXPECT_EQ(L(0, 0), 7.0);
    EXPECT_RAISES(TransitionMatrixBase::log(L, Matrix(2, 3)), "Exception Cannot compute log for a non-squared matrix.");
    // A row whose diagonal is below 0.5: P - I has norm 1.6 but spectral
    // radius 0.8, and the series converges to the logarithm.
    TransitionMatrixBase::computeGenerator(L, squareMatrix(2, {0.2, 0.8, 0, 1}));
    expectMatrixNear(L, squareMatrix(2, {std::log(0.2), -std::log(0.2), 0, 0}), 1e-11);
    // Spectral radius 0.95: (P - I)^k = (-0.95)^(k-1) (P - I), so the last
    // term has the norm 0.95^98 * 1.9 / 99.
    const auto message = [](double lastTerm) {
        std::ostringstream os;
        os << "Exception Cannot compute log: the series does not converge, the norm of its last term " << lastTerm
           << " is not below 1e-10.";
        return os.str();
    };
    EXPECT_RAISES(TransitionMatrixBase::computeGenerator(L, squareMatrix(2, {0.05, 0.95, 0, 1})),
                  message(std::pow(0.95, 98) * 1.9 / 99));
    // An eigenvalue -1 of P: (P - I)^k = (-2)^(k-1) (P - I) grows.
    const Matrix before = L;
    EXPECT_RAISES(TransitionMatrixBase::log(L, squareMatrix(2, {0, 1, 1, 0})), message(std::pow(2.0, 99) / 99));
    expectMatrixNear(L, before, 0.0);  // untouched
}
