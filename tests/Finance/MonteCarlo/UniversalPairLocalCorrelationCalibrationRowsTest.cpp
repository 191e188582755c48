#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/TempFolder.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {

namespace UniversalPairLocalCorrelationCalibrationRowsTestUnit {

using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGenerator;
typedef UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;
typedef Calibration::Grid1D Grid1D;
typedef UniversalPairLocalCorrelationGaussianGenerator Generator;

Matrix matrixOf(const std::vector<std::vector<double> >& rows) {
    Matrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
    return m;
}

Matrix filled(std::size_t rows, std::size_t columns, double value) { return Matrix(rows, columns, value); }

std::vector<double> rowOf(const Matrix& m, std::size_t r) {
    std::vector<double> out(m.size2());
    for (std::size_t c = 0; c < m.size2(); ++c) out[c] = m(r, c);
    return out;
}

double quadraticForm(const Matrix& C, const std::vector<double>& z) {
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i)
        for (std::size_t j = 0; j < z.size(); ++j) sum += z[i] * C(i, j) * z[j];
    return sum;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// The generator's correlation of the given spots and scales under the grid values g.
Matrix correlationOf(const std::vector<double>& spots, const std::vector<double>& scales, const Matrix& g,
                     const Grid1D& grid, const Matrix& A, const Matrix& B) {
    Matrix out;
    std::vector<std::size_t> left, right;
    std::vector<double> weights;
    Generator::computeCorrelationMatrix(out, spots, scales, g, grid, A, B, left, right, weights);
    return out;
}

std::vector<double> betaOf(const Matrix& g) {
    std::vector<double> beta;
    for (std::size_t a = 0; a < g.size1(); ++a)
        for (std::size_t b = 0; b < g.size2(); ++b) beta.push_back(g(a, b));
    return beta;
}

// ---------------------------------------------------------------------------
// Path variance rows

// Three constituents (spot and variance each) on a four-node moneyness grid,
// their moneyness below, on, between and above the nodes.
struct LocalCorrelationRowsFixture : ::testing::Test {
    Grid1D grid{std::vector<double>{0.6, 0.9, 1.1, 1.5}};
    std::vector<double> F{100.0, 50.0, 20.0};
    Matrix A = matrixOf({{1.0, 0.3, 0.5}, {0.3, 1.0, -0.2}, {0.5, -0.2, 1.0}});
    Matrix B = matrixOf({{1.0, 0.9, 0.8}, {0.9, 1.0, 0.7}, {0.8, 0.7, 1.0}});
    // (spot, variance) per constituent and path; moneyness
    // (0.5, 0.9, 1.1), (1.0, 1.2, 2.0), (1.3, 0.6, 1.25), (0.7, 1.0, 1.6).
    Matrix states = matrixOf({{50.0, 0.04, 45.0, 0.09, 22.0, 0.16},
                              {100.0, 0.05, 60.0, 0.02, 40.0, 0.3},
                              {130.0, 0.01, 30.0, 0.25, 25.0, 0.12},
                              {70.0, 0.07, 50.0, 0.11, 32.0, 0.06}});
    std::vector<double> dividends{2.0, 1.0, 0.5};
    Matrix weights = matrixOf({{0.5, 1.0, 2.0}, {0.4, 1.1, 1.9}, {0.6, 0.9, 2.1}, {0.5, 1.2, 1.7}});

    // A symmetric correlation function with distinct values on the grid.
    Matrix G() const {
        Matrix g(4, 4);
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t b = 0; b < 4; ++b) g(a, b) = 0.3 + 0.1 * (a + b) + 0.05 * a * b;
        return g;
    }
    std::vector<double> diffusion(std::size_t p) const {
        std::vector<double> z(3);
        for (std::size_t j = 0; j < 3; ++j)
            z[j] = (states(p, 2 * j) - dividends[j]) * weights(p, j) * std::sqrt(states(p, 2 * j + 1));
        return z;
    }
    std::vector<double> spots(std::size_t p) const { return {states(p, 0), states(p, 2), states(p, 4)}; }
};

TEST_F(LocalCorrelationRowsFixture, RowsMakeThePathVarianceAffineInTheGridValues) {
    Matrix UA, UB, UD, M, UBslow, Mslow;
    Calibration::buildUandM(UA, UB, UD, M, states, dividends, weights, A, B, F, grid);
    Calibration::buildUandM_slow(UBslow, Mslow, states, dividends, weights, A, B, F, grid);
    ASSERT_EQ(M.size1(), 4u);
    ASSERT_EQ(M.size2(), 16u);
    const std::vector<double> beta = betaOf(G());
    const std::vector<double> ones(16, 1.0);
    for (std::size_t p = 0; p < 4; ++p) {
        const std::vector<double> z = diffusion(p);
        const double scale = quadraticForm(A, z);
        EXPECT_NEAR(UA(p, 0), scale, 1e-12 * scale) << p;
        EXPECT_NEAR(UB(p, 0), quadraticForm(B, z), 1e-12 * scale) << p;
        EXPECT_NEAR(UD(p, 0), dot(z, z), 1e-12 * scale) << p;
        // z^T rho(G) z of the generator's own correlation matrix.
        const Matrix rho = correlationOf(spots(p), F, G(), grid, A, B);
        EXPECT_NEAR(UB(p, 0) + dot(rowOf(M, p), beta), quadraticForm(rho, z), 1e-12 * scale) << p;
        // g = 1 everywhere gives back the base correlation.
        EXPECT_NEAR(UB(p, 0) + dot(rowOf(M, p), ones), UA(p, 0), 1e-12 * scale) << p;
        EXPECT_NEAR(UBslow(p, 0), UB(p, 0), 1e-12 * scale) << p;
        for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(Mslow(p, k), M(p, k), 1e-12 * scale) << p << " " << k;
    }
}

TEST(LocalCorrelationRows, PairValuesLandOnTheNodesOfTheirMoneyness) {
    const Grid1D grid{std::vector<double>{0.8, 1.0, 1.25}};
    const Matrix A = matrixOf({{1.0, 0.2}, {0.2, 1.0}});
    const Matrix B = filled(2, 2, 1.0);
    const Matrix Z = matrixOf({{0.5, 2.0}});
    // Each off-diagonal pair value is (0.2 - 1) 0.5 2 = -0.8, two ordered pairs.
    struct Case {
        double spot0, spot1;
        std::vector<std::size_t> positions;  // where the pairs land, each with -0.8
    };
    const Case cases[] = {
        {0.5, 0.7, {0, 0}},   // both below the grid: node (0, 0)
        {2.0, 1.5, {8, 8}},   // both above: node (2, 2)
        {0.5, 1.5, {2, 6}},   // one below, one above: (0, 2) and (2, 0)
        {1.0, 0.1, {3, 1}},   // on the interior node 1 (its left hat has weight 0): (1, 0) and (0, 1)
    };
    for (const Case& c : cases) {
        const Matrix states = matrixOf({{c.spot0, 0.04, c.spot1, 0.09}});
        Matrix ZAZ, ZBZ, ZZ, MZ;
        Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, Z, states, A, B, {1.0, 1.0}, grid, 1);
        std::vector<double> expected(9, 0.0);
        for (std::size_t position : c.positions) expected[position] += -0.8;
        for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(MZ(0, k), expected[k], 1e-15) << c.spot0 << " " << k;
        EXPECT_DOUBLE_EQ(ZAZ(0, 0), 0.25 + 4.0 + 2 * 0.2);
        EXPECT_DOUBLE_EQ(ZBZ(0, 0), 0.25 + 4.0 + 2 * 1.0);
        EXPECT_DOUBLE_EQ(ZZ(0, 0), 4.25);
    }
}

TEST(LocalCorrelationRows, EqualCorrelationsAndSingleConstituentsGiveNoGridTerms) {
    const Grid1D grid{std::vector<double>{0.8, 1.2}};
    const Matrix A = matrixOf({{1.0, 0.4}, {0.4, 1.0}});
    Matrix ZAZ, ZBZ, ZZ, MZ;
    Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, matrixOf({{1.0, -3.0}, {0.5, 0.5}}),
                             matrixOf({{1.0, 0.1, 0.9, 0.2}, {1.1, 0.1, 0.8, 0.2}}), A, A, {1.0, 1.0}, grid, 1);
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(ZAZ(r, 0), ZBZ(r, 0));
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(MZ(r, k), 0.0);
    }
    EXPECT_DOUBLE_EQ(ZAZ(0, 0), 1.0 + 9.0 - 2 * 3.0 * 0.4);

    Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, matrixOf({{1.0}}), matrixOf({{1.0, 0.04}}), matrixOf({{1.0}}),
                             matrixOf({{1.0}}), {1.0}, grid, 1);
    EXPECT_EQ(ZAZ(0, 0), 1.0);
    EXPECT_EQ(ZBZ(0, 0), 1.0);
    EXPECT_EQ(ZZ(0, 0), 1.0);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(MZ(0, k), 0.0);
}

TEST_F(LocalCorrelationRowsFixture, ConstraintRowsSampleEveryStrideThPath) {
    // Ten paths made of the fixture's four in turn, each with its own Z row.
    Matrix many(10, 6), Z(10, 3);
    for (std::size_t p = 0; p < 10; ++p)
        for (std::size_t c = 0; c < 6; ++c) many(p, c) = states(p % 4, c) * (1.0 + 0.01 * p);
    for (std::size_t p = 0; p < 10; ++p)
        for (std::size_t j = 0; j < 3; ++j) Z(p, j) = 0.1 * p + 0.3 * j - 0.5;
    struct Case {
        std::uint64_t stride;
        std::vector<std::size_t> paths;
    };
    const Case cases[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {3, {0, 3, 6}}, {4, {0, 4}}, {10, {0}}, {11, {}}};
    for (const Case& c : cases) {
        Matrix ZAZ, ZBZ, ZZ, MZ;
        Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, Z, many, A, B, F, grid, c.stride);
        ASSERT_EQ(ZAZ.size1(), c.paths.size()) << c.stride;
        ASSERT_EQ(MZ.size1(), c.paths.size()) << c.stride;
        for (std::size_t r = 0; r < c.paths.size(); ++r) {
            // Row r: Z row r with the moneyness of path r stride.
            const std::size_t p = c.paths[r];
            Matrix one(1, 6), zOne(1, 3);
            for (std::size_t k = 0; k < 6; ++k) one(0, k) = many(p, k);
            for (std::size_t j = 0; j < 3; ++j) zOne(0, j) = Z(r, j);
            Matrix a, b, d, m;
            Calibration::buildZandMZ(a, b, d, m, zOne, one, A, B, F, grid, 1);
            EXPECT_EQ(ZAZ(r, 0), a(0, 0));
            EXPECT_EQ(ZBZ(r, 0), b(0, 0));
            EXPECT_EQ(ZZ(r, 0), d(0, 0));
            EXPECT_EQ(rowOf(MZ, r), rowOf(m, 0)) << c.stride << " " << r;
        }
    }
}

TEST_F(LocalCorrelationRowsFixture, RowBuildersRefuseInconsistentInputs) {
    Matrix UA = filled(1, 1, 7.0), UB = UA, UD = UA, M = UA;
    std::vector<double> mass{7.0};
    const std::vector<double> indexValues(4, 100.0);
    const Grid1D strikes{std::vector<double>{80.0, 120.0}};
    const Matrix Z = filled(4, 3, 0.5);
    const Matrix spotsOnly = filled(4, 3, 1.0);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, Z, Matrix(4, 0), A, B, F, grid, 1); },
         "Error: we need at least spot and vol per constituent, but found only 0 values "},
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, filled(4, 6, 0.5), states, A, B, F, grid, 1); },
         "Error: we need exactly 1 data for Z but found 2 values "},
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, filled(3, 3, 0.5), states, A, B, F, grid, 1); },
         "Error: #rows of Z 3 < 4 sampled paths (stride 1)"},
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, Z, states, A, B, F, grid, 0); },
         "Error: the path stride must be positive"},
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, Z, states, A, B, {1.0, 1.0}, grid, 1); },
         "Error: #moneyness references 2 < #constituents 3"},
        {[&] { Calibration::buildZandMZ(UA, UB, UD, M, Z, states, A, filled(2, 2, 1.0), F, grid, 1); },
         "Error: base correlation 3x3 and worst-case correlation 2x2 must both be 3x3"},
        {[&] { Calibration::buildUandM(UA, UB, UD, M, states, dividends, filled(4, 2, 1.0), A, B, F, grid); },
         "Error: dimension of base correlation matrix 3 does not match #index weights 2"},
        {[&] { Calibration::buildUandM(UA, UB, UD, M, spotsOnly, dividends, weights, A, B, F, grid); },
         "Error: we need at least spot and vol per constituent, but found only 1 values "},
        {[&] { Calibration::buildUandM(UA, UB, UD, M, states, {1.0}, weights, A, B, F, grid); },
         "Error: #dividends 1 != #constituents 3"},
        {[&] { Calibration::buildUandM_slow(UB, M, spotsOnly, dividends, weights, A, B, F, grid); },
         "Error: we need at least spot and vol per constituent, but found only 1 values "},
        {[&] { Calibration::buildUandM_slow(UB, M, states, dividends, filled(3, 3, 1.0), A, B, F, grid); },
         "Error: #paths 4 != #rows of index weights 3"},
        {[&] {
             Calibration::buildPUandPM(UA, UB, UD, M, mass, spotsOnly, dividends, weights, A, B, F, grid, strikes,
                                       indexValues);
         },
         "Error: we need at least spot and vol per constituent, but found only 1 values "},
        {[&] {
             Calibration::buildPUandPM(UA, UB, UD, M, mass, states, dividends, weights, A, B, F, grid, strikes,
                                       {100.0, 100.0, 100.0});
         },
         "Error: #paths 3 != #rows of states 4"},
        {[&] { Calibration::multiplyPxQ(M, mass, strikes, {1.0, 2.0}, filled(3, 2, 1.0)); },
         "Error: #paths 2 != #rows of Q 3"},
    };
    for (const Case& c : cases) EXPECT_RAISES(c.call(), "Exception " + c.message);
    for (const Matrix* m : {&UA, &UB, &UD, &M}) {
        ASSERT_EQ(m->size1(), 1u);
        EXPECT_EQ((*m)(0, 0), 7.0);
    }
    EXPECT_EQ(mass, std::vector<double>{7.0});
}

// ---------------------------------------------------------------------------
// Projection onto the index level

TEST_F(LocalCorrelationRowsFixture, OnePathBetweenTwoStrikesFillsExactlyThoseTwoRows) {
    const Grid1D strikes{std::vector<double>{80.0, 90.0, 100.0, 110.0}};
    const Matrix onePath = matrixOf({rowOf(states, 1)});
    const Matrix oneWeight = matrixOf({rowOf(weights, 1)});
    Matrix PUA, PUB, PUD, PM, UA, UB, UD, M;
    std::vector<double> mass;
    Calibration::buildPUandPM(PUA, PUB, PUD, PM, mass, onePath, dividends, oneWeight, A, B, F, grid, strikes, {93.0});
    Calibration::buildUandM(UA, UB, UD, M, onePath, dividends, oneWeight, A, B, F, grid);
    ASSERT_EQ(mass.size(), 4u);
    EXPECT_EQ(mass[0], 0.0);
    EXPECT_NEAR(mass[1], 0.7, 1e-15);
    EXPECT_NEAR(mass[2], 0.3, 1e-15);
    EXPECT_EQ(mass[3], 0.0);
    for (std::size_t k : {0u, 3u}) {
        EXPECT_EQ(PUA(k, 0), 0.0);
        EXPECT_EQ(PUB(k, 0), 0.0);
        EXPECT_EQ(PUD(k, 0), 0.0);
        for (std::size_t c = 0; c < 16; ++c) EXPECT_EQ(PM(k, c), 0.0);
    }
    for (std::size_t k : {1u, 2u}) {
        EXPECT_NEAR(PUA(k, 0), UA(0, 0), 1e-12 * UA(0, 0));
        EXPECT_NEAR(PUB(k, 0), UB(0, 0), 1e-12 * UA(0, 0));
        EXPECT_NEAR(PUD(k, 0), UD(0, 0), 1e-12 * UA(0, 0));
        for (std::size_t c = 0; c < 16; ++c) EXPECT_NEAR(PM(k, c), M(0, c), 1e-12 * UA(0, 0)) << k << " " << c;
    }
}

TEST(LocalCorrelationProjection, HatKernelWeightsOfAHandExample) {
    const Grid1D grid{std::vector<double>{1.0, 2.0, 3.0, 4.0}};
    const std::vector<double> x{1.5, 2.0, 3.0, 0.5};
    Matrix P;
    Calibration::computeP(P, grid, x);
    // phi_0 = (0.5, 0, 0, 1), phi_1 = (0.5, 1, 0, 0), phi_2 = (0, 0, 1, 0),
    // phi_3 = 0: each row divided by its sum, the last stays zero.
    const Matrix expected = matrixOf({{1.0 / 3.0, 0.0, 0.0, 2.0 / 3.0},
                                      {1.0 / 3.0, 2.0 / 3.0, 0.0, 0.0},
                                      {0.0, 0.0, 1.0, 0.0},
                                      {0.0, 0.0, 0.0, 0.0}});
    ASSERT_EQ(P.size1(), 4u);
    ASSERT_EQ(P.size2(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(P(k, j), expected(k, j), 1e-15) << k << " " << j;

    Matrix PQ;
    std::vector<double> mass;
    Calibration::multiplyPxQ(PQ, mass, grid, x, matrixOf({{1.0, 10.0}, {2.0, 20.0}, {3.0, 30.0}, {4.0, 40.0}}));
    const std::vector<double> expectedMass{1.5, 1.5, 1.0, 0.0};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(mass[k], expectedMass[k], 1e-15) << k;
    const std::vector<double> expectedFirst{1.0 / 3.0 + 4.0 * 2.0 / 3.0, 1.0 / 3.0 + 2.0 * 2.0 / 3.0, 3.0, 0.0};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(PQ(k, 0), expectedFirst[k], 1e-14) << k;
        EXPECT_NEAR(PQ(k, 1), 10.0 * expectedFirst[k], 1e-13) << k;
    }
}

TEST_F(LocalCorrelationRowsFixture, IndexLevelRowsAreTheKernelAverageOfThePathRows) {
    // Thirteen paths whose index values cover the strike grid unevenly: some
    // below it, one above, several in one cell, none near 130.
    const Grid1D strikes{std::vector<double>{80.0, 90.0, 100.0, 110.0, 120.0, 130.0, 140.0}};
    const std::vector<double> indexValues{70.0, 81.0, 85.5, 88.0, 93.0, 100.0, 104.0,
                                          107.0, 112.0, 118.0, 150.0, 79.0, 96.0};
    const std::size_t paths = indexValues.size();
    Matrix many(paths, 6), manyWeights(paths, 3);
    for (std::size_t p = 0; p < paths; ++p) {
        for (std::size_t c = 0; c < 6; ++c) many(p, c) = states(p % 4, c) * (1.0 + 0.02 * p);
        for (std::size_t j = 0; j < 3; ++j) manyWeights(p, j) = weights(p % 4, j);
    }
    Matrix PUA, PUB, PUD, PM, UA, UB, UD, M;
    std::vector<double> mass;
    Calibration::buildPUandPM(PUA, PUB, PUD, PM, mass, many, dividends, manyWeights, A, B, F, grid, strikes,
                              indexValues);
    Calibration::buildUandM(UA, UB, UD, M, many, dividends, manyWeights, A, B, F, grid);

    // The projection as an explicit matrix, applied to the path rows.
    Matrix P, PUBdirect, PMdirect;
    Calibration::computeP(P, strikes, indexValues);
    Zureduzad::Numerics::LinearAlgebra::multiplyAbyB(PUBdirect, P, UB);
    Zureduzad::Numerics::LinearAlgebra::multiplyAbyB(PMdirect, P, M);
    // And without forming it.
    Matrix PQ;
    std::vector<double> massPQ;
    Calibration::multiplyPxQ(PQ, massPQ, strikes, indexValues, UA);

    ASSERT_EQ(mass.size(), 7u);
    EXPECT_EQ(mass[5], 0.0);  // nobody near 130
    EXPECT_EQ(mass, massPQ);
    double totalMass = 0.0;
    for (double m : mass) totalMass += m;
    EXPECT_NEAR(totalMass, static_cast<double>(paths), 1e-12);
    const double scale = UA(0, 0);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(PUB(k, 0), PUBdirect(k, 0), 1e-12 * scale) << k;
        EXPECT_NEAR(PUA(k, 0), PQ(k, 0), 1e-12 * scale) << k;
        for (std::size_t c = 0; c < 16; ++c) EXPECT_NEAR(PM(k, c), PMdirect(k, c), 1e-12 * scale) << k << " " << c;
    }
    for (std::size_t c = 0; c < 16; ++c) EXPECT_EQ(PM(5, c), 0.0);
    EXPECT_EQ(PUD(5, 0), 0.0);
    // The first node holds the paths at or below it (70 and 79 fully) and
    // those of its cell by their distance to 90: 81 by 0.9, 85.5 by 0.45, 88 by 0.2.
    EXPECT_NEAR(mass[0], 3.55, 1e-12);
}

// ---------------------------------------------------------------------------
// Minimal vectors

// Three constituents with base correlation A (eigenvalues 1.5, 1 and 0.5,
// minimal vector (1, -1, 0)/sqrt 2) and worst case B = 1 on the grid
// (1, 2) with g = 1 except g(2, 2) = 2. A path with every moneyness at 1
// ("low") has rho = A; one with every moneyness at 2 ("high") has
// rho = [[1, 0, -1], [0, 1, -1], [-1, -1, 1]], eigenvalues 1 - sqrt 2, 1 and
// 1 + sqrt 2, minimal vector (1/2, 1/2, 1/sqrt 2).
struct LocalCorrelationMinimalVectorFixture : ::testing::Test {
    Matrix A = matrixOf({{1.0, 0.5, 0.0}, {0.5, 1.0, 0.0}, {0.0, 0.0, 1.0}});
    Matrix B = filled(3, 3, 1.0);
    Grid1D grid{std::vector<double>{1.0, 2.0}};
    Matrix g = matrixOf({{1.0, 1.0}, {1.0, 2.0}});
    Generator generator{A, B, {1.0, 1.0, 1.0}, grid, filled(2, 2, 1.0), false, 1};
    std::vector<double> variances{0.04, 0.09, 0.16};

    const double sqrt2 = std::sqrt(2.0);
    const std::vector<double> lowVector{1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0), 0.0};
    const std::vector<double> highVector{0.5, 0.5, 1.0 / std::sqrt(2.0)};
    const double highRelative = (1.0 - std::sqrt(2.0)) / (1.0 + std::sqrt(2.0));

    // One path per letter, 'L' low and 'H' high.
    Matrix statesOf(const std::string& kinds) const {
        Matrix s(kinds.size(), 6);
        for (std::size_t p = 0; p < kinds.size(); ++p)
            for (std::size_t j = 0; j < 3; ++j) {
                s(p, 2 * j) = kinds[p] == 'H' ? 2.0 : 1.0;
                s(p, 2 * j + 1) = variances[j];
            }
        return s;
    }
    void expectRow(const Matrix& m, std::size_t r, const std::vector<double>& expected) const {
        for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_NEAR(m(r, j), expected[j], 1e-12) << r << " " << j;
    }
};

TEST_F(LocalCorrelationMinimalVectorFixture, TestsEveryStrideThPathAndReportsTheWorst) {
    const std::string kinds = "LHLHLHLHLH";
    struct Case {
        std::uint64_t stride;
        std::size_t misses;
    };
    // Tested paths: all; 0, 2, ..., 8 (all low); 0, 4 (low); 0, 3, 6 (3 high).
    const Case cases[] = {{1, 5}, {2, 0}, {4, 0}, {3, 1}};
    for (const Case& c : cases) {
        Matrix minimal;
        double worst = 0.0;
        const std::string printed = TessrinTest::debugMessagesOf([&] {
            worst = Calibration::computeMinimalvectors(minimal, betaOf(g), 2, statesOf(kinds), generator, c.stride,
                                                       "check");
        });
        ASSERT_EQ(minimal.size1(), 10u);
        ASSERT_EQ(minimal.size2(), 3u);
        for (std::size_t r = 0; r < 10 / c.stride; ++r)
            expectRow(minimal, r, kinds[r * c.stride] == 'H' ? highVector : lowVector);
        for (std::size_t r = 10 / c.stride; r < 10; ++r) expectRow(minimal, r, {0.0, 0.0, 0.0});
        const double expectedWorst = c.misses > 0 ? highRelative : 0.0;
        EXPECT_NEAR(worst, expectedWorst, 1e-12) << c.stride;
        std::ostringstream line;
        line << "check  " << c.misses << " sum " << c.misses * expectedWorst << " min EV " << expectedWorst << "\n";
        EXPECT_EQ(printed, line.str()) << c.stride;
    }
}

// The failing paths are handed back; a check for them only passes the
// definite paths by their Cholesky factor and leaves their rows alone.
TEST_F(LocalCorrelationMinimalVectorFixture, FailingPathsAndACheckForThemOnly) {
    const std::string kinds = "LHLLHLLLHL";
    const Matrix states = statesOf(kinds);
    for (const bool onlyIndefinite : {false, true}) {
        Matrix minimal = filled(10, 3, 9.0);
        std::vector<std::size_t> failing{42};
        const double worst = Calibration::computeMinimalvectors(minimal, betaOf(g), 2, states, generator, 1, "", 0,
                                                                nullptr, &failing, onlyIndefinite);
        EXPECT_NEAR(worst, highRelative, 1e-12);
        EXPECT_EQ(failing, (std::vector<std::size_t>{1, 4, 8}));
        for (std::size_t r = 0; r < 10; ++r) {
            if (kinds[r] == 'H') {
                expectRow(minimal, r, highVector);
            } else {
                expectRow(minimal, r, onlyIndefinite ? std::vector<double>{9.0, 9.0, 9.0} : lowVector);
            }
        }
    }
}

// Checks of the same states that share their nodes find under other grid
// values what a check of their own finds, whichever strides they test: the
// nodes kept are those of each path's own row, looked up when first met.
TEST_F(LocalCorrelationMinimalVectorFixture, ChecksSharingTheirNodesFindWhatTheirOwnFind) {
    Matrix states = statesOf("LHLLHLLLHLLH");
    for (std::size_t j = 0; j < 3; ++j) states(5, 2 * j) = states(9, 2 * j) = 1.0 + 0.25 * static_cast<double>(j + 1);
    const Matrix grids[] = {g, matrixOf({{1.0, 1.5}, {1.5, 2.0}}), matrixOf({{2.0, 1.0}, {1.0, 1.0}}),
                            matrixOf({{1.0, 2.0}, {2.0, 2.0}})};
    // Tested strides in turn (rows of path pairs): 2, 4, 2, 6.
    const std::uint64_t strides[] = {2, 4, 2, 6};
    Calibration::CheckedNodes nodes;
    for (std::size_t k = 0; k < 4; ++k) {
        for (const bool onlyIndefinite : {false, true}) {
            Matrix shared = filled(6, 3, 9.0), own = filled(6, 3, 9.0);
            std::vector<std::size_t> sharedFailing, ownFailing;
            const double sharedWorst = Calibration::computeMinimalvectors(
                shared, betaOf(grids[k]), 2, states, generator, strides[k], "", 2, nullptr, &sharedFailing,
                onlyIndefinite, &nodes);
            const double ownWorst = Calibration::computeMinimalvectors(
                own, betaOf(grids[k]), 2, states, generator, strides[k], "", 2, nullptr, &ownFailing, onlyIndefinite);
            EXPECT_EQ(sharedWorst, ownWorst) << k;
            EXPECT_EQ(sharedFailing, ownFailing) << k;
            for (std::size_t r = 0; r < 6; ++r)
                for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(shared(r, j), own(r, j)) << k << " " << r << " " << j;
        }
    }
    // The high paths fail under g, the first grid.
    std::vector<std::size_t> failing;
    Matrix minimal;
    Calibration::computeMinimalvectors(minimal, betaOf(g), 2, states, generator, 2, "", 2, nullptr, &failing, true,
                                       &nodes);
    EXPECT_EQ(failing, (std::vector<std::size_t>{4, 8}));
}

TEST_F(LocalCorrelationMinimalVectorFixture, ConstraintRowsStayWithTheirPathsWhenTheStridesDiffer) {
    // Rows in blocks of two paths (six rows for twelve paths); a check that
    // tests every fourth path writes paths 0, 4 and 8 into rows 0, 2 and 4.
    const std::string kinds = "LHLLHLLLHLLL";
    const Matrix states = statesOf(kinds);
    Matrix minimal = filled(6, 3, 9.0);
    const double worst =
        Calibration::computeMinimalvectors(minimal, betaOf(g), 2, states, generator, 4, "", 2);
    EXPECT_NEAR(worst, highRelative, 1e-12);
    ASSERT_EQ(minimal.size1(), 6u);
    expectRow(minimal, 0, lowVector);
    expectRow(minimal, 1, {9.0, 9.0, 9.0});
    expectRow(minimal, 2, highVector);
    expectRow(minimal, 3, {9.0, 9.0, 9.0});
    expectRow(minimal, 4, highVector);
    expectRow(minimal, 5, {9.0, 9.0, 9.0});

    // The constraint row of a tested path, read at the checked grid values,
    // is the path's smallest eigenvalue: 1 - sqrt 2 for the high paths 4 and 8.
    Matrix ZAZ, ZBZ, ZZ, MZ;
    Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, minimal, states, A, B, {1.0, 1.0, 1.0}, grid, 2);
    const std::vector<double> beta = betaOf(g);
    EXPECT_NEAR(ZBZ(0, 0) + dot(rowOf(MZ, 0), beta), 0.5, 1e-12);
    EXPECT_NEAR(ZBZ(2, 0) + dot(rowOf(MZ, 2), beta), 1.0 - sqrt2, 1e-12);
    EXPECT_NEAR(ZBZ(4, 0) + dot(rowOf(MZ, 4), beta), 1.0 - sqrt2, 1e-12);

    // A stride that skips block starts cannot be attributed.
    EXPECT_RAISES(Calibration::computeMinimalvectors(minimal, beta, 2, states, generator, 3, "", 2),
                  "Exception Error: the path stride 3 is no multiple of the row stride 2");
}

TEST_F(LocalCorrelationMinimalVectorFixture, MinimalVectorShapesAndErrors) {
    const Matrix states = statesOf("LHLH");
    const std::vector<double> beta = betaOf(g);
    // Neither 4 rows nor 3 columns: replaced by a zero 4 x 3 matrix.
    Matrix replaced = filled(2, 2, 5.0);
    Calibration::computeMinimalvectors(replaced, beta, 2, states, generator, 2, "");
    ASSERT_EQ(replaced.size1(), 4u);
    ASSERT_EQ(replaced.size2(), 3u);
    expectRow(replaced, 0, lowVector);
    expectRow(replaced, 1, lowVector);  // path 2
    expectRow(replaced, 3, {0.0, 0.0, 0.0});

    Matrix wrongColumns = filled(4, 2, 5.0), tooFewRows = filled(1, 3, 5.0);
    EXPECT_RAISES(Calibration::computeMinimalvectors(wrongColumns, beta, 2, states, generator, 1, ""),
                  "Exception Error: the minimal vectors have 4x2 entries, but 4 rows of 3 constituents are needed");
    EXPECT_RAISES(Calibration::computeMinimalvectors(tooFewRows, beta, 2, states, generator, 1, ""),
                  "Exception Error: the minimal vectors have 1x3 entries, but 4 rows of 3 constituents are needed");
    EXPECT_RAISES(Calibration::computeMinimalvectors(tooFewRows, beta, 2, filled(4, 3, 1.0), generator, 1, ""),
                  "Exception Error: we need at least spot and vol per constituent, but found only 1 values ");
    EXPECT_RAISES(Calibration::computeMinimalvectors(tooFewRows, {1.0, 1.0}, 2, states, generator, 1, ""),
                  "Exception Error: #beta 2 != L*L = 4");
    EXPECT_RAISES(Calibration::computeMinimalvectors(tooFewRows, beta, 2, states, generator, 0, ""),
                  "Exception Error: the path stride must be positive");
    EXPECT_EQ(tooFewRows(0, 0), 5.0);
}

TEST_F(LocalCorrelationMinimalVectorFixture, RepairReportOfAFailingPath) {
    TessrinTest::TempDir folder;
    Calibration::RepairReportFiles files;
    files.folder = folder.path();
    Matrix minimal;
    {
        TessrinTest::LogCapture fileOutput(Zureduzad::FILE_OUTPUT);
        testing::internal::CaptureStdout();
        Calibration::computeMinimalvectors(minimal, betaOf(g), 2, statesOf("LH"), generator, 1, "t", 0, &files);
        testing::internal::GetCapturedStdout();
    }
    ASSERT_EQ(files.counter, 1u);
    Matrix report;
    Zureduzad::Numerics::LinearAlgebra::readMatLab(report, folder.file("LOCILLEGAL_0000.dat").c_str());
    ASSERT_EQ(report.size1(), 2u);
    ASSERT_EQ(report.size2(), 5u);
    for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(report(0, c), 0.0);

    // The repair by hand: the eigenvalue 1 - sqrt 2 of e = (1/2, 1/2, 1/sqrt 2)
    // floored at 1e-5, then the rows scaled back to a unit diagonal.
    const Matrix rho = matrixOf({{1.0, 0.0, -1.0}, {0.0, 1.0, -1.0}, {-1.0, -1.0, 1.0}});
    const double lift = 1e-5 - (1.0 - sqrt2);
    Matrix lifted(3, 3), delta(3, 3);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) lifted(i, j) = rho(i, j) + lift * highVector[i] * highVector[j];
    double frobenius = 0.0, basket = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            delta(i, j) = lifted(i, j) / std::sqrt(lifted(i, i) * lifted(j, j)) - rho(i, j);
            frobenius += delta(i, j) * delta(i, j);
            if (i != j) basket += 2.0 * std::sqrt(variances[i]) * 2.0 * std::sqrt(variances[j]) * delta(i, j);
        }
    EXPECT_NEAR(report(1, 0), 6.0, 1e-14);
    EXPECT_NEAR(report(1, 1), highRelative, 1e-12);
    EXPECT_NEAR(report(1, 2), 0.0, 1e-12);
    EXPECT_NEAR(report(1, 3), std::sqrt(frobenius), 1e-9);
    EXPECT_NEAR(report(1, 4), basket / 36.0, 1e-9);
}

TEST_F(LocalCorrelationMinimalVectorFixture, RepairReportFilesAreNumberedPerCalibrationAndNeverOverwritten) {
    TessrinTest::TempDir folder;
    Calibration::RepairReportFiles files;
    files.folder = folder.path();
    const Matrix states = statesOf("LL");
    Matrix minimal;
    auto check = [&](const std::string& label) {
        return TessrinTest::debugMessagesOf([&] { Calibration::computeMinimalvectors(minimal, betaOf(g), 2, states, generator, 1, label, 0, &files); });
    };
    // Below the file level: the line is printed, no file is written.
    {
        TessrinTest::LogCapture info(Zureduzad::INFO);
        EXPECT_EQ(check("below"), "below  0 sum 0 min EV 0\n");
    }
    EXPECT_TRUE(folder.files().empty());
    EXPECT_EQ(files.counter, 0u);
    {
        TessrinTest::LogCapture fileOutput(Zureduzad::FILE_OUTPUT);
        // No label: nothing printed, no file, the counter stays.
        EXPECT_EQ(check(""), "");
        EXPECT_TRUE(folder.files().empty());
        check("a");
        check("b");
        TessrinTest::writeAll(folder.file("LOCILLEGAL_0002.dat"), "someone else's\n");
        check("c");
        // A folder that does not exist: logged, and the check still returns.
        Calibration::RepairReportFiles lost;
        lost.folder = folder.file("missing");
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(
            Calibration::computeMinimalvectors(minimal, betaOf(g), 2, states, generator, 1, "d", 0, &lost));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(folder.files(),
              (std::vector<std::string>{"LOCILLEGAL_0000.dat", "LOCILLEGAL_0001.dat", "LOCILLEGAL_0002.dat",
                                        "LOCILLEGAL_0003.dat"}));
    EXPECT_EQ(TessrinTest::readAll(folder.file("LOCILLEGAL_0002.dat")), "someone else's\n");
    EXPECT_EQ(files.counter, 4u);
    Matrix report;
    Zureduzad::Numerics::LinearAlgebra::readMatLab(report, folder.file("LOCILLEGAL_0003.dat").c_str());
    ASSERT_EQ(report.size1(), 2u);
    for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(report(1, c), 0.0);
}

TEST_F(LocalCorrelationMinimalVectorFixture, CheckWithPerPathMoneynessScales) {
    // Every spot at 1; the scales put path 1 at moneyness 2 (high).
    const Matrix states = statesOf("LLL");
    const Matrix scales = matrixOf({{1.0, 1.0, 1.0}, {0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}});
    Matrix minimal;
    const std::string printed = TessrinTest::debugMessagesOf([&] { Calibration::checkCorrelationMatrices(minimal, betaOf(g), 2, states, scales, generator, 3); });
    std::ostringstream line;
    line << "CheckCorrelation #misses 1 sum " << highRelative << " min EV " << highRelative << "\n";
    EXPECT_EQ(printed, line.str());
    expectRow(minimal, 0, lowVector);
    expectRow(minimal, 1, highVector);
    expectRow(minimal, 2, lowVector);
    EXPECT_RAISES(Calibration::checkCorrelationMatrices(minimal, betaOf(g), 2, states, filled(2, 3, 1.0), generator, 3),
                  "Exception Error: the moneyness scales have 2x3 entries for 3 paths of 3 constituents");
}

// ---------------------------------------------------------------------------
// Shift range and total variances

TEST(LocalCorrelationShiftRange, BoundsOfTheRelativeShift) {
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        Matrix correlation;
        double minimal, maximal, maximalNonNegative, average;
    };
    const Case cases[] = {
        {matrixOf({{1.0, 0.5}, {0.5, 1.0}}), 0.0, 4.0, 2.0, 0.5},
        {matrixOf({{1.0, -0.5}, {-0.5, 1.0}}), 0.0, 4.0 / 3.0, 2.0 / 3.0, -0.5},
        // A pair at 1 bounds nothing; the smallest correlation 0.2 decides.
        {matrixOf({{1.0, 1.0, 0.2}, {1.0, 1.0, 0.6}, {0.2, 0.6, 1.0}}), 0.0, 2.5, 1.25, 1.8 / 3.0},
        // All pairs at 1: no bound at all.
        {filled(2, 2, 1.0), -largest, largest, largest, 1.0},
    };
    for (const Case& c : cases) {
        double low = 7.0, high = 7.0, highNonNegative = 7.0, average = 7.0;
        Calibration::minimalMaximalCorrelationShift(low, high, highNonNegative, average, c.correlation);
        EXPECT_EQ(low, c.minimal);
        EXPECT_NEAR(high, c.maximal, 1e-15 * std::fabs(c.maximal));
        EXPECT_NEAR(highNonNegative, c.maximalNonNegative, 1e-15 * std::fabs(c.maximalNonNegative));
        EXPECT_NEAR(average, c.average, 1e-15);
        // The shift by the bound puts the smallest correlation on -1 (on 0).
        Matrix shifted = c.correlation;
        if (high < largest) {
            testing::internal::CaptureStdout();
            Calibration::shiftCorrelationMatrix(shifted, high, 0.0);
            testing::internal::GetCapturedStdout();
            double smallest = 1.0;
            for (std::size_t i = 0; i < shifted.size1(); ++i)
                for (std::size_t j = 0; j < shifted.size2(); ++j)
                    if (i != j) smallest = std::min(smallest, shifted(i, j));
            EXPECT_NEAR(smallest, -1.0, 1e-14);
        }
    }
    double low = 7.0, high = 7.0, highNonNegative = 7.0, average = 7.0;
    Calibration::minimalMaximalCorrelationShift(low, high, highNonNegative, average, filled(1, 1, 1.0));
    EXPECT_EQ(low, -largest);
    EXPECT_EQ(high, largest);
    EXPECT_EQ(highNonNegative, largest);
    EXPECT_TRUE(std::isnan(average));
    EXPECT_RAISES(Calibration::minimalMaximalCorrelationShift(low, high, highNonNegative, average, filled(2, 3, 0.0)),
                  "Exception input correlation matrix is not quadratic: 2 != 3");
    EXPECT_EQ(low, -largest);
}

// Two constituents with base correlation 0.3 and worst case 1 on the grid
// (0.8, 1.2); three time points, so correlation functions for steps 0 to 2.
struct LocalCorrelationTotalVarianceFixture : ::testing::Test {
    Matrix A = matrixOf({{1.0, 0.3}, {0.3, 1.0}});
    Grid1D grid{std::vector<double>{0.8, 1.2}};
    Generator generator{A, filled(2, 2, 1.0), {1.0, 1.0}, grid, filled(2, 2, 2.0), false, 1};
    Matrix states = matrixOf({{100.0, 0.04, 50.0, 0.09}, {100.0, 0.04, 50.0, 0.09}});
    Matrix weights = matrixOf({{1.0, 2.0}, {0.5, 1.0}});
    // Path 0 at moneyness 0.5 (g = 0.2), path 1 at moneyness 2 (g = 1).
    Matrix scales = matrixOf({{200.0, 100.0}, {50.0, 25.0}});

    LocalCorrelationTotalVarianceFixture() {
        generator.set(0, 1, Grid1D(std::vector<double>{0.0, 0.5, 1.0}), 2, nullptr);
        generator.setG(1, matrixOf({{0.2, 0.6}, {0.6, 1.0}}));
    }
    // z^T C z with the off-diagonal correlation rho.
    double variance(std::size_t p, double rho) const {
        const double z0 = 100.0 * 0.2 * weights(p, 0), z1 = 50.0 * 0.3 * weights(p, 1);
        return z0 * z0 + z1 * z1 + 2.0 * rho * z0 * z1;
    }
};

TEST_F(LocalCorrelationTotalVarianceFixture, SimulatedIndexVarianceFollowsTheGeneratorStep) {
    Matrix total = matrixOf({{1.0}, {2.0}}), instantaneous(2, 1);
    // Step 0: the base correlation, whatever the stored function (g = 2).
    Calibration::updateSimulatedIndexTotalLocalVariances(total, instantaneous, states, scales, weights, 0.25,
                                                         generator);
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_NEAR(instantaneous(p, 0), variance(p, 0.3), 1e-9) << p;
        EXPECT_NEAR(total(p, 0), 1.0 + p + 0.25 * variance(p, 0.3), 1e-9) << p;
    }
    // Step 1: g of each path's moneyness, rho = 1 + g (0.3 - 1).
    const StateAccess unused = [](std::vector<double>&, std::size_t) {};
    generator.setTime(1, unused);
    Calibration::updateSimulatedIndexTotalLocalVariances(total, instantaneous, states, scales, weights, 0.5,
                                                         generator);
    const double rho[] = {1.0 - 0.2 * 0.7, 0.3};
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_NEAR(instantaneous(p, 0), variance(p, rho[p]), 1e-9) << p;
        EXPECT_NEAR(total(p, 0), 1.0 + p + 0.25 * variance(p, 0.3) + 0.5 * variance(p, rho[p]), 1e-9) << p;
    }
}

TEST_F(LocalCorrelationTotalVarianceFixture, SimulatedIndexVarianceRefusesMismatchedRows) {
    Matrix total(2, 1, 0.0), instantaneous(2, 1, 0.0), shortTotal(1, 1, 0.0);
    EXPECT_RAISES(Calibration::updateSimulatedIndexTotalLocalVariances(total, instantaneous, filled(2, 2, 1.0), scales,
                                                                       weights, 1.0, generator),
                  "Exception we need spot,var for 2 udls, but found only 1 values");
    EXPECT_RAISES(Calibration::updateSimulatedIndexTotalLocalVariances(total, instantaneous, filled(3, 4, 1.0), scales,
                                                                       weights, 1.0, generator),
                  "Exception Error: #paths 2 != #rows of compressed state 3");
    EXPECT_RAISES(Calibration::updateSimulatedIndexTotalLocalVariances(shortTotal, instantaneous, states, scales,
                                                                       weights, 1.0, generator),
                  "Exception Error: #paths 2 != #rows of result matrix 1");
    EXPECT_RAISES(Calibration::updateSimulatedIndexTotalLocalVariances(total, shortTotal, states, scales, weights,
                                                                       1.0, generator),
                  "Exception Error: #paths 2 != #rows of result matrix 1");
    EXPECT_EQ(total(0, 0), 0.0);
}

TEST(LocalCorrelationTotalVariance, MarketIndexVarianceInterpolatesTheLocalVolatility) {
    const Grid1D strikes{std::vector<double>{80.0, 100.0, 120.0}};
    const Matrix localVols = matrixOf({{9.0, 9.0, 9.0}, {0.3, 0.2, 0.25}});
    struct Case {
        double index, vol;
    };
    // Below the grid, inside, on a node, inside, above the grid.
    const Case cases[] = {{70.0, 0.3}, {90.0, 0.25}, {100.0, 0.2}, {110.0, 0.225}, {130.0, 0.25}};
    std::vector<double> indexValues;
    for (const Case& c : cases) indexValues.push_back(c.index);
    Matrix total(5, 1, 1.0), instantaneous(5, 1, 0.0);
    Calibration::updateIndexTotalLocalVariances(total, instantaneous, indexValues, strikes, localVols, 1, 0.5);
    Calibration::updateIndexTotalLocalVariances(total, instantaneous, indexValues, strikes, localVols, 1, 0.25);
    for (std::size_t p = 0; p < 5; ++p) {
        const double a = cases[p].vol * cases[p].index;
        EXPECT_NEAR(instantaneous(p, 0), a * a, 1e-10) << p;
        EXPECT_NEAR(total(p, 0), 1.0 + 0.75 * a * a, 1e-10) << p;
    }
    Matrix shortTotal(4, 1, 0.0);
    EXPECT_RAISES(Calibration::updateIndexTotalLocalVariances(shortTotal, instantaneous, indexValues, strikes,
                                                              localVols, 1, 0.5),
                  "Exception Error: #paths 5 != #rows of result vector 4");
    EXPECT_RAISES(Calibration::updateIndexTotalLocalVariances(total, shortTotal, indexValues, strikes, localVols, 1,
                                                              0.5),
                  "Exception Error: #paths 5 != #rows of result vector 4");
    EXPECT_RAISES(Calibration::updateIndexTotalLocalVariances(total, instantaneous, indexValues, strikes, localVols, 2,
                                                              0.5),
                  "Exception Error: local volatilities of 2x3 entries for time index 2 and 3 strikes");
}

}  // namespace UniversalPairLocalCorrelationCalibrationRowsTestUnit
}  // namespace
