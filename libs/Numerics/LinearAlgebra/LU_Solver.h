// LU elimination without pivoting for tridiagonal systems
//   a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = d[i],  i = start ... end,
// with and without an obstacle (Brennan-Schwartz), and for the three central
// bands of a banded matrix. The solves overwrite b, d and one of a or c
// (callers rebuild them before every solve); x is resized to the size of d
// and only x[start ... end] is written.
#pragma once

#include <functional>
#include <vector>

#include <boost/numeric/ublas/banded.hpp>

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class LU_Solver {
public:
    // Banded system A x = r; A is factorised in place and r overwritten.
    static void solve(boost::numeric::ublas::banded_matrix<double>& A, std::vector<double>& r,
                      std::vector<double>& x);

    static void solveTridiagonal(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                 std::vector<double>& c, std::vector<double>& d, unsigned long start,
                                 unsigned long end);

    // Elimination from the left, then a downward substitution sweep in which
    // x[i] is replaced by g[i] whenever Compare()(x[i], g[i]). Returns the
    // lowest row where the obstacle was applied, or end + 1.
    template <class Compare>
    static int solveTridiagonalFromRight(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                         std::vector<double>& c, std::vector<double>& d,
                                         const std::vector<double>& g, unsigned long start, unsigned long end);

    // Elimination from the right, then an upward substitution sweep with the
    // obstacle. Returns the highest row where it was applied, or start - 1.
    template <class Compare>
    static int solveTridiagonalFromLeft(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                        std::vector<double>& c, std::vector<double>& d,
                                        const std::vector<double>& g, unsigned long start, unsigned long end);

    // The same three solves on arrays of at least end + 1 entries, for a
    // caller that solves into storage of its own (x may be a row of a
    // matrix); only x[start ... end] is written. They write a, c and d as the
    // others do, but leave b as it was (no pivots kept), a division per row
    // less.
    static void solveTridiagonal(double* x, double* a, const double* b, double* c, double* d, unsigned long start,
                                 unsigned long end);
    template <class Compare>
    static int solveTridiagonalFromRight(double* x, double* a, const double* b, double* c, double* d,
                                         const double* g, unsigned long start, unsigned long end);
    template <class Compare>
    static int solveTridiagonalFromLeft(double* x, double* a, const double* b, double* c, double* d,
                                        const double* g, unsigned long start, unsigned long end);
};

extern template int LU_Solver::solveTridiagonalFromRight<std::less<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
extern template int LU_Solver::solveTridiagonalFromRight<std::greater<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
extern template int LU_Solver::solveTridiagonalFromLeft<std::less<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
extern template int LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
extern template int LU_Solver::solveTridiagonalFromRight<std::less<double> >(double*, double*, const double*, double*,
                                                                             double*, const double*, unsigned long,
                                                                             unsigned long);
extern template int LU_Solver::solveTridiagonalFromRight<std::greater<double> >(double*, double*, const double*,
                                                                                double*, double*, const double*,
                                                                                unsigned long, unsigned long);
extern template int LU_Solver::solveTridiagonalFromLeft<std::less<double> >(double*, double*, const double*, double*,
                                                                            double*, const double*, unsigned long,
                                                                            unsigned long);
extern template int LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(double*, double*, const double*,
                                                                               double*, double*, const double*,
                                                                               unsigned long, unsigned long);

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
