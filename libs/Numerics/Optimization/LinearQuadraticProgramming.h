// Convex quadratic programming: a driver of the dual QL kernel (solve), the
// dual active-set method of Goldfarb and Idnani (solve_quadprog) and its front
// end with the argument list of solve (solveNeu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class LinearQuadraticProgramming {
public:
    typedef boost::numeric::ublas::matrix<double> Matrix;
    typedef std::vector<double> Vector;

    // Minimises 1/2 x'Cx + d'x subject to A_k x + b_k = 0 for the first
    // nEqualities rows of A, A_k x + b_k >= 0 for the others and xl <= x <= xu.
    // Status: 0 solved (x written), 1 iteration limit, 2 inconsistent
    // constraints, 3 rounding errors prevent progress (also for problem data
    // that are not finite); x unchanged unless 0.
    static std::int32_t solve(Vector& x, const Matrix& C, const Vector& d, const Matrix& A, const Vector& b,
                              const Vector& xl, const Vector& xu, std::int32_t nEqualities, double eps);

    // Minimises 1/2 x'Gx + g0'x subject to CE x + ce0 = 0 and CI x + ci0 >= 0
    // for a positive definite G (overwritten with its Cholesky factor). Returns
    // the objective at the solution, or +infinity when the constraints cannot
    // be satisfied.
    static double solve_quadprog(Matrix& G, Vector& g0, const Matrix& CE, const Vector& ce0, const Matrix& CI,
                                 const Vector& ci0, Vector& x);
    // The same, and the rows of CI active at the end (when given).
    static double solve_quadprog(Matrix& G, Vector& g0, const Matrix& CE, const Vector& ce0, const Matrix& CI,
                                 const Vector& ci0, Vector& x, std::vector<std::int32_t>* activeInequalities);

    // solve's problem by solve_quadprog; empty bound vectors mean no bounds and
    // bounds beyond the finite doubles are absent. Returns 0.
    static std::int32_t solveNeu(Vector& x, const Matrix& C, const Vector& d, const Matrix& A, const Vector& b,
                                 const Vector& xl, const Vector& xu, std::int32_t nEqualities, double eps);
};

// The dual QL kernel: minimises 1/2 x'Gx + grad'x subject to the rows of a
// (column-major, leading dimension mmax) a_k x >= b_k (= for the first meq
// rows) and xl <= x <= xu. Result codes: 0 solved, 1 iteration limit,
// 2 rounding errors prevent progress (or G, a, b or grad hold entries that are
// not finite), -k constraint k inconsistent (rows 1..m,
// lower bounds m+1..m+n, upper bounds m+n+1..m+2n). g keeps its values: the
// diagonal shift that makes it positive definite, returned in diag, is applied
// to the kernel's own factor. nact and iact receive the active constraints.
void ql0002_(std::int32_t n, std::int32_t m, std::int32_t meq, std::int32_t mmax, std::int32_t mn,
             std::int32_t mnn, std::int32_t nmax, bool lql, const double* a, const double* b, const double* grad,
             double* g, const double* xl, const double* xu, double* x, std::int32_t& nact, std::int32_t* iact,
             std::int32_t maxit, double vsmall, double& diag, std::int32_t& info, double* w);

namespace detail {

typedef LinearQuadraticProgramming::Matrix Matrix;
typedef LinearQuadraticProgramming::Vector Vector;
typedef std::vector<std::int32_t> IndexVector;

double distance(double a, double b);
void cholesky_decomposition(Matrix& A);
void forward_elimination(const Matrix& L, Vector& y, const Vector& b);
void cholesky_solve(const Matrix& L, Vector& x, const Vector& b);
void compute_d(Vector& d, const Matrix& J, const Vector& np);
void update_z(Vector& z, const Matrix& J, const Vector& d, std::int32_t iq);
void update_r(const Matrix& R, Vector& r, const Vector& d, std::int32_t iq);
bool add_constraint(Matrix& R, Matrix& J, Vector& d, std::int32_t& iq, double& R_norm);
void delete_constraint(Matrix& R, Matrix& J, IndexVector& A, Vector& u, std::int32_t n, std::int32_t p,
                       std::int32_t& iq, std::int32_t l);
void computeSparsity(Vector& values, std::vector<IndexVector>& starts, std::vector<IndexVector>& ends,
                     const Matrix& M, std::uint64_t count);
void dumpConditionStatistics(const Matrix& M, std::uint64_t k, const std::string& label);

}  // namespace detail

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
