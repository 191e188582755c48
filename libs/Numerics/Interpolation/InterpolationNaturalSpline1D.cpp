#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

InterpolationNaturalSpline1D::InterpolationNaturalSpline1D(const Grid1D& xg, const std::vector<double>& y, double yp1,
                                                           double ypn, ExtrapolationType extra)
    : Interpolation1D(xg, y, extra) {
    if (extrapolation != Extrapolation::NONE)
        ZUR_THROW("Only Extrapolation::NONE allowed in InterpolationNaturalSpline1D, extrapolation needs to be "
                  "implemented");
    const std::size_t n = x.size();
    if (n <= 2) ZUR_THROW("Error: number of x-values must be > 2");

    // Tridiagonal system of the second derivatives: one forward sweep, one back substitution.
    std::vector<double> d(n), u(n);
    if (yp1 > 1e99) {
        d[0] = 0.0;
        u[0] = 0.0;
    } else {
        d[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const double sig = (x[j] - x[j - 1]) / (x[j + 1] - x[j - 1]);
        const double p = sig * d[j - 1] + 2.0;
        d[j] = (sig - 1.0) / p;
        u[j] = (y[j + 1] - y[j]) / (x[j + 1] - x[j]) - (y[j] - y[j - 1]) / (x[j] - x[j - 1]);
        u[j] = (6.0 * u[j] / (x[j + 1] - x[j - 1]) - sig * u[j - 1]) / p;
    }
    double qn = 0.0, un = 0.0;
    if (!(ypn > 1e99)) {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    d[n - 1] = (un - qn * u[n - 2]) / (qn * d[n - 2] + 1.0);
    for (std::size_t k = n - 1; k-- > 0;) d[k] = d[k] * d[k + 1] + u[k];
    y_ = y;
    d2_.swap(d);
}

InterpolationType InterpolationNaturalSpline1D::interpolationType() const { return CONSTRAINED_SPLINE; }

double InterpolationNaturalSpline1D::compute(double xv) const {
    checkPoint(xv);
    if (!x.isInGridDomain(xv)) ZUR_THROW("Error: x-value is not within interpolation domain " << xv);
    const std::size_t n = x.size();
    if (xv == x[n - 1]) return y_[n - 1];
    const std::size_t k = Grid1D::search(x.getGridPoints().data(), xv, 0, n - 1);
    const double h = x[k + 1] - x[k];
    const double a = (x[k + 1] - xv) / h;
    const double b = (xv - x[k]) / h;
    return a * y_[k] + b * y_[k + 1] + ((a * a * a - a) * d2_[k] + (b * b * b - b) * d2_[k + 1]) * (h * h) / 6.0;
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
