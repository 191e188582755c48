#include "Numerics/Optimization/Brent.h"

#include <algorithm>
#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

std::int32_t Brent::solve(boost::function<double(double)> f, std::uint64_t maxIter, double y, double a, double b,
                          double tol, double& root, std::uint64_t& nIter, std::uint64_t& nEval) {
    nIter = 0;
    nEval = 0;
    double fa = f(a) - y;
    ++nEval;
    double fb = f(b) - y;
    ++nEval;
    // a value that is not a number brackets nothing: the search would
    // otherwise report the end where f is undefined as the root
    if (fa * fb > 0.0 || std::isnan(fa) || std::isnan(fb)) {
        ZUR_THROW("Error: function values at interval boundaries must have different sign but are " << fa << " "
                                                                                                     << fb);
    }
    nIter = 1;
    if (maxIter == 0) return 1;

    // b: best estimate, a: previous estimate, c: counter-point bracketing the
    // root with b; d: last step, e: the step before it.
    double c = b, fc = fb, d = 0.0, e = 0.0;
    for (;;) {
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0e-15 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) {
            root = b;
            return 0;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < std::min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += (xm >= 0.0 ? std::fabs(tol1) : -std::fabs(tol1));
        fb = f(b) - y;
        ++nIter;
        ++nEval;
        ++nIter;
        if (nIter > maxIter) return 1;
    }
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
