#include "Numerics/Optimization/Simplex.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

void Simplex::simp1(const Matrix& tableau, std::int32_t row, const IndexVector& candidateColumns,
                    std::int32_t nCandidates, std::int32_t byMagnitude, std::int32_t& pivotColumn,
                    double& maxValue) {
    if (nCandidates <= 0) {
        maxValue = 0.0;
        return;
    }
    pivotColumn = candidateColumns[0];
    maxValue = tableau(row, pivotColumn);
    for (std::int32_t k = 1; k < nCandidates; ++k) {
        const std::int32_t column = candidateColumns[k];
        const double v = tableau(row, column);
        const double test = byMagnitude ? std::fabs(v) - std::fabs(maxValue) : v - maxValue;
        if (test > 0.0) {
            maxValue = v;
            pivotColumn = column;
        }
    }
}

void Simplex::simp2(const Matrix& tableau, std::int32_t m, std::int32_t n, std::int32_t& pivotRow,
                    std::int32_t pivotColumn, double eps) {
    const std::int32_t kp = pivotColumn;
    pivotRow = 0;
    std::int32_t i = 1;
    while (i <= m && !(tableau(i, kp) < -eps)) ++i;
    if (i > m) return;
    pivotRow = i;
    double q1 = -tableau(i, 0) / tableau(i, kp);
    for (++i; i <= m; ++i) {
        if (!(tableau(i, kp) < -eps)) continue;
        const double q = -tableau(i, 0) / tableau(i, kp);
        if (q < q1) {
            pivotRow = i;
            q1 = q;
        } else if (q == q1) {
            // degenerate tie: compare the other columns in order
            for (std::int32_t k = 1; k <= n; ++k) {
                const double qp = -tableau(pivotRow, k) / tableau(pivotRow, kp);
                const double q0 = -tableau(i, k) / tableau(i, kp);
                if (q0 != qp) {
                    if (q0 < qp) pivotRow = i;
                    break;
                }
            }
        }
    }
}

void Simplex::simp3(Matrix& tableau, std::int32_t lastRow, std::int32_t lastColumn, std::int32_t pivotRow,
                    std::int32_t pivotColumn) {
    const std::int32_t kp = pivotColumn;
    const double r = 1.0 / tableau(pivotRow, kp);
    for (std::int32_t i = 0; i <= lastRow; ++i) {
        if (i == pivotRow) continue;
        tableau(i, kp) *= r;
        const double factor = tableau(i, kp);
        for (std::int32_t k = 0; k <= lastColumn; ++k) {
            if (k != kp) tableau(i, k) -= tableau(pivotRow, k) * factor;
        }
    }
    for (std::int32_t k = 0; k <= lastColumn; ++k) {
        if (k != kp) tableau(pivotRow, k) *= -r;
    }
    tableau(pivotRow, kp) = r;
}

std::uint64_t Simplex::pivotLimit(std::uint64_t nRows, std::uint64_t nVariables) {
    return 1000 + 50 * (nRows + nVariables);
}

void Simplex::solve(const Vector& c, const Matrix& A1, const Vector& b1, const Matrix& A2, const Vector& b2,
                    const Matrix& A3, const Vector& b3, Vector& x, Info& info, double eps) {
    const std::int32_t N = static_cast<std::int32_t>(c.size());
    x.assign(c.size(), 0.0);
    const std::int32_t m1 = static_cast<std::int32_t>(A1.size1());
    const std::int32_t m2 = static_cast<std::int32_t>(A2.size1());
    const std::int32_t m3 = static_cast<std::int32_t>(A3.size1());
    const std::int32_t m = m1 + m2 + m3;
    const std::int32_t n = static_cast<std::int32_t>(A1.size2() > 0 ? A1.size2()
                                                                     : (A2.size2() > 0 ? A2.size2() : A3.size2()));
    ZUR_ASSERT(b1.size() == A1.size1() && b2.size() == A2.size1() && b3.size() == A3.size1(),
               "number of rows of the constraint blocks must equal the dimensions of their right-hand sides");
    // a block without rows may also lack columns; any other width than c's
    // would set the number of columns the pivoting reads
    for (const Matrix* block : {&A1, &A2, &A3}) {
        ZUR_ASSERT((block->size1() == 0 && block->size2() == 0) || block->size2() == c.size(),
                   "number of columns of the constraint blocks must equal dimension of c");
    }

    Matrix tableau(m + 2, N + 1);
    tableau(0, 0) = 0.0;
    for (std::int32_t j = 0; j < N; ++j) tableau(0, j + 1) = c[j];
    const auto fillBlock = [&tableau](const Matrix& A, const Vector& b, std::int32_t firstRow) {
        for (std::size_t i = 0; i < A.size1(); ++i) {
            tableau(firstRow + i, 0) = b[i];
            for (std::size_t j = 0; j < A.size2(); ++j) tableau(firstRow + i, j + 1) = -A(i, j);
        }
    };
    fillBlock(A1, b1, 1);
    fillBlock(A2, b2, 1 + m1);
    fillBlock(A3, b3, 1 + m1 + m2);

    IndexVector candidateColumns(n + 1), nonbasicVariables(n), basicVariables(m), pendingFlips(m, 0);
    std::int32_t nCandidates = n;
    for (std::int32_t k = 0; k < n; ++k) {
        candidateColumns[k] = k + 1;
        nonbasicVariables[k] = k;
    }
    for (std::int32_t i = 0; i < m; ++i) basicVariables[i] = n + i;

    for (std::int32_t i = 1; i <= m; ++i) {
        if (tableau(i, 0) < 0.0 || std::isnan(tableau(i, 0))) ZUR_ASSERT(false, "input tableau contains negative values");
    }

    const std::uint64_t limit = pivotLimit(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(n));
    std::uint64_t pivots = 0;
    std::int32_t kp = 0, ip = 0;
    double value = 0.0;

    if (m2 + m3 > 0) {
        for (std::int32_t i = 0; i < m2; ++i) pendingFlips[i] = 1;
        for (std::int32_t k = 0; k <= n; ++k) {
            double sum = 0.0;
            for (std::int32_t i = m1 + 1; i <= m; ++i) sum += tableau(i, k);
            tableau(m + 1, k) = -sum;
        }
        for (;;) {
            simp1(tableau, m + 1, candidateColumns, nCandidates, 0, kp, value);
            bool pivotFound = false;
            if (value <= eps && tableau(m + 1, 0) < -eps) {
                info = INFEASIBLE;
                return;
            }
            if (value <= eps && tableau(m + 1, 0) <= eps) {
                // drive artificial variables still basic at zero level out of the basis
                for (ip = m1 + m2 + 1; ip <= m; ++ip) {
                    if (basicVariables[ip - 1] != n + ip - 1) continue;
                    double magnitude = 0.0;
                    simp1(tableau, ip, candidateColumns, nCandidates, 1, kp, magnitude);
                    if (magnitude > eps) {
                        pivotFound = true;
                        break;
                    }
                }
                if (!pivotFound) {
                    for (std::int32_t i = m1 + 1; i <= m1 + m2; ++i) {
                        if (pendingFlips[i - m1 - 1] == 1) {
                            for (std::int32_t k = 0; k <= n; ++k) tableau(i, k) = -tableau(i, k);
                        }
                    }
                    break;
                }
            } else {
                simp2(tableau, m, n, ip, kp, eps);
                if (ip == 0) {
                    info = INFEASIBLE;
                    return;
                }
            }
            if (++pivots > limit) {
                info = MAX_ITERATIONS;
                return;
            }
            simp3(tableau, m + 1, n, ip, kp);
            const std::int32_t leaving = basicVariables[ip - 1];
            if (leaving >= n + m1 + m2) {
                std::int32_t pos = 0;
                while (pos < nCandidates && candidateColumns[pos] != kp) ++pos;
                if (pos < nCandidates) {
                    for (std::int32_t k = pos; k < nCandidates - 1; ++k) candidateColumns[k] = candidateColumns[k + 1];
                    --nCandidates;
                }
            } else {
                const std::int32_t h = leaving - m1 - n;
                if (h >= 0 && pendingFlips[h] != 0) {
                    pendingFlips[h] = 0;
                    tableau(m + 1, kp) += 1.0;
                    for (std::int32_t i = 0; i <= m + 1; ++i) tableau(i, kp) = -tableau(i, kp);
                }
            }
            std::swap(nonbasicVariables[kp - 1], basicVariables[ip - 1]);
        }
    }

    for (;;) {
        simp1(tableau, 0, candidateColumns, nCandidates, 0, kp, value);
        if (value < eps) {
            for (std::int32_t i = 0; i < m; ++i) {
                const std::int32_t j = basicVariables[i];
                if (j < n) x[j] = tableau(i + 1, 0);
            }
            info = OPTIMAL;
            return;
        }
        simp2(tableau, m, n, ip, kp, eps);
        if (ip == 0) {
            info = UNBOUNDED;
            return;
        }
        if (++pivots > limit) {
            info = MAX_ITERATIONS;
            return;
        }
        simp3(tableau, m, n, ip, kp);
        std::swap(nonbasicVariables[kp - 1], basicVariables[ip - 1]);
    }
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
