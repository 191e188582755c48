#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

InterpolationMonotoneSpline1D::InterpolationMonotoneSpline1D(const Grid1D& xValues, const std::vector<double>& yValues,
                                                             ExtrapolationType extra)
    : Interpolation1D(xValues, yValues, extra) {
    if (extrapolation != Extrapolation::NONE)
        ZUR_THROW("Only Extrapolation::NONE allowed in InterpolationMonotoneSpline1D, extrapolation needs to be "
                  "implemented");
    ZUR_ASSERT(x.size() > 2, "number of x-values must be > 2");
    computeCoefficients_(coefficients_, x.getGridPoints(), yValues);
}

InterpolationType InterpolationMonotoneSpline1D::interpolationType() const { return CONSTRAINED_SPLINE; }

void InterpolationMonotoneSpline1D::computeCoefficients_(std::vector<Coefficients>& coefficients,
                                                        const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    std::vector<double> s(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double dR = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        const double dL = (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        if (std::fabs(dR) < 1e-10 || std::fabs(dL) < 1e-10 || dR * dL <= 0.0)
            s[i] = 0.0;
        else
            s[i] = 2.0 / ((x[i + 1] - x[i]) / (y[i + 1] - y[i]) + (x[i] - x[i - 1]) / (y[i] - y[i - 1]));
    }
    s[0] = 3.0 * (y[1] - y[0]) / (2.0 * (x[1] - x[0])) - s[1] / 2.0;
    s[n - 1] = 3.0 * (y[n - 1] - y[n - 2]) / (2.0 * (x[n - 1] - x[n - 2])) - s[n - 2] / 2.0;

    coefficients.resize(n - 1);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const double xl = x[j], xr = x[j + 1], dx = xr - xl, dy = y[j + 1] - y[j];
        const double sl = s[j], sr = s[j + 1];
        const double fl = -2.0 * (2.0 * sl + sr) / dx + 6.0 * dy / (dx * dx);
        const double fr = 2.0 * (2.0 * sr + sl) / dx - 6.0 * dy / (dx * dx);
        Coefficients& k = coefficients[j];
        k.d = (fr - fl) / (6.0 * dx);
        k.c = (xr * fl - xl * fr) / (2.0 * dx);
        k.b = (dy - k.c * (xr * xr - xl * xl) - k.d * (xr * xr * xr - xl * xl * xl)) / dx;
        k.a = y[j] - k.b * xl - k.c * xl * xl - k.d * xl * xl * xl;
    }
}

std::size_t InterpolationMonotoneSpline1D::getLeftIndex(double x, const std::vector<double>& xs) {
    return Grid1D::bisect(xs, x, 0, xs.size() - 1);
}

double InterpolationMonotoneSpline1D::eval(double x, const std::vector<double>& xs, const std::vector<double>& ys) {
    checkPoint(x);
    std::vector<Coefficients> coefficients;
    computeCoefficients_(coefficients, xs, ys);
    std::size_t i = getLeftIndex(x, xs);
    if (i == coefficients.size()) --i;
    const Coefficients& k = coefficients[i];
    return evalCubicPolynomial(k.a, k.b, k.c, k.d, x);
}

double InterpolationMonotoneSpline1D::compute(double xv) const {
    checkPoint(xv);
    const std::vector<double>& g = x.getGridPoints();
    const std::size_t n = g.size();
    ZUR_ASSERT(!(xv < g[0] || xv > g[n - 1]), "x-value is not within interpolation domain");
    // The last node belongs to the last interval.
    const Coefficients& k = coefficients_[Grid1D::search(g.data(), xv, 0, n - 1)];
    return evalCubicPolynomial(k.a, k.b, k.c, k.d, xv);
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
