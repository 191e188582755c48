#include "Numerics/Interpolation/InterpolationHagan1D.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

namespace {

// The limits an integral reaching past an end is cut at: 1e-10 inside the
// end, or the next double where the end is too large for that to move it.
double justAfter(double s) {
    const double a = s + 1e-10;
    return a > s ? a : std::nextafter(s, HUGE_VAL);
}

double justBefore(double s) {
    const double b = s - 1e-10;
    return b < s ? b : std::nextafter(s, -HUGE_VAL);
}

}  // namespace

InterpolationHagan1D::InterpolationHagan1D(const Grid1D& xValues, const std::vector<double>& yValues,
                                           ExtrapolationType extra) {
    if (extra != Extrapolation::NONE && extra != Extrapolation::CONSTANT)
        ZUR_THROW("Only Extrapolation::NONE or CONSTANT allowed in InterpolationHagan1D");
    extrapolation = extra;
    init(xValues, yValues);
}

void InterpolationHagan1D::raiseCountError() {
    ZUR_THROW("InterpolationHagan1D::InterpolationHagan1D() x.size() != y.size()+1 ");
}

InterpolationType InterpolationHagan1D::interpolationType() const { return HAGAN; }

void InterpolationHagan1D::init(const Grid1D& xg, const std::vector<double>& y) {
    if (xg.size() < 2) ZUR_THROW("InterpolationHagan1D::InterpolationHagan1D() x.size() < 2 ");
    const std::size_t n = y.size();
    if (xg.size() != n + 1) raiseCountError();

    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i) h[i] = xg[i + 1] - xg[i];

    // Values at the nodes: neighbouring averages weighted by the other cell's width.
    std::vector<double> f(n + 1, 0.0);
    if (n == 1) {
        // A single cell has no inner node: its function is its average.
        f[0] = f[1] = y[0];
    } else {
        for (std::size_t i = 1; i <= n - 1; ++i)
            f[i] = (y[i] * h[i - 1] + y[i - 1] * h[i]) / (h[i - 1] + h[i]);
        f[0] = 2.0 * y[0] - f[1];
        f[n] = 2.0 * y[n - 1] - f[n - 1];
    }

    // The pieces are built aside and replace the current ones only when the
    // construction has succeeded, so a failing rebuild leaves the object as it was.
    const std::size_t reserve = static_cast<std::size_t>(static_cast<double>(n) * 1.5);
    std::vector<double> c0, c1, c2, bounds;
    c0.reserve(reserve);
    c1.reserve(reserve);
    c2.reserve(reserve);
    bounds.reserve(reserve + 1);
    bounds.push_back(xg[0]);
    auto addPiece = [&](double a0, double a1, double a2, double right) {
        c0.push_back(a0);
        c1.push_back(a1);
        c2.push_back(a2);
        bounds.push_back(right);
    };

    for (std::size_t i = 0; i < n; ++i) {
        const double g0 = f[i] - y[i];
        const double g1 = f[i + 1] - y[i];
        const double hi = h[i];
        const double xl = xg[i], xr = xg[i + 1];
        const bool shape1 = (g0 >= 0.0 && -2.0 * g0 <= g1 && g1 <= -0.5 * g0) ||
                            (g0 <= 0.0 && -0.5 * g0 <= g1 && g1 <= -2.0 * g0);
        const bool shape2 = (g0 > 0.0 && g1 < -2.0 * g0) || (g0 < 0.0 && g1 > -2.0 * g0) || (g0 == 0.0 && g1 != 0.0);
        const bool shape3 = (g0 > 0.0 && -0.5 * g0 < g1 && g1 <= 0.0) || (g0 < 0.0 && 0.0 <= g1 && g1 < -0.5 * g0);
        const bool shape4 = (g0 > 0.0 && g1 > 0.0) || (g0 < 0.0 && g1 < 0.0);
        if (shape1) {
            addPiece(f[i], (6.0 * y[i] - 4.0 * f[i] - 2.0 * f[i + 1]) / hi,
                     (3.0 * f[i] + 3.0 * f[i + 1] - 6.0 * y[i]) / (hi * hi), xr);
        } else if (shape2) {
            const double w = hi * (2.0 * g0 + g1) / (g1 - g0);
            addPiece(f[i], 0.0, 0.0, xl + w);
            if (std::fabs(hi - w) >= 1e-10)
                addPiece(f[i], 0.0, (f[i + 1] - f[i]) / ((hi - w) * (hi - w)), xr);
        } else if (shape3) {
            const double w = 3.0 * g1 * hi / (g1 - g0);
            if (std::fabs(w) > 1e-10) {
                const double q = (f[i] - f[i + 1]) / (w * w);
                addPiece(f[i], -2.0 * q * w, q, xl + w);
            }
            addPiece(f[i + 1], 0.0, 0.0, xr);
        } else if (shape4) {
            const double eta = g1 / (g0 + g1);
            const double w = eta * hi;
            const double m = -g0 * eta;
            if (std::fabs(w) > 1e-10) addPiece(y[i] + g0, -2.0 * (g0 - m) / w, (g0 - m) / (w * w), xl + w);
            if (std::fabs(hi - w) > 1e-10)
                addPiece(y[i] + m, 0.0, (g1 - m) / ((hi - w) * (hi - w)), xr);
        } else {
            ZUR_THROW("InterpolationHagan1D::InterpolationHagan1D() ERROR no type found for x " << xl << " " << g0
                                                                                                << " " << g1);
        }
    }
    if (c0.empty())
        ZUR_THROW("InterpolationHagan1D::InterpolationHagan1D() ERROR no piece left: every cell is narrower than 2e-10");
    Grid1D boundaries(bounds);
    coeff0_.swap(c0);
    coeff1_.swap(c1);
    coeff2_.swap(c2);
    x = std::move(boundaries);
    lastPiece_ = static_cast<int>(coeff0_.size()) - 1;

    const std::vector<double>& s = x.getGridPoints();
    const std::size_t pieces = coeff0_.size();
    fromZero_.clear();
    zeroStart_ = 0.0 <= s[0] ? justAfter(s[0]) : 0.0;
    if (zeroStart_ < s[pieces]) {
        zeroPiece_ = Grid1D::searchBelow(s.data(), zeroStart_, 0, pieces);
        fromZero_.assign(pieces, 0.0);
        fromZero_[zeroPiece_] = -pieceIntegral(static_cast<int>(zeroPiece_), zeroStart_ - s[zeroPiece_]);
        for (std::size_t k = zeroPiece_; k + 1 < pieces; ++k)
            fromZero_[k + 1] = fromZero_[k] + pieceIntegral(static_cast<int>(k), s[k + 1] - s[k]);
    }
}

double InterpolationHagan1D::compute(double xv) const {
    const std::vector<double>& s = x.getGridPoints();
    const std::size_t pieces = static_cast<std::size_t>(lastPiece_) + 1;
    // Strictly between the first and the last boundary: the piece whose left
    // boundary lies below x (at a boundary the piece that ends there).
    if (s[0] < xv && xv < s[pieces]) {
        const int k = static_cast<int>(Grid1D::searchBelow(s.data(), xv, 0, pieces));
        return pieceValue(k, xv);
    }
    int hint = 0;
    return InterpolationHagan1D::compute(xv, &hint);
}

double InterpolationHagan1D::compute(double xv, int* hint) const {
    checkPoint(xv);
    const int L = lastPiece_;
    const double s0 = x[0], sEnd = x[static_cast<std::size_t>(L) + 1];
    if (extrapolation == Extrapolation::NONE && (xv < s0 || xv > sEnd))
        ZUR_THROW("InterpolationHagan1D::compute(): x outside domain and Extrapolation::NONE!");
    if (xv <= s0) return coeff0_[0];
    if (xv >= sEnd) return pieceValue(L, sEnd);
    int k = std::max(0, std::min(*hint, L));
    if (x[static_cast<std::size_t>(k)] >= xv) {
        // One step back; a hint further right than that is searched afresh
        // rather than evaluated on the wrong piece.
        --k;
        if (x[static_cast<std::size_t>(k)] >= xv)
            k = static_cast<int>(Grid1D::searchBelow(x.getGridPoints().data(), xv, 0, static_cast<std::size_t>(k)));
    } else {
        // Forward: a few pieces, as a sweep moves, then a search of the rest
        // (the piece a forward walk would stop at).
        for (int steps = 0; k + 1 <= L && x[static_cast<std::size_t>(k) + 1] < xv; ++k) {
            if (++steps > 4) {
                k = static_cast<int>(Grid1D::searchBelow(x.getGridPoints().data(), xv, static_cast<std::size_t>(k),
                                                         static_cast<std::size_t>(L) + 1));
                break;
            }
        }
    }
    *hint = k;
    return pieceValue(k, xv);
}

double InterpolationHagan1D::integrate(double a, double b, int* hint) const {
    checkPoint(a);
    checkPoint(b);
    if (b <= a) return 0.0;
    const int L = lastPiece_;
    const double s0 = x[0], sEnd = x[static_cast<std::size_t>(L) + 1];
    if (a <= s0) {
        if (b <= s0) return coeff0_[0] * (b - a);
        return coeff0_[0] * (s0 - a) + integrate(justAfter(s0), b, hint);
    }
    if (b >= sEnd) {
        const double v = pieceValue(L, sEnd);
        if (a > sEnd) return v * (b - a);
        return integrate(a, justBefore(sEnd), hint) + v * (b - sEnd);
    }
    const int start = std::max(0, std::min(*hint, L + 1));
    int k;
    if (start == L + 1) {
        k = L;
    } else if (x[static_cast<std::size_t>(start)] >= a) {
        k = start - 1;
    } else {
        k = start;
        while (k + 1 <= L && x[static_cast<std::size_t>(k) + 1] < a) ++k;
    }
    if (k < 0 || a - x[static_cast<std::size_t>(k)] < 0.0)
        ZUR_THROW("PolynomialENOReconstruction::integrate() ERROR finding [" << a << " , " << b << " ] " << k << " "
                                                                             << s0 << " " << x[1] << " x[" << k << "] "
                                                                             << x[static_cast<std::size_t>(std::max(k, 0))]
                                                                             << " " << x[static_cast<std::size_t>(L)]
                                                                             << " " << sEnd);
    if (a > x[static_cast<std::size_t>(k) + 1])
        ZUR_THROW("PolynomialENOReconstruction::integrate() ERROR finding " << a << " " << k);
    double sum = -pieceIntegral(k, a - x[static_cast<std::size_t>(k)]);
    while (x[static_cast<std::size_t>(k) + 1] < b) {
        sum += pieceIntegral(k, x[static_cast<std::size_t>(k) + 1] - x[static_cast<std::size_t>(k)]);
        ++k;
    }
    sum += pieceIntegral(k, b - x[static_cast<std::size_t>(k)]);
    *hint = k;
    return sum;
}

double InterpolationHagan1D::integrateFromZero(double b, int* hint) const {
    checkPoint(b);
    if (fromZero_.empty()) return integrate(0.0, b, hint);
    if (b <= 0.0) return 0.0;
    const double s0 = x[0];
    if (0.0 <= s0) {
        if (b <= s0) return coeff0_[0] * (b - 0.0);
        return coeff0_[0] * (s0 - 0.0) + integrateFromZeroStart(b, hint);
    }
    return integrateFromZeroStart(b, hint);
}

double InterpolationHagan1D::integrateFromZeroStart(double b, int* hint) const {
    const std::vector<double>& s = x.getGridPoints();
    const std::size_t pieces = fromZero_.size();
    if (b <= zeroStart_) return 0.0;
    if (b >= s[pieces]) {
        const double sEnd = s[pieces];
        const double v = pieceValue(static_cast<int>(pieces) - 1, sEnd);
        return integrateFromZeroStart(justBefore(sEnd), hint) + v * (b - sEnd);
    }
    const std::size_t k = std::max(zeroPiece_, Grid1D::searchBelow(s.data(), b, 0, pieces));
    *hint = static_cast<int>(k);
    return fromZero_[k] + pieceIntegral(static_cast<int>(k), b - s[k]);
}

void InterpolationHagan1D::print(std::ostream& os) const {
    for (int k = 0; k <= lastPiece_; ++k) {
        os << " ENO " << k << " x " << x[static_cast<std::size_t>(k)] << " " << x[static_cast<std::size_t>(k) + 1]
           << " P " << coeff0_[k] << " " << coeff1_[k] << " " << coeff2_[k] << std::endl;
    }
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
