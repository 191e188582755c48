// The hat functions of the moneyness grid, the smoothness penalty over the grid
// values and the reduction of the programme by the symmetry of g.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeFirstNonVanishingDecompositionFunction(
    std::uint64_t& index, double& weight, double x, const std::vector<double>& points) {
    ZUR_REQUIRE(!points.empty(), "Error: no moneyness grid points to decompose " << x);
    ZUR_REQUIRE(!std::isnan(x), "Error: the moneyness to decompose is not a number");
    const std::size_t n = points.size();
    if (x <= points[0]) {
        index = 0;
        weight = 1.0;
    } else if (x >= points[n - 1]) {
        index = n - 1;
        weight = 1.0;
    } else {
        const std::size_t k =
            static_cast<std::size_t>(std::lower_bound(points.begin(), points.end(), x) - points.begin());
        index = k - 1;
        weight = (points[k] - x) / (points[k] - points[k - 1]);
    }
}

double UniversalPairLocalCorrelationCalibrationPricingFunction::computePhilAtM(double x, const Grid1D& grid,
                                                                               std::uint64_t l) {
    const std::uint64_t L = grid.size();
    ZUR_REQUIRE(l < L, "Error: illegal index " << l << " " << L);
    if (L == 1) return 1.0;
    ZUR_REQUIRE(!std::isnan(x), "Error: incomplete cases");
    if (l == 0) {
        if (x >= grid[1]) return 0.0;
        if (x <= grid[0]) return 1.0;
        return (grid[1] - x) / (grid[1] - grid[0]);
    }
    if (l == L - 1) {
        if (x <= grid[L - 2]) return 0.0;
        if (x >= grid[L - 1]) return 1.0;
        return (x - grid[L - 2]) / (grid[L - 1] - grid[L - 2]);
    }
    if (x <= grid[l - 1] || x >= grid[l + 1]) return 0.0;
    if (x <= grid[l]) return (x - grid[l - 1]) / (grid[l] - grid[l - 1]);
    return (grid[l + 1] - x) / (grid[l + 1] - grid[l]);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computePenaltyMatrix(Matrix& penalty,
                                                                                   const Grid1D& grid,
                                                                                   std::uint64_t type) {
    ZUR_REQUIRE(type <= 3, "penalty type " << type << " is not supported");
    const std::size_t L = grid.size();
    ZUR_REQUIRE(L == 0 || grid[0] > 0.0, "Error: the moneyness grid needs positive points, found " << grid[0]);
    std::vector<double> x(L);
    for (std::size_t i = 0; i < L; ++i) x[i] = std::log(grid[i]);

    // Node weights: the log-moneyness cell of each node for type 3 (the
    // boundary nodes take their neighbour's), one otherwise.
    std::vector<double> w(L, 1.0);
    if (type == 3 && L >= 3) {
        for (std::size_t i = 1; i + 1 < L; ++i) w[i] = 0.5 * (x[i + 1] - x[i - 1]);
        w[0] = w[1];
        w[L - 1] = w[L - 2];
    }

    // Minus the second derivative on the non-uniform grid; no row at the ends.
    Matrix D(L, L, 0.0);
    for (std::size_t i = 1; i + 1 < L; ++i) {
        const double hMinus = x[i] - x[i - 1], hPlus = x[i + 1] - x[i];
        const double hMean = 0.5 * (hMinus + hPlus);
        D(i, i - 1) = -1.0 / (hMinus * hMean);
        D(i, i + 1) = -1.0 / (hPlus * hMean);
        D(i, i) = 1.0 / (hMinus * hMean) + 1.0 / (hPlus * hMean);
    }
    Matrix P1;
    if (type == 0) {
        P1 = D;
    } else if (type == 1) {
        // The same second differences as a sum of squared first differences:
        // the symmetric part of D with the end nodes given their own
        // (one-sided) terms so that every row sums to zero. The interior rows
        // of a uniform grid are D's; the form is positive semidefinite (zero
        // only for constants), where D with empty end rows is not.
        // Edge (i, i + 1) weighs (g_i - g_{i+1})^2 with the mean of D's two
        // links, or with the one link of the interior node at an end.
        P1 = Matrix(L, L, 0.0);
        for (std::size_t i = 0; L >= 3 && i + 1 < L; ++i) {
            double weight = -0.5 * (D(i, i + 1) + D(i + 1, i));
            if (i == 0) weight = -D(1, 0);
            if (i + 2 == L) weight = -D(L - 2, L - 1);
            P1(i, i + 1) -= weight;
            P1(i + 1, i) -= weight;
            P1(i, i) += weight;
            P1(i + 1, i + 1) += weight;
        }
    } else {
        Numerics::LinearAlgebra::multiplyTransposeAbyB(P1, D, D);
        if (type == 3) {
            const Matrix DtD = P1;
            Numerics::LinearAlgebra::multiplyTransposeAbyB(P1, DtD, DtD);
        }
    }

    const std::size_t n = L * L;
    Matrix R(n, n, 0.0);
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t b = 0; b < L; ++b) {
            const std::size_t row = a * L + b;
            const double wab = w[a] * w[b];
            for (std::size_t c = 0; c < L; ++c) {
                R(row, c * L + b) += wab * P1(a, c);
                R(row, a * L + c) += wab * P1(b, c);
            }
        }
    Matrix P(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t s = 0; s < n; ++s) P(r, s) = 0.5 * (R(r, s) + R(s, r));
    penalty.swap(P);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::expandSymmetry(std::vector<double>& beta,
                                                                             const std::vector<double>& beta2,
                                                                             std::uint64_t L) {
    const std::uint64_t packed = L * (L + 1) / 2;
    ZUR_REQUIRE(beta2.size() == packed, "Error: #beta2 " << beta2.size() << " != L*(L+1)/2 = " << packed);
    beta.resize(L * L);
    for (std::uint64_t a = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b) {
            const double value = beta2[a * (a + 1) / 2 + b];
            beta[a * L + b] = value;
            beta[b * L + a] = value;
        }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::eliminateSymmetryConstraints(
    Matrix& C2, std::vector<double>& d2, Matrix& MZ2, std::vector<double>& lb2, std::vector<double>& ub2,
    const Matrix& C, const std::vector<double>& d, const Matrix& MZ, const std::vector<double>& lb,
    const std::vector<double>& ub, std::uint64_t L) {
    const std::uint64_t N = C.size1();
    ZUR_REQUIRE(N == L * L, "Error: C.size1 " << N << " != L*L = " << L * L);
    ZUR_REQUIRE(C.size2() == N, "Error: C.size2 " << C.size2() << " != C.size1 = " << N);
    // No constraint rows at all may come as an empty matrix.
    ZUR_REQUIRE(MZ.size2() == N || MZ.size1() == 0, "Error: C.size2 " << N << " != MZ.size2 = " << MZ.size2());
    ZUR_REQUIRE(lb.size() == N, "Error: C.size2 " << N << " != #lower bounds = " << lb.size());
    ZUR_REQUIRE(ub.size() == N, "Error: C.size2 " << N << " != #upper bounds = " << ub.size());
    ZUR_REQUIRE(d.size() == N, "Error: C.size2 " << N << " != #d = " << d.size());
    const std::uint64_t n = L * (L + 1) / 2;
    ZUR_LOG(DEBUG) << "Eliminate " << N << " " << n;

    // The one or two grid positions of each packed unknown; second = first on the diagonal.
    std::vector<std::uint64_t> first(n), second(n);
    for (std::uint64_t a = 0, k = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b, ++k) {
            first[k] = a * L + b;
            second[k] = b * L + a;
        }
    C2.resize(n, n, false);
    d2.resize(n);
    lb2.resize(n);
    ub2.resize(n);
    MZ2.resize(MZ.size1(), n, false);
    for (std::uint64_t k = 0; k < n; ++k) {
        const bool pairK = second[k] != first[k];
        lb2[k] = lb[first[k]];
        ub2[k] = ub[first[k]];
        d2[k] = d[first[k]] + (pairK ? d[second[k]] : 0.0);
        for (std::size_t r = 0; r < MZ.size1(); ++r)
            MZ2(r, k) = MZ(r, first[k]) + (pairK ? MZ(r, second[k]) : 0.0);
        for (std::uint64_t l = 0; l < n; ++l) {
            const bool pairL = second[l] != first[l];
            double sum = C(first[k], first[l]);
            if (pairL) sum += C(first[k], second[l]);
            if (pairK) {
                sum += C(second[k], first[l]);
                if (pairL) sum += C(second[k], second[l]);
            }
            C2(k, l) = sum;
        }
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::addSymmetryConstraints(Matrix& A2,
                                                                                     std::vector<double>& b2,
                                                                                     std::uint64_t& count,
                                                                                     const Matrix& A,
                                                                                     const std::vector<double>& b,
                                                                                     std::uint64_t L) {
    // The symmetry rows need the L^2 columns of the grid values.
    ZUR_REQUIRE(A.size2() == L * L || A.size1() == 0, "Error: A.size2 " << A.size2() << " != L*L = " << L * L);
    ZUR_REQUIRE(A.size1() == b.size(), "Error: A.size1 " << A.size1() << " != #b = " << b.size());
    const std::uint64_t symmetryRows = L * (L - (L > 0 ? 1 : 0)) / 2;
    Matrix rows(symmetryRows + A.size1(), L * L, 0.0);
    std::vector<double> rhs(symmetryRows + A.size1(), 0.0);
    std::uint64_t r = 0;
    for (std::uint64_t a = 0; a + 1 < L; ++a)
        for (std::uint64_t c = a + 1; c < L; ++c, ++r) {
            rows(r, a * L + c) = 1.0;
            rows(r, c * L + a) = -1.0;
        }
    for (std::size_t i = 0; i < A.size1(); ++i, ++r) {
        for (std::size_t j = 0; j < A.size2(); ++j) rows(r, j) = A(i, j);
        rhs[r] = b[i];
    }
    A2.swap(rows);
    b2.swap(rhs);
    count = symmetryRows;
}


}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
