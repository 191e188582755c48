#include "Numerics/Optimization/LinearQuadraticProgramming.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double epsilon = std::numeric_limits<double>::epsilon();
const double largest = std::numeric_limits<double>::max();

double dot(const detail::Vector& a, const detail::Vector& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// J = L^{-1}, the working factor with its directions as rows: column i of J
// solves L z = e_i. Returns the trace of L^{-1}.
double inverseOfFactor(const detail::Matrix& L, detail::Matrix& J) {
    const std::size_t n = L.size1();
    detail::Vector e(n, 0.0), z(n);
    double trace = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        e[i] = 1.0;
        detail::forward_elimination(L, z, e);
        for (std::size_t j = 0; j < n; ++j) J(j, i) = z[j];
        trace += z[i];
        e[i] = 0.0;
    }
    return trace;
}

// x = -G^{-1} g from the factor of G; returns the objective 1/2 g'x there.
double unconstrainedMinimum(const detail::Matrix& L, const detail::Vector& g, detail::Vector& x) {
    detail::cholesky_solve(L, x, g);
    for (double& xi : x) xi = -xi;
    return 0.5 * dot(g, x);
}

}  // namespace

namespace detail {

double distance(double a, double b) {
    const double a1 = std::fabs(a), b1 = std::fabs(b);
    if (a1 > b1) {
        const double t = b1 / a1;
        return a1 * std::sqrt(1.0 + t * t);
    }
    if (b1 > a1) {
        const double t = a1 / b1;
        return b1 * std::sqrt(1.0 + t * t);
    }
    return a1 * std::sqrt(2.0);
}

void cholesky_decomposition(Matrix& A) {
    const std::size_t n = A.size1();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i; j < n; ++j) {
            double sum = A(i, j);
            for (std::size_t k = 0; k < i; ++k) sum -= A(i, k) * A(j, k);
            if (i == j) {
                if (sum <= 0.0) ZUR_THROW("Error: matrix is not psoitive definite " << sum);
                A(i, i) = std::sqrt(sum);
            } else {
                A(j, i) = sum / A(i, i);
            }
        }
        for (std::size_t k = i + 1; k < n; ++k) A(i, k) = A(k, i);
    }
}

void forward_elimination(const Matrix& L, Vector& y, const Vector& b) {
    const std::size_t n = L.size1();
    if (n == 0) return;
    y[0] = b[0] / L(0, 0);
    for (std::size_t i = 1; i < n; ++i) {
        double sum = b[i];
        for (std::size_t j = 0; j < i; ++j) sum -= L(i, j) * y[j];
        y[i] = sum / L(i, i);
    }
}

void cholesky_solve(const Matrix& L, Vector& x, const Vector& b) {
    const std::size_t n = L.size1();
    if (n == 0) return;
    Vector y(n);
    forward_elimination(L, y, b);
    x[n - 1] = y[n - 1] / L(n - 1, n - 1);
    for (std::size_t i = n - 1; i-- > 0;) {
        double sum = y[i];
        for (std::size_t j = i + 1; j < n; ++j) sum -= L(i, j) * x[j];
        x[i] = sum / L(i, i);
    }
}

void compute_d(Vector& d, const Matrix& J, const Vector& np) {
    const std::size_t n = d.size();
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < np.size(); ++j) sum += J(i, j) * np[j];
        d[i] = sum;
    }
}

void update_z(Vector& z, const Matrix& J, const Vector& d, std::int32_t iq) {
    const std::size_t n = z.size();
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = static_cast<std::size_t>(iq); j < n; ++j) sum += J(j, i) * d[j];
        z[i] = sum;
    }
}

void update_r(const Matrix& R, Vector& r, const Vector& d, std::int32_t iq) {
    if (static_cast<std::size_t>(iq) > d.size()) ZUR_THROW("illegal iq " << iq << " > " << d.size());
    for (std::int32_t i = iq - 1; i >= 0; --i) {
        double sum = 0.0;
        for (std::int32_t j = i + 1; j < iq; ++j) sum += R(i, j) * r[j];
        r[i] = (d[i] - sum) / R(i, i);
    }
}

bool add_constraint(Matrix& R, Matrix& J, Vector& d, std::int32_t& iq, double& R_norm) {
    const std::int32_t n = static_cast<std::int32_t>(d.size());
    // With n constraints active every further normal depends on them, and R
    // has no column left for it.
    if (iq >= n) {
        ++iq;
        return false;
    }
    // Givens rotations reduce d to its first iq + 1 entries; J's rows follow
    for (std::int32_t j = n - 1; j >= iq + 1; --j) {
        double cc = d[j - 1], ss = d[j];
        const double h = distance(cc, ss);
        if (std::fabs(h) < epsilon) continue;
        d[j] = 0.0;
        cc /= h;
        ss /= h;
        if (cc < 0.0) {
            cc = -cc;
            ss = -ss;
            d[j - 1] = -h;
        } else {
            d[j - 1] = h;
        }
        const double nu = ss / (1.0 + cc);
        for (std::int32_t k = 0; k < n; ++k) {
            const double t1 = J(j - 1, k), t2 = J(j, k);
            J(j - 1, k) = t1 * cc + t2 * ss;
            J(j, k) = nu * (t1 + J(j - 1, k)) - t2;
        }
    }
    ++iq;
    for (std::int32_t i = 0; i < iq; ++i) R(i, iq - 1) = d[i];
    if (std::fabs(d[iq - 1]) <= epsilon * R_norm) return false;
    R_norm = std::max(R_norm, std::fabs(d[iq - 1]));
    return true;
}

void delete_constraint(Matrix& R, Matrix& J, IndexVector& A, Vector& u, std::int32_t n, std::int32_t p,
                       std::int32_t& iq, std::int32_t l) {
    std::int32_t qq = -1;
    for (std::int32_t i = p; i < iq; ++i) {
        if (A[i] == l) {
            qq = i;
            break;
        }
    }
    if (qq < 0) return;
    for (std::int32_t i = qq; i < iq - 1; ++i) {
        A[i] = A[i + 1];
        u[i] = u[i + 1];
        for (std::int32_t j = 0; j < n; ++j) R(j, i) = R(j, i + 1);
    }
    A[iq - 1] = A[iq];
    u[iq - 1] = u[iq];
    A[iq] = 0;
    u[iq] = 0.0;
    for (std::int32_t j = 0; j < iq; ++j) R(j, iq - 1) = 0.0;
    --iq;
    if (iq == 0) return;
    for (std::int32_t j = qq; j < iq; ++j) {
        double cc = R(j, j), ss = R(j + 1, j);
        const double h = distance(cc, ss);
        if (std::fabs(h) < epsilon) continue;
        cc /= h;
        ss /= h;
        R(j + 1, j) = 0.0;
        if (cc < 0.0) {
            R(j, j) = -h;
            cc = -cc;
            ss = -ss;
        } else {
            R(j, j) = h;
        }
        const double nu = ss / (1.0 + cc);
        for (std::int32_t k = j + 1; k < iq; ++k) {
            const double t1 = R(j, k), t2 = R(j + 1, k);
            R(j, k) = t1 * cc + t2 * ss;
            R(j + 1, k) = nu * (t1 + R(j, k)) - t2;
        }
        for (std::int32_t k = 0; k < n; ++k) {
            const double t1 = J(j, k), t2 = J(j + 1, k);
            J(j, k) = t1 * cc + t2 * ss;
            J(j + 1, k) = nu * (J(j, k) + t1) - t2;
        }
    }
}

void computeSparsity(Vector& values, std::vector<IndexVector>& starts, std::vector<IndexVector>& ends,
                     const Matrix& M, std::uint64_t /*count*/) {
    const std::size_t rows = M.size1(), cols = M.size2();
    starts.assign(rows, IndexVector());
    ends.assign(rows, IndexVector());
    values.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        IndexVector& s = starts[r];
        IndexVector& e = ends[r];  // inclusive last columns until the end
        std::size_t c = 0;
        while (c < cols) {
            if (M(r, c) == 0.0) {
                ++c;
                continue;
            }
            std::size_t last = c;
            while (last + 1 < cols && !(M(r, last + 1) == 0.0)) ++last;
            const std::int32_t first = static_cast<std::int32_t>(c);
            if (!s.empty() && first <= e.back() + 2)
                e.back() = static_cast<std::int32_t>(last);
            else {
                s.push_back(first);
                e.push_back(static_cast<std::int32_t>(last));
            }
            c = last + 1;
        }
        if (s.empty()) {
            s.push_back(0);
            e.push_back(0);
        }
        for (std::size_t k = 0; k < s.size(); ++k) {
            e[k] += 1;
            for (std::int32_t j = s[k]; j < e[k]; ++j) values.push_back(cols > 0 ? M(r, j) : 0.0);
        }
    }
}

void dumpConditionStatistics(const Matrix& M, std::uint64_t k, const std::string& label) {
    const std::uint64_t count = std::min<std::uint64_t>(std::min<std::uint64_t>(M.size1(), M.size2()), k);
    double minValue = largest, maxValue = -largest, minAbs = largest, maxAbs = -largest;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double v = M(i, i);
        minValue = std::min(minValue, v);
        maxValue = std::max(maxValue, v);
        minAbs = std::min(minAbs, std::fabs(v));
        maxAbs = std::max(maxAbs, std::fabs(v));
    }
    std::cout << "Condition number " << label << " " << count << " : " << minValue << " " << maxValue << " "
              << minAbs << " " << maxAbs << std::endl;
}

}  // namespace detail

namespace {

// Significance of t against a sum s of absolute values: adding the given
// multiples of |t| must change s in floating-point arithmetic.
bool significant(double s, double t, double low, double high) {
    const double a = std::fabs(t);
    return s < s + low * a && s + low * a < s + high * a;
}

// The constraints of the kernel: rows of a (a_k x >= b_k, the first meq as
// equalities), then the lower and the upper bounds.
struct KernelConstraints {
    std::int32_t n, m, meq, lda;
    const double *a, *b, *xl, *xu;
    std::vector<double> scale;  // reciprocal normal lengths; 0 marks an ignored row

    std::int32_t count() const { return m + 2 * n; }
    bool isEquality(std::int32_t k) const { return k < meq; }
    double rhs(std::int32_t k) const {
        if (k < m) return b[k];
        if (k < m + n) return xl[k - m];
        return -xu[k - m - n];
    }
    void normal(std::int32_t k, detail::Vector& np) const {
        std::fill(np.begin(), np.end(), 0.0);
        if (k < m) {
            for (std::int32_t j = 0; j < n; ++j) np[j] = a[k + j * lda];
        } else if (k < m + n) {
            np[k - m] = 1.0;
        } else {
            np[k - m - n] = -1.0;
        }
    }
    // a_k x - b_k and the sum of the absolute terms that make it up
    double residual(std::int32_t k, const detail::Vector& x, double& magnitude) const {
        const double r = rhs(k);
        magnitude = std::fabs(r);
        double sum = 0.0;
        if (k < m) {
            for (std::int32_t j = 0; j < n; ++j) {
                const double term = a[k + j * lda] * x[j];
                sum += term;
                magnitude += std::fabs(term);
            }
        } else if (k < m + n) {
            sum = x[k - m];
            magnitude += std::fabs(sum);
        } else {
            sum = -x[k - m - n];
            magnitude += std::fabs(sum);
        }
        return sum - r;
    }
};

// Cholesky factor of the column-major G (leading dimension ld) with its
// diagonal raised by a shift large enough to make it positive definite.
// Returns the factor with its mirror image in the upper triangle.
detail::Matrix shiftedFactor(std::int32_t n, std::int32_t ld, const double* g, double vsmall, double& shift) {
    const auto G = [g, ld](std::int32_t i, std::int32_t j) { return g[i + j * ld]; };
    shift = 0.0;
    for (std::int32_t i = 0; i < n; ++i) shift = std::max(shift, vsmall - G(i, i));
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = i + 1; j < n; ++j) {
            const double denominator = std::fabs(G(i, i) - G(j, j)) + std::fabs(G(i, j));
            if (denominator > 0.0)
                shift = std::max(shift, -std::min(G(i, i), G(j, j)) + G(i, j) * G(i, j) / denominator);
        }
    }
    if (shift > 0.0) shift *= 2.0;
    detail::Matrix L(n, n);
    for (int attempt = 0; attempt < 200; ++attempt) {
        bool restart = false;
        for (std::int32_t i = 0; i < n && !restart; ++i) {
            for (std::int32_t j = i; j < n; ++j) {
                double sum = G(i, j) + (i == j ? shift : 0.0);
                for (std::int32_t k = 0; k < i; ++k) sum -= L(i, k) * L(j, k);
                if (i == j) {
                    if (!(sum >= vsmall)) {
                        double length = 1.0;
                        for (std::int32_t k = 0; k < i; ++k) length += L(i, k) * L(i, k);
                        shift = 2.0 * (shift + vsmall - sum / length);
                        restart = true;
                        break;
                    }
                    L(i, i) = std::sqrt(sum);
                } else {
                    L(j, i) = sum / L(i, i);
                }
            }
            for (std::int32_t k = i + 1; k < n && !restart; ++k) L(i, k) = L(k, i);
        }
        if (!restart) break;
    }
    return L;
}

}  // namespace

void ql0002_(std::int32_t n, std::int32_t m, std::int32_t meq, std::int32_t mmax, std::int32_t /*mn*/,
             std::int32_t /*mnn*/, std::int32_t nmax, bool /*lql*/, const double* a, const double* b,
             const double* grad, double* g, const double* xl, const double* xu, double* x, std::int32_t& nact,
             std::int32_t* iact, std::int32_t maxit, double vsmall, double& diag, std::int32_t& info,
             double* /*w*/) {
    nact = 0;
    info = 0;
    diag = 0.0;
    // Constraint rows or a linear term with entries that are not finite
    // leave no point to compute: the rows would drop out of every test
    // unseen and the point would not be a number.
    const auto finite = [](double v) { return std::isfinite(v); };
    bool finiteData = std::all_of(b, b + m, finite) && std::all_of(grad, grad + n, finite);
    for (std::int32_t j = 0; j < n && finiteData; ++j)
        finiteData = std::all_of(a + j * mmax, a + j * mmax + m, finite);
    if (!finiteData) {
        info = 2;
        return;
    }
    KernelConstraints constraints{n, m, meq, mmax, a, b, xl, xu, std::vector<double>(m + 2 * n, 1.0)};
    // rows with a zero normal are ignored when they hold anyway, else inconsistent
    for (std::int32_t k = 0; k < m; ++k) {
        double length = 0.0;
        for (std::int32_t j = 0; j < n; ++j) length += a[k + j * mmax] * a[k + j * mmax];
        if (length > 0.0) {
            constraints.scale[k] = 1.0 / std::sqrt(length);
        } else {
            constraints.scale[k] = 0.0;
            if ((k < meq && b[k] != 0.0) || (k >= meq && b[k] > 0.0)) {
                info = -(k + 1);
                return;
            }
        }
    }

    // The diagonal of g is left as it came; the shift lives in the factor only.
    detail::Matrix L = shiftedFactor(n, nmax, g, vsmall, diag);
    // a matrix with entries that are not finite leaves nothing to work with
    if (!std::isfinite(diag) || !std::all_of(L.data().begin(), L.data().end(), [](double v) {
            return std::isfinite(v);
        })) {
        info = 2;
        return;
    }
    const std::int32_t total = constraints.count();
    const std::size_t size = static_cast<std::size_t>(total) + 1;
    detail::Matrix R = boost::numeric::ublas::zero_matrix<double>(n, n);
    detail::Matrix J(n, n);
    detail::Vector d(n, 0.0), z(n), np(n), u(size, 0.0), r(size, 0.0), point(n), gradient(grad, grad + n);
    detail::IndexVector active(size, 0);
    std::vector<bool> isActive(total, false);
    double R_norm = 1.0;
    inverseOfFactor(L, J);
    double f = unconstrainedMinimum(L, gradient, point);

    std::int32_t iq = 0, iteration = 0;
    const std::int32_t exempt = std::max<std::int32_t>(10, n);
    double savedF = f;
    for (;;) {
        ++iteration;
        if (iteration > maxit) {
            info = 1;
            break;
        }
        // periodic test that the objective still rises beyond rounding
        if (iteration > exempt && (iteration - exempt) % 3 == 0) {
            if (!significant(std::fabs(savedF), f - savedF, 1.0, 1.5) || f <= savedF) {
                info = 2;
                break;
            }
            savedF = f;
        } else if (iteration == exempt) {
            savedF = f;
        }

        // the constraint of largest scaled violation
        std::int32_t chosen = -1;
        double worst = 0.0, chosenSign = 1.0, chosenResidual = 0.0;
        for (std::int32_t k = 0; k < total; ++k) {
            if (isActive[k] || constraints.scale[k] == 0.0) continue;
            double magnitude = 0.0;
            const double res = constraints.residual(k, point, magnitude);
            double violation = constraints.isEquality(k) ? std::fabs(res) : std::max(0.0, -res);
            if (violation == 0.0 || !significant(magnitude, res, 1.0, 1.5)) continue;
            violation *= constraints.scale[k];
            if (violation > worst) {
                worst = violation;
                chosen = k;
                chosenSign = (constraints.isEquality(k) && res > 0.0) ? -1.0 : 1.0;
                chosenResidual = chosenSign * res;
            }
        }
        if (chosen < 0 || worst <= vsmall) break;

        constraints.normal(chosen, np);
        for (double& v : np) v *= chosenSign;
        u[iq] = 0.0;
        active[iq] = chosen + 1;
        double s = chosenResidual;
        for (;;) {
            detail::compute_d(d, J, np);
            detail::update_z(z, J, d, iq);
            detail::update_r(R, r, d, iq);
            double t1 = inf;
            std::int32_t drop = 0;
            for (std::int32_t k = 0; k < iq; ++k) {
                if (constraints.isEquality(active[k] - 1)) continue;
                if (r[k] > 0.0 && u[k] / r[k] < t1) {
                    t1 = u[k] / r[k];
                    drop = active[k];
                }
            }
            double t2 = inf;
            if (std::fabs(dot(z, z)) > epsilon) {
                t2 = -s / dot(z, np);
                if (t2 < 0.0) t2 = inf;
            }
            const double t = t1 <= t2 ? t1 : t2;
            if (t >= inf) {
                info = -(chosen + 1);
                break;
            }
            if (t2 >= inf) {
                for (std::int32_t k = 0; k < iq; ++k) u[k] -= t * r[k];
                u[iq] += t;
                isActive[drop - 1] = false;
                detail::delete_constraint(R, J, active, u, n, 0, iq, drop);
                continue;
            }
            for (std::int32_t k = 0; k < n; ++k) point[k] += t * z[k];
            f += t * dot(z, np) * (0.5 * t + u[iq]);
            for (std::int32_t k = 0; k < iq; ++k) u[k] -= t * r[k];
            u[iq] += t;
            if (t1 > t2) {
                if (!detail::add_constraint(R, J, d, iq, R_norm)) info = -(chosen + 1);
                else isActive[chosen] = true;
                break;
            }
            isActive[drop - 1] = false;
            detail::delete_constraint(R, J, active, u, n, 0, iq, drop);
            double magnitude = 0.0;
            s = chosenSign * constraints.residual(chosen, point, magnitude);
        }
        if (info != 0) break;
    }
    nact = iq;
    for (std::int32_t k = 0; k < iq; ++k) iact[k] = active[k];
    if (info == 0) std::copy(point.begin(), point.end(), x);
}


double LinearQuadraticProgramming::solve_quadprog(Matrix& G, Vector& g0, const Matrix& CE, const Vector& ce0,
                                                  const Matrix& CI, const Vector& ci0, Vector& x) {
    return solve_quadprog(G, g0, CE, ce0, CI, ci0, x, nullptr);
}

double LinearQuadraticProgramming::solve_quadprog(Matrix& G, Vector& g0, const Matrix& CE, const Vector& ce0,
                                                  const Matrix& CI, const Vector& ci0, Vector& x,
                                                  std::vector<std::int32_t>* activeInequalities) {
    if (activeInequalities) activeInequalities->clear();
    const std::int32_t n = static_cast<std::int32_t>(G.size1());
    if (G.size2() != G.size1())
        ZUR_THROW("Error: The matrix G is not a squared matrix " << G.size2() << " x " << n);
    if (CE.size2() != G.size1())
        ZUR_THROW("Error: The matrix CE is incompatible incorrect number of rows " << CE.size2() << " , expecting "
                                                                                    << n);
    const std::int32_t p = static_cast<std::int32_t>(CE.size1());
    if (ce0.size() != CE.size1())
        ZUR_THROW("Error: The vector ce0 is incompatible incorrect dimension " << ce0.size() << ", expecting " << p);
    if (CI.size2() != G.size1())
        ZUR_THROW("Error: The matrix CI is incompatible incorrect number of rows " << CI.size2() << " , expecting "
                                                                                    << n);
    const std::int32_t m = static_cast<std::int32_t>(CI.size1());
    if (ci0.size() != CI.size1())
        ZUR_THROW("Error: the vector ci0 is incompatible incorrect dimension " << ci0.size() << ", expecting " << m);
    ZUR_REQUIRE(g0.size() == G.size1(),
                "Error: The vector g0 is incompatible incorrect dimension " << g0.size() << ", expecting " << n);

    x.resize(n);
    if (n == 0) return 0.0;

    double c1 = 0.0;
    for (std::int32_t i = 0; i < n; ++i) c1 += G(i, i);
    detail::cholesky_decomposition(G);

    // Working arrays of the active set have one entry beyond p + m: a failed
    // addition with every constraint active shifts an entry into it.
    const std::size_t size = static_cast<std::size_t>(p + m) + 1;
    Matrix R = boost::numeric::ublas::zero_matrix<double>(n, n);
    Matrix J(n, n);
    Vector d(n, 0.0), z(n), np(n), r(size, 0.0), u(size, 0.0), s(m, 0.0), x_old(n), u_old(size, 0.0);
    detail::IndexVector A(size, 0), A_old(size, 0), iai(size, 0);
    std::vector<bool> iaexcl(size, true);
    double R_norm = 1.0, c2 = 0.0;

    c2 = inverseOfFactor(G, J);
    double f = unconstrainedMinimum(G, g0, x);

    // equality constraints
    std::int32_t iq = 0;
    for (std::int32_t i = 0; i < p; ++i) {
        for (std::int32_t j = 0; j < n; ++j) np[j] = CE(i, j);
        detail::compute_d(d, J, np);
        detail::update_z(z, J, d, iq);
        detail::update_r(R, r, d, iq);
        double t2 = 0.0;
        if (std::fabs(dot(z, z)) > epsilon) t2 = (-dot(np, x) - ce0[i]) / dot(z, np);
        for (std::int32_t k = 0; k < n; ++k) x[k] += t2 * z[k];
        u[iq] = t2;
        for (std::int32_t k = 0; k < iq; ++k) u[k] -= t2 * r[k];
        f += 0.5 * t2 * t2 * dot(z, np);
        A[i] = -i - 1;
        if (!detail::add_constraint(R, J, d, iq, R_norm)) ZUR_THROW("Constraints are linearly dependent");
    }

    for (std::int32_t i = 0; i < m; ++i) iai[i] = i;
    Vector values;
    std::vector<detail::IndexVector> starts, ends;
    detail::computeSparsity(values, starts, ends, CI, 20);

    const auto inequalityValue = [&](std::int32_t row) {
        double sum = 0.0;
        for (std::int32_t j = 0; j < n; ++j) sum += CI(row, j) * x[j];
        return sum + ci0[row];
    };

    std::int32_t ip = 0, l = 0;
    const auto finish = [&](double value) {
        if (activeInequalities)
            for (std::int32_t i = p; i < iq; ++i) activeInequalities->push_back(A[i]);
        return value;
    };
    for (;;) {
        // Step 1: values of all inequality constraints at the current point
        for (std::int32_t i = p; i < iq; ++i) iai[A[i]] = -1;
        double psi = 0.0;
        std::size_t position = 0;
        for (std::int32_t i = 0; i < m; ++i) {
            iaexcl[i] = true;
            double sum = ci0[i];
            for (std::size_t k = 0; k < starts[i].size(); ++k) {
                for (std::int32_t c = starts[i][k]; c < ends[i][k]; ++c) {
                    const double value = values[position++];
                    if (c < n) sum += x[c] * value;
                }
            }
            s[i] = sum;
            psi += std::min(0.0, sum);
        }
        if (std::fabs(psi) <= m * epsilon * c1 * c2 * 100.0) return finish(f);
        for (std::int32_t i = 0; i < iq; ++i) {
            u_old[i] = u[i];
            A_old[i] = A[i];
        }
        x_old = x;

        // Step 2: choose a violated constraint; after a failed addition the
        // choice is made again with that constraint excluded
        bool nextPass = false;
        while (!nextPass) {
            double ss = 0.0;
            ip = 0;
            for (std::int32_t i = 0; i < m; ++i) {
                if (s[i] < ss && iai[i] != -1 && iaexcl[i]) {
                    ss = s[i];
                    ip = i;
                }
            }
            if (ss >= 0.0) return finish(f);
            for (std::int32_t j = 0; j < n; ++j) np[j] = CI(ip, j);
            u[iq] = 0.0;
            A[iq] = ip;

            // Step 2a: step direction in the primal and the dual space
            for (;;) {
                detail::compute_d(d, J, np);
                detail::update_z(z, J, d, iq);
                detail::update_r(R, r, d, iq);

                // Step 2b: partial step (drop a constraint) and full step lengths
                double t1 = inf;
                for (std::int32_t k = p; k < iq; ++k) {
                    if (r[k] > 0.0 && u[k] / r[k] < t1) {
                        t1 = u[k] / r[k];
                        l = A[k];
                    }
                }
                double t2 = inf;
                if (std::fabs(dot(z, z)) > epsilon) {
                    t2 = -s[ip] / dot(z, np);
                    if (t2 < 0.0) t2 = inf;
                }
                const double t = t1 <= t2 ? t1 : t2;

                // Step 2c
                if (t >= inf) return finish(inf);
                if (t2 >= inf) {
                    for (std::int32_t k = 0; k < iq; ++k) u[k] -= t * r[k];
                    u[iq] += t;
                    iai[l] = l;
                    detail::delete_constraint(R, J, A, u, n, p, iq, l);
                    continue;
                }
                for (std::int32_t k = 0; k < n; ++k) x[k] += t * z[k];
                f += t * dot(z, np) * (0.5 * t + u[iq]);
                for (std::int32_t k = 0; k < iq; ++k) u[k] -= t * r[k];
                u[iq] += t;
                if (std::fabs(t - t2) < epsilon) {
                    if (!detail::add_constraint(R, J, d, iq, R_norm)) {
                        iaexcl[ip] = false;
                        detail::delete_constraint(R, J, A, u, n, p, iq, ip);
                        for (std::int32_t i = 0; i < m; ++i) iai[i] = i;
                        for (std::int32_t i = p; i < iq; ++i) {
                            A[i] = A_old[i];
                            u[i] = u_old[i];
                            iai[A[i]] = -1;
                        }
                        x = x_old;
                    } else {
                        iai[ip] = -1;
                        nextPass = true;
                    }
                    break;
                }
                iai[l] = l;
                detail::delete_constraint(R, J, A, u, n, p, iq, l);
                s[ip] = inequalityValue(ip);
            }
        }
    }
}

std::int32_t LinearQuadraticProgramming::solveNeu(Vector& x, const Matrix& C, const Vector& d, const Matrix& A,
                                                  const Vector& b, const Vector& xl, const Vector& xu,
                                                  std::int32_t nEqualities, double /*eps*/) {
    const std::size_t n = C.size1();
    ZUR_ASSERT(C.size1() == C.size2(),
               "matrix C of cost function must be quadratic " << C.size1() << " != " << C.size2());
    ZUR_ASSERT(d.size() == C.size2(),
               "number of columns of C must equal dimension of d " << C.size2() << " != " << d.size());
    ZUR_ASSERT(A.size2() == 0 || A.size2() == C.size2(),
               "number of columns of A and C must be equal " << A.size2() << " != " << C.size2());
    ZUR_ASSERT(b.size() == A.size1(), "number of rows of A must equal dimension of b " << A.size1() << " != " << b.size());
    ZUR_ASSERT(x.size() == C.size2(),
               "number of columns of C must equal dimenson of x " << C.size2() << " != " << x.size());
    const std::size_t k = A.size1();
    ZUR_ASSERT(nEqualities >= 0 && static_cast<std::size_t>(nEqualities) <= k,
               "number of equalities must lie between 0 and the number of rows of A " << nEqualities);
    if (!xl.empty() && xl.size() != n)
        ZUR_THROW("if lower bounds are given there must be " << n << " of them, but we have " << xl.size());
    if (!xu.empty() && xu.size() != n)
        ZUR_THROW("if upper bounds are given there must be " << n << " of them, but we have " << xu.size());

    const std::size_t p = static_cast<std::size_t>(nEqualities);
    // rows of A without columns are rows of zeros
    const auto entry = [&A](std::size_t row, std::size_t column) {
        return A.size2() == 0 ? 0.0 : A(row, column);
    };
    Matrix CE(p, n);
    Vector ce0(p);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < n; ++j) CE(i, j) = entry(i, j);
        ce0[i] = b[i];
    }
    std::vector<std::size_t> lower, upper;
    for (std::size_t i = 0; i < xl.size(); ++i)
        if (xl[i] > -largest) lower.push_back(i);
    for (std::size_t i = 0; i < xu.size(); ++i)
        if (xu[i] < largest) upper.push_back(i);
    const std::size_t mi = k - p + lower.size() + upper.size();
    Matrix CI = boost::numeric::ublas::zero_matrix<double>(mi, n);
    Vector ci0(mi);
    std::size_t row = 0;
    for (std::size_t i = p; i < k; ++i, ++row) {
        for (std::size_t j = 0; j < n; ++j) CI(row, j) = entry(i, j);
        ci0[row] = b[i];
    }
    for (std::size_t i : lower) {
        CI(row, i) = 1.0;
        ci0[row++] = -xl[i];
    }
    for (std::size_t i : upper) {
        CI(row, i) = -1.0;
        ci0[row++] = xu[i];
    }
    Matrix G(C);
    Vector g0(d);
    solve_quadprog(G, g0, CE, ce0, CI, ci0, x);
    return 0;
}

std::int32_t LinearQuadraticProgramming::solve(Vector& x, const Matrix& C, const Vector& d, const Matrix& A,
                                               const Vector& b, const Vector& xl, const Vector& xu,
                                               std::int32_t nEqualities, double eps) {
    ZUR_ASSERT(C.size1() == C.size2(), "matrix C of cost function must be quadratic");
    ZUR_ASSERT(d.size() == C.size2(), "number of columns of C must equal dimension of d");
    const std::int32_t n = static_cast<std::int32_t>(C.size2());
    ZUR_ASSERT(A.size2() == 0 || A.size2() == C.size2(), "number of columns of A and C must be equal");
    ZUR_ASSERT(b.size() == A.size1(), "number of rows of A must equal dimension of b");
    ZUR_ASSERT(xl.size() == C.size2(), "number of columns of C must equal dimension of xl");
    ZUR_ASSERT(xu.size() == C.size2(), "number of columns of C must equal dimenson of xu");
    ZUR_ASSERT(x.size() == C.size2(), "number of columns of C must equal dimenson of x");
    ZUR_ASSERT(n > 0, "matrix C of cost function must have at least one column");
    const std::int32_t m = static_cast<std::int32_t>(A.size1());
    ZUR_ASSERT(nEqualities >= 0 && nEqualities <= m,
               "number of equalities must lie between 0 and the number of rows of A");

    const std::size_t nn = static_cast<std::size_t>(n), mm = static_cast<std::size_t>(m);
    std::vector<double> objective(nn * nn, 0.0), constraints(mm * nn, 0.0), linear(d), lower(xl), upper(xu),
        point(x), work(nn * nn * 3 / 2 + 10 * nn + 2 * mm, 0.0);
    std::vector<std::int32_t> active(mm + nn, 0);
    for (std::size_t i = 0; i < nn; ++i)
        for (std::size_t j = 0; j < nn; ++j) objective[i * nn + j] = C(i, j);
    if (A.size2() > 0) {
        for (std::size_t k = 0; k < mm; ++k)
            for (std::size_t j = 0; j < nn; ++j) constraints[k + j * mm] = A(k, j);
    }
    if (std::fabs(C(nn - 1, nn - 1)) < eps) objective[nn * nn - 1] = eps;
    for (std::size_t k = 0; k < mm; ++k) work[k] = -b[k];

    std::int32_t nact = 0, info = 0;
    double shift = 0.0;
    ql0002_(n, m, nEqualities, m, m + n, m + 2 * n, n, true, constraints.data(), work.data(), linear.data(),
            objective.data(), lower.data(), upper.data(), point.data(), nact, active.data(), 40 * (m + n), eps,
            shift, info, work.data() + mm);
    if (info == 1) return 1;
    if (info == 2) return 3;
    if (info < 0) return 2;
    std::copy(point.begin(), point.end(), x.begin());
    return 0;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
