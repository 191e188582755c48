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
    const std::vector<double> m = secondDerivatives(x, y, yp1, ypn);
    // Each interval's polynomial about its left node, formed once here.
    cubics_.resize(n);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double h = x[k + 1] - x[k];
        cubics_[k] = {y[k], (y[k + 1] - y[k]) / h - h * (2.0 * m[k] + m[k + 1]) / 6.0, 0.5 * m[k],
                      (m[k + 1] - m[k]) / (6.0 * h)};
    }
    cubics_[n - 1] = {y[n - 1], 0.0, 0.0, 0.0};
    locator_ = Grid::CellLocator(x.getGridPoints());
}

std::vector<double> InterpolationNaturalSpline1D::secondDerivatives(const Grid1D& x, const std::vector<double>& y,
                                                                    double yp1, double ypn) {
    const std::size_t n = x.size();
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
    return d;
}

InterpolationType InterpolationNaturalSpline1D::interpolationType() const { return CONSTRAINED_SPLINE; }

double InterpolationNaturalSpline1D::compute(double xv) const {
    const std::vector<double>& g = x.getGridPoints();
    const std::size_t n = g.size();
    // Strictly inside the last node (false for a point that is not a number).
    if (!(g[0] <= xv && xv < g[n - 1])) return computeAtEnds(xv);
    const std::size_t k = locator_.cell(g.data(), xv);
    const Cubic& c = cubics_[k];
    const double t = xv - g[k];
    return c.y + t * (c.b + t * (c.c + t * c.d));
}

double InterpolationNaturalSpline1D::computeAtEnds(double xv) const {
    checkPoint(xv);
    if (!x.isInGridDomain(xv)) ZUR_THROW("Error: x-value is not within interpolation domain " << xv);
    return cubics_.back().y;
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
