// Two-phase simplex method on a dense tableau for linear programmes in
// non-negative variables.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class Simplex {
public:
    enum Info : std::int32_t {
        OPTIMAL = 0,
        UNBOUNDED = 1,
        INFEASIBLE = 2,
        // the pivot limit ended the search (x stays all zeros)
        MAX_ITERATIONS = 3
    };

    typedef boost::numeric::ublas::matrix<double> Matrix;
    typedef std::vector<double> Vector;
    typedef std::vector<std::int32_t> IndexVector;

    // Maximises c.x subject to A1 x <= b1, A2 x >= b2, A3 x = b3, x >= 0, with
    // non-negative right-hand sides. x is resized to c.size() and zeroed; on
    // OPTIMAL it receives the solution.
    static void solve(const Vector& c, const Matrix& A1, const Vector& b1, const Matrix& A2, const Vector& b2,
                      const Matrix& A3, const Vector& b3, Vector& x, Info& info, double eps);

    // Limit on the number of pivots of one solve, both phases together.
    static std::uint64_t pivotLimit(std::uint64_t nRows, std::uint64_t nVariables);

    // Candidate column with the largest entry (by value or by magnitude) in row.
    static void simp1(const Matrix& tableau, std::int32_t row, const IndexVector& candidateColumns,
                      std::int32_t nCandidates, std::int32_t byMagnitude, std::int32_t& pivotColumn,
                      double& maxValue);
    // Ratio test on pivotColumn; pivotRow 0 when no row qualifies.
    static void simp2(const Matrix& tableau, std::int32_t m, std::int32_t n, std::int32_t& pivotRow,
                      std::int32_t pivotColumn, double eps);
    // Exchange of the basic variable of pivotRow with the non-basic one of pivotColumn.
    static void simp3(Matrix& tableau, std::int32_t lastRow, std::int32_t lastColumn, std::int32_t pivotRow,
                      std::int32_t pivotColumn);
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
