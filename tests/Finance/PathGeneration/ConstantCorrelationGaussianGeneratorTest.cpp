#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/ForkedChild.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"

namespace {
namespace ConstantCorrelationGaussianGeneratorTestUnit {

using Zureduzad::Finance::PathGeneration::ConstantCorrelationGaussianGenerator;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

Matrix matrixOf(const std::vector<std::vector<double> >& rows) {
    Matrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
    return m;
}

const StateAccess kNoState = [](std::vector<double>&, std::size_t) {};
const Grid1D kGrid(std::vector<double>{0.0, 0.25, 1.0});

// Sample means and covariances of 10^6 draws against dt * C, each within
// four standard errors of the estimator (normal fourth moments).
TEST(ConstantCorrelationGaussianGenerator, MomentsMatchScaledCorrelation) {
    const Matrix c = matrixOf({{1.0, 0.6, -0.3}, {0.6, 1.0, 0.2}, {-0.3, 0.2, 1.0}});
    ConstantCorrelationGaussianGenerator g(c, false, 17);
    g.set(0, 1, kGrid, 0, nullptr);
    g.setTime(1, kNoState);
    const double dt = 0.75;
    const std::size_t n = 1000000;
    std::vector<double> sum(3, 0.0), x(3);
    Matrix sumsq(3, 3, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        g.draw(x.data(), k, kNoState);
        for (int i = 0; i < 3; ++i) {
            sum[i] += x[i];
            for (int j = 0; j < 3; ++j) sumsq(i, j) += x[i] * x[j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sum[i] / n, 0.0, 4.0 * std::sqrt(dt / n)) << i;
        for (int j = 0; j < 3; ++j) {
            const double target = dt * c(i, j);
            const double se = dt * std::sqrt((c(i, i) * c(j, j) + c(i, j) * c(i, j)) / n);
            EXPECT_NEAR(sumsq(i, j) / n, target, 4.0 * se) << i << "," << j;
        }
    }
}

// A one-by-one matrix gives L = 1 whatever it holds; the numbers are boost's
// normal distribution over mt19937 seeded with threadIndex + threads * seed.
TEST(ConstantCorrelationGaussianGenerator, ScalarDrawsAreBoostNormalsTimesRootStep) {
    struct Case {
        std::size_t thread, threads;
        std::uint64_t seed;
        std::uint32_t engineSeed;
    };
    for (const Case& cs : {Case{0, 1, 5, 5}, Case{0, 2, 1, 2}, Case{1, 2, 1, 3}, Case{3, 4, 0, 3},
                           Case{1, 2, 0x80000000ull, 1}}) {
        ConstantCorrelationGaussianGenerator g(matrixOf({{0.7}}), false, cs.seed);
        EXPECT_EQ(g.getCholeskyDecompOfCurrentProxyCorrelationMatrix()(0, 0), 1.0);
        g.set(cs.thread, cs.threads, kGrid, 10, nullptr);
        boost::random::mt19937 engine(cs.engineSeed);
        boost::random::normal_distribution<double> normal(0.0, 1.0);
        for (std::size_t e = 0; e < 2; ++e) {
            g.setTime(e, kNoState);
            for (int k = 0; k < 5; ++k) {
                double x = 0.0;
                g.draw(&x, k, kNoState);
                EXPECT_EQ(x, normal(engine) * std::sqrt(kGrid[e + 1] - kGrid[e])) << cs.engineSeed;
            }
        }
    }
}

TEST(ConstantCorrelationGaussianGenerator, IdentityGivesIndependentDrawsOfVarianceDt) {
    Matrix id(2, 2, 0.0);
    id(0, 0) = id(1, 1) = 1.0;
    ConstantCorrelationGaussianGenerator g(id, false, 3);
    g.set(0, 1, kGrid, 0, nullptr);
    g.setTime(0, kNoState);
    double x[2];
    g.draw(x, 0, kNoState);
    EXPECT_EQ(x[0], g.independentDraws()[0] * 0.5);
    EXPECT_EQ(x[1], g.independentDraws()[1] * 0.5);
}

// Fresh and negated draws alternate over successive calls, across paths and
// time indices; set and setTime do not reset the alternation.
TEST(ConstantCorrelationGaussianGenerator, AntitheticAlternation) {
    const Matrix c = matrixOf({{1.0, 0.5}, {0.5, 1.0}});
    ConstantCorrelationGaussianGenerator anti(c, true, 42), plain(c, false, 42);
    anti.set(0, 1, kGrid, 0, nullptr);
    plain.set(0, 1, kGrid, 0, nullptr);
    std::vector<std::vector<double> > got;
    for (std::size_t e = 0; e < 2; ++e) {
        anti.setTime(e, kNoState);
        plain.setTime(e, kNoState);
        for (int k = 0; k < 3; ++k) {
            std::vector<double> x(2);
            anti.draw(x.data(), k, kNoState);
            got.push_back(x);
        }
    }
    ASSERT_EQ(got.size(), 6u);
    for (std::size_t k = 1; k < got.size(); k += 2) {
        EXPECT_EQ(got[k][0], -got[k - 1][0]);
        EXPECT_EQ(got[k][1], -got[k - 1][1]);
    }
    // the fresh draws use the engine as the plain generator does, one vector per pair
    plain.setTime(0, kNoState);
    std::vector<double> y(2);
    plain.draw(y.data(), 0, kNoState);
    EXPECT_EQ(y[0], got[0][0]);
    EXPECT_EQ(y[1], got[0][1]);
    // the constant model's generator never negates: two draws differ
    std::vector<double> y2(2);
    plain.draw(y2.data(), 1, kNoState);
    EXPECT_NE(y2[0], -y[0]);
}

TEST(ConstantCorrelationGaussianGenerator, ClonesContinueTheSequenceAndBatchDrawsMatch) {
    const Matrix c = matrixOf({{1.0, 0.3}, {0.3, 1.0}});
    ConstantCorrelationGaussianGenerator g(c, true, 9);
    g.set(1, 3, kGrid, 0, nullptr);
    g.setTime(1, kNoState);
    double x[2];
    g.draw(x, 0, kNoState);  // leaves a negation pending
    auto copy = g.clone();
    std::vector<double> a(2 * 7), b(2 * 7);
    for (int k = 0; k < 7; ++k) g.draw(&a[2 * k], k, kNoState);
    copy->drawPaths(b.data(), 2, 0, 7, kNoState);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b[0], -x[0]);

    // two clones given the same set() produce the same numbers
    auto c1 = g.clone(), c2 = g.clone();
    c1->set(2, 3, kGrid, 0, nullptr);
    c2->set(2, 3, kGrid, 0, nullptr);
    c1->setTime(0, kNoState);
    c2->setTime(0, kNoState);
    for (int k = 0; k < 4; ++k) {
        double u[2], v[2];
        c1->draw(u, k, kNoState);
        c2->draw(v, k, kNoState);
        EXPECT_EQ(u[0], v[0]);
        EXPECT_EQ(u[1], v[1]);
    }
}

// Block draws take shortcuts (no antithetic state, one dimension): for every
// dimension and flag they give the numbers of single draws, bit for bit, in
// blocks of any size and stride, and leave the generator where single draws
// leave it.
TEST(ConstantCorrelationGaussianGenerator, BlockDrawsEqualSingleDraws) {
    const std::vector<Matrix> correlations = {matrixOf({{1.0}}), matrixOf({{1.0, -0.4}, {-0.4, 1.0}}),
                                              matrixOf({{1.0, 0.2, 0.5}, {0.2, 1.0, 0.3}, {0.5, 0.3, 1.0}})};
    for (const Matrix& c : correlations) {
        for (bool antithetic : {false, true}) {
            const std::size_t n = c.size1(), stride = n + 2;
            ConstantCorrelationGaussianGenerator single(c, antithetic, 17), block(c, antithetic, 17);
            single.set(1, 2, kGrid, 0, nullptr);
            block.set(1, 2, kGrid, 0, nullptr);
            std::size_t path = 0;
            for (std::size_t e = 0; e < 2; ++e) {
                single.setTime(e, kNoState);
                block.setTime(e, kNoState);
                for (std::size_t count : {5u, 0u, 1u, 64u, 3u}) {
                    std::vector<double> a(count * stride, 7.0), b(count * stride, 7.0);
                    for (std::size_t k = 0; k < count; ++k) single.draw(&a[k * stride], path + k, kNoState);
                    block.drawPaths(b.data(), stride, path, count, kNoState);
                    path += count;
                    EXPECT_EQ(a, b) << n << " " << antithetic << " " << count;
                    EXPECT_EQ(single.independentDraws(), block.independentDraws()) << n << " " << antithetic;
                }
            }
            // the state left behind (engine, last draw, pending negation) continues alike
            auto a = single.clone(), b = block.clone();
            for (int k = 0; k < 3; ++k) {
                std::vector<double> u(n), v(n);
                a->draw(u.data(), 0, kNoState);
                b->draw(v.data(), 0, kNoState);
                EXPECT_EQ(u, v) << n << " " << antithetic << " " << k;
            }
        }
    }
}

TEST(ConstantCorrelationGaussianGenerator, Failures) {
    ConstantCorrelationGaussianGenerator g(matrixOf({{1.0}}), false, 1);
    g.set(0, 1, kGrid, 0, nullptr);
    EXPECT_RAISES(g.setTime(2, kNoState), "Exception Error invalid time index 2 2");
    // Each failure names the matrix, what is wrong with it and what to change.
    const std::pair<Matrix, std::string> cases[] = {
        {matrixOf({{1.0, 1.0}, {1.0, 1.0}}),
         ": the correlation matrix [[1, 1], [1, 1]] is not positive definite: row 0 and row 1 (1) move as one; give "
         "correlations strictly between -1 and 1 (e.g. 0.99 for 1), or drop one name of each such pair"},
        {matrixOf({{1.0, -1.0, 0.5}, {-1.0, 1.0, 0.0}, {0.5, 0.0, 1.0}}),
         ": the correlation matrix [[1, -1, 0.5], [-1, 1, 0], [0.5, 0, 1]] is not positive definite: row 0 and row 1 "
         "(-1) move as one; give correlations strictly between -1 and 1 (e.g. 0.99 for 1), or drop one name of each "
         "such pair"},
        // det = 1 - 3 * 0.81 - 2 * 0.729 < 0: no pair at 1, yet no correlation matrix.
        {matrixOf({{1.0, 0.9, -0.9}, {0.9, 1.0, 0.9}, {-0.9, 0.9, 1.0}}),
         ": the correlation matrix [[1, 0.9, -0.9], [0.9, 1, 0.9], [-0.9, 0.9, 1]] is not positive definite: its "
         "correlations contradict one another; change them to a consistent set (e.g. move the largest ones towards "
         "0)"},
        {matrixOf({{1.0, 2.0}, {2.0, 1.0}}),
         ": the correlation matrix [[1, 2], [2, 1]] is not positive definite: row 0 and row 1 (2) move as one; give "
         "correlations strictly between -1 and 1 (e.g. 0.99 for 1), or drop one name of each such pair"},
        {matrixOf({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}),
         ": the correlation matrix has 2 rows and 3 columns; give one row and one column per underlying"},
        {matrixOf({{1.0, 0.0}}), ": the correlation matrix has 1 rows and 2 columns; give one row and one column per "
                                 "underlying"},
    };
    for (const auto& c : cases)
        EXPECT_RAISES(ConstantCorrelationGaussianGenerator(c.first, false, 1),
                      "Exception Cholesky decomposition failed" + c.second);
    // With one name per row, the pairs are named; past six rows the matrix is not printed.
    const std::string seven =
        ConstantCorrelationGaussianGenerator::whyNotFactored(Matrix(7, 7, 1.0), {"A", "B", "C", "D", "E", "F", "G"});
    EXPECT_EQ(seven.rfind(": the correlation matrix of A, B, C, D, E, F, G is not positive definite: A and B (1), A "
                          "and C (1), ",
                          0),
              0u)
        << seven;
    EXPECT_NE(seven.find(", F and G (1) move as one; "), std::string::npos) << seven;
    ConstantCorrelationGaussianGenerator empty(4);
    EXPECT_EQ(empty.dimension(), 0u);
    EXPECT_EQ(empty.seed(), 4u);
}

// The memory a generator and its clone hold (three matrices of n by n each)
// is what the check estimates before they are made, within 15 %, at three
// sizes and from each size to the next.
TEST(ConstantCorrelationGaussianGenerator, MemoryEstimateIsTheMemoryHeld) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer holds memory of its own";
    std::vector<TessrinTest::HeldMemory> held;
    for (const std::size_t n : {500, 1000, 2000}) {
        Matrix c(n, n, 0.5);
        for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
        held.push_back(TessrinTest::heldMemoryOf([&c] {
            ConstantCorrelationGaussianGenerator g(c, true, 3);
            const auto copy = g.clone();
        }));
        ASSERT_GT(held.back().held, 0.0) << n;
    }
    TessrinTest::expectEstimatesHeld(held);
}

// A matrix too large for the memory left is refused with its size, and a
// failed allocation is not taken for a matrix that has no factor.
TEST(ConstantCorrelationGaussianGenerator, RefusesAMatrixNoMemoryHolds) {
    // 0: refused by the check, naming the matrix; 2: a bare allocation
    // failure; 3: another error; 1: made.
    const int outcome = TessrinTest::exitCodeOfChild([] {
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        Matrix c(5000, 5000, 0.0);
        for (std::size_t i = 0; i < 5000; ++i) c(i, i) = 1.0;
        // Room for 256 MiB more than the process maps: the matrix is made,
        // the generator's three copies of it are not.
        struct rlimit limit;
        ::getrlimit(RLIMIT_AS, &limit);
        std::ifstream statm("/proc/self/statm");
        double pages = 0.0;
        statm >> pages;
        limit.rlim_cur = static_cast<rlim_t>(pages * static_cast<double>(::sysconf(_SC_PAGE_SIZE))) + (rlim_t(256) << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            ConstantCorrelationGaussianGenerator g(c, true, 3);
        } catch (const std::bad_alloc&) {
            return 2;
        } catch (const std::exception& e) {
            const std::string what = e.what();
            return what.find("ConstantCorrelationGaussianGenerator: the correlation matrix of 5000 dimensions with "
                             "its Cholesky factor, scaled and not needs 0.5588 GiB for 7.5e+07 values") !=
                           std::string::npos
                       ? 0
                       : 3;
        }
        return 1;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace ConstantCorrelationGaussianGeneratorTestUnit
}  // namespace
