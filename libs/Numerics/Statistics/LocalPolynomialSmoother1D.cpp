#include "Numerics/Statistics/LocalPolynomialSmoother1D.h"

#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Statistics {

namespace {

namespace ublas = boost::numeric::ublas;

// Coefficients c_0 ... c_p of the weighted least-squares polynomial in
// (x - x0) over the first n = x.size() points.
ublas::vector<double> localFit(const std::vector<double>& x, const std::vector<double>& y,
                               const std::vector<double>& w, unsigned int degree, double x0) {
    const std::size_t n = x.size(), m = std::size_t(degree) + 1;
    ublas::matrix<double> X(n, m);
    for (std::size_t i = 0; i < n; ++i) {
        X(i, 0) = 1.0;
        for (std::size_t c = 1; c < m; ++c) X(i, c) = (x[i] - x0) * X(i, c - 1);
    }
    // T = X^T W with the diagonal weights; r = T y; B = T X.
    ublas::matrix<double> T(m, n);
    for (std::size_t c = 0; c < m; ++c)
        for (std::size_t i = 0; i < n; ++i) T(c, i) = X(i, c) * w[i];
    ublas::vector<double> r(m);
    ublas::matrix<double> B(m, m);
    for (std::size_t c = 0; c < m; ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += T(c, i) * y[i];
        r(c) = sum;
        for (std::size_t k = 0; k < m; ++k) {
            double b = 0.0;
            for (std::size_t i = 0; i < n; ++i) b += T(c, i) * X(i, k);
            B(c, k) = b;
        }
    }
    ublas::permutation_matrix<std::size_t> pm(m);
    ublas::lu_factorize(B, pm);
    ublas::lu_substitute(B, pm, r);
    return r;
}

}  // namespace

LocalPolynomialSmoother1D::LocalPolynomialSmoother1D(const Kernel1D& kernel, const std::vector<double>& x,
                                                     const std::vector<double>& y, unsigned int degree,
                                                     unsigned int derivativeOrder)
    : kernel_(kernel), x_(x), y_(y), degree_(degree), derivativeOrder_(derivativeOrder) {
    ZUR_ASSERT(degree >= derivativeOrder,
               "The polynomial degree must be equal or larger the the order of the derivative.");
}

void LocalPolynomialSmoother1D::eval(const std::vector<double>& xEval, std::vector<double>& result) const {
    ZUR_ASSERT(result.size() == xEval.size(), "x vector and result vector need to have the same size");
    ZUR_ASSERT(y_.size() >= x_.size(), "y vector shorter than x vector");
    std::vector<double> w(x_.size());
    for (std::size_t k = 0; k < xEval.size(); ++k) {
        const double x0 = xEval[k];
        for (std::size_t i = 0; i < x_.size(); ++i) w[i] = kernel_.weight(x_[i], x0);
        result[k] = localFit(x_, y_, w, degree_, x0)(derivativeOrder_);
    }
}

void LocalPolynomialSmoother1D::eval(std::vector<double>& result, const std::vector<double>& x,
                                     const std::vector<double>& y, const std::vector<double>& w,
                                     unsigned int degree) {
    ZUR_ASSERT(result.size() == x.size(), "x vector and result vector need to have the same size");
    ZUR_ASSERT(y.size() >= x.size() && w.size() >= x.size(), "y and weight vectors shorter than x vector");
    const std::vector<double> xCopy(x), yCopy(y);
    for (std::size_t k = 0; k < xCopy.size(); ++k) result[k] = localFit(xCopy, yCopy, w, degree, xCopy[k])(0);
}

}  // namespace Statistics
}  // namespace Numerics
}  // namespace Zureduzad
