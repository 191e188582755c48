#include "Numerics/Interpolation/InterpolationLinear1D.h"

#include <cmath>
#include <iomanip>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

namespace {

// The value in cell i of the nodes g, given the reciprocal of its width.
inline double interior(const double* g, const std::vector<double>& y, std::size_t i, double xv, double inverseWidth) {
    return (y[i] * (g[i + 1] - xv) + y[i + 1] * (xv - g[i])) * inverseWidth;
}

}  // namespace

void InterpolationLinear1D::checkExtrapolation() const {
    if (static_cast<unsigned>(extrapolation) > 2u)
        ZUR_THROW("Only Extrapolation::NONE, CONSTANT, LINEAR allowed in InterpolationLinear1D");
}

void InterpolationLinear1D::setLookupTables() {
    locator_ = Grid::CellLocator(x.getGridPoints());
    const std::size_t n = x.size();
    inverseWidths_.resize(n > 1 ? n - 1 : 0);
    for (std::size_t i = 0; i + 1 < n; ++i) inverseWidths_[i] = 1.0 / (x[i + 1] - x[i]);
}

std::string InterpolationLinear1D::getClassName() const { return "InterpolationLinear1D"; }

InterpolationType InterpolationLinear1D::interpolationType() const { return LINEAR; }

void InterpolationLinear1D::raiseOutsideDomain(double xv) const {
    ZUR_THROW("Error: Extrapolation::NONE: x value "
              << xv << " for interpolation must lie within the domain defined by the interpolation points" << x[0]
              << " " << x[x.size() - 1]);
}

double InterpolationLinear1D::compute(double xv) const {
    const std::vector<double>& g = x.getGridPoints();
    const std::size_t n = g.size();
    // Strictly inside the last node (false for a point that is not a number).
    if (n > 1 && g[0] <= xv && xv < g[n - 1]) {
        const std::size_t i = locator_.cell(g.data(), xv);
        return interior(g.data(), yValues_, i, xv, inverseWidths_[i]);
    }
    return computeAtEnds(xv);
}

double InterpolationLinear1D::computeAtEnds(double xv) const {
    checkPoint(xv);
    // At the last node (or the node of a one-node grid) its value exactly.
    if (x.isInGridDomain(xv)) return yValues_[x.size() - 1];
    return extrapolate(xv);
}

double InterpolationLinear1D::extrapolate(double xv) const {
    const std::size_t n = x.size();
    switch (extrapolation) {
        case Extrapolation::CONSTANT:
            return xv < x[0] ? yValues_[0] : yValues_.back();
        case Extrapolation::LINEAR:
            if (n == 1) return yValues_[0];
            if (xv < x[0]) return computeLinearInterpolation(x[0], yValues_[0], x[1], yValues_[1], xv);
            return computeLinearInterpolation(x[n - 2], yValues_[n - 2], x[n - 1], yValues_[n - 1], xv);
        case Extrapolation::NONE:
            raiseOutsideDomain(xv);
        default:
            ZUR_THROW("Error: unsupported Extrapolation type");
    }
}

double InterpolationLinear1D::computeDerivative(double xv) const {
    checkPoint(xv);
    if (x.isInGridDomain(xv)) {
        const std::size_t n = x.size();
        if (n < 2) return 0.0;
        // At the last node the slope of the last interval.
        const std::size_t i = std::min(x.getLeftIndex(xv, 0), n - 2);
        return (yValues_[i + 1] - yValues_[i]) / (x[i + 1] - x[i]);
    }
    return extrapolateDerivative(xv);
}

double InterpolationLinear1D::extrapolateDerivative(double xv) const {
    const std::size_t n = x.size();
    switch (extrapolation) {
        case Extrapolation::CONSTANT:
            return 0.0;
        case Extrapolation::LINEAR:
            if (n == 1) return 0.0;
            if (xv < x[0]) return (yValues_[1] - yValues_[0]) / (x[1] - x[0]);
            return (yValues_[n - 1] - yValues_[n - 2]) / (x[n - 1] - x[n - 2]);
        case Extrapolation::NONE:
            raiseOutsideDomain(xv);
        default:
            ZUR_THROW("Error: unsupported Extrapolation type");
    }
}

void InterpolationLinear1D::interpolationWeights(std::size_t& i1, double& w1, std::size_t& i2, double& w2, double xv,
                                                 const Grid1D& grid, ExtrapolationType extrapolation) {
    const std::size_t n = grid.size();
    if (n == 0) ZUR_THROW("Error: interpolation on empty grid!");
    checkPoint(xv);
    const double x0 = grid[0], xl = grid[n - 1];
    if (xv <= x0) {
        if (xv == x0 || extrapolation == Extrapolation::CONSTANT || n == 1) {
            i1 = i2 = 0;
            w1 = 1.0;
            w2 = 0.0;
            return;
        }
        if (extrapolation == Extrapolation::LINEAR) {
            i1 = 0;
            i2 = 1;
            w1 = (grid[1] - xv) / (grid[1] - x0);
            w2 = 1.0 - w1;
            return;
        }
        if (extrapolation == Extrapolation::NONE)
            ZUR_THROW("Error: Extrapolation::NONE: x value "
                      << std::setprecision(20) << xv
                      << " for interpolation must lie within the domain defined by the interpolation points " << x0
                      << " " << xl);
        ZUR_THROW("Error: unsupported Extrapolation type");
    }
    if (xv >= xl) {
        if (xv == xl || extrapolation == Extrapolation::CONSTANT || n == 1) {
            i1 = i2 = n - 1;
            w1 = 1.0;
            w2 = 0.0;
            return;
        }
        if (extrapolation == Extrapolation::LINEAR) {
            i1 = n - 1;
            i2 = n - 2;
            w1 = (xv - grid[n - 2]) / (xl - grid[n - 2]);
            w2 = 1.0 - w1;
            return;
        }
        if (extrapolation == Extrapolation::NONE)
            ZUR_THROW("Error: Extrapolation::NONE: x value "
                      << xv << " for interpolation must lie within the domain defined by the interpolation points" << x0
                      << " " << xl);
        ZUR_THROW("Error: unsupported Extrapolation type");
    }
    i1 = grid.getLeftIndex(xv, 0);
    i2 = i1 + 1;
    w1 = (grid[i2] - xv) / (grid[i2] - grid[i1]);
    w2 = 1.0 - w1;
}

double InterpolationLinear1D::compute(const Grid1D& grid, const std::vector<double>& values, double xv,
                                      std::size_t& hint) {
    const std::size_t n = std::min(grid.size(), values.size());
    if (n == 0) ZUR_THROW("Error: interpolation on empty grid!");
    checkPoint(xv);
    if (xv <= grid[0]) return values[0];
    if (xv >= grid[n - 1]) return values[n - 1];
    const std::size_t s = std::min(hint, n - 1);
    // From the hint when it lies at or before the cell of x (a sweep), else
    // a search of the whole grid.
    const std::size_t i = xv < grid[s] ? Grid1D::search(grid.getGridPoints().data(), xv, 0, n - 1)
                                       : grid.getLeftIndex(xv, s);
    hint = i;
    const double* g = grid.getGridPoints().data();
    return interior(g, values, i, xv, 1.0 / (g[i + 1] - g[i]));
}

InterpolationLinearLog1D::InterpolationLinearLog1D(const Grid1D& xv, const std::vector<double>& y,
                                                   ExtrapolationType extra)
    : InterpolationLinear1D(xv, y, Extrapolation::NONE) {
    switch (extra) {
        case Extrapolation::NONE:
            extrapolation = Extrapolation::NONE;
            break;
        case Extrapolation::LINEARLOG:
            extrapolation = Extrapolation::LINEAR;
            break;
        case Extrapolation::CONSTANT_DF:
            extrapolation = Extrapolation::CONSTANT_DF;
            break;
        default:
            ZUR_THROW(
                "Only Extrapolation::NONE, Extrapolation::LINEARLOG or Extrapolation::CONSTANT_DF allowed in "
                "InterpolationLinearLog1D");
    }
    for (double& v : yValues_) v = std::log(v);
}

InterpolationType InterpolationLinearLog1D::interpolationType() const { return LINEARLOG; }

double InterpolationLinearLog1D::endZeroRate(double xv) const {
    const std::size_t n = x.size();
    const bool right = xv > x[n - 1];
    const double xe = right ? x[n - 1] : x[0];
    const double le = right ? yValues_[n - 1] : yValues_[0];
    if (xe != 0.0) return -(1.0 / xe) * le;
    // A node at time 0 has no zero rate of its own: hold the forward rate of
    // the first interval instead (0 on a one-node grid).
    if (n < 2) return 0.0;
    return -(yValues_[1] - yValues_[0]) / (x[1] - x[0]);
}

double InterpolationLinearLog1D::compute(double xv) const {
    if (extrapolation != Extrapolation::CONSTANT_DF || x.isInGridDomain(xv))
        return std::exp(InterpolationLinear1D::compute(xv));
    checkPoint(xv);
    return std::exp(endZeroRate(xv) * (-xv));
}

double InterpolationLinearLog1D::computeDerivative(double xv) const {
    checkPoint(xv);
    if (x.isInGridDomain(xv) || extrapolation != Extrapolation::CONSTANT_DF) {
        const double v = compute(xv);
        return InterpolationLinear1D::computeDerivative(xv) * v;
    }
    const double r = endZeroRate(xv);
    return std::exp((-xv) * r) * (-r);
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad

CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Numerics::Interpolation::InterpolationLinear1D,
                               "Interpolation::InterpolationLinear1D")
