#include "Numerics/Functions/GridFunction2D.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Functions {

GridFunction2D::GridFunction2D(const Grid::Grid1D& x, const Grid::Grid1D& y, double value)
    : gridX_(x), gridY_(y), values_(x.size(), y.size(), value) {}

GridFunction2D::GridFunction2D(const Grid::Grid1D& x, const Grid::Grid1D& y, const Matrix& values)
    : gridX_(x), gridY_(y), values_(values) {
    if (values_.size1() != gridX_.size())
        ZUR_THROW("Error inconsistent dimension x " << values_.size1() << " " << gridX_.size());
    if (values_.size2() != gridY_.size())
        ZUR_THROW("Error inconsistent dimension y " << values_.size2() << " " << gridY_.size());
}

double GridFunction2D::eval(double x, double y) const {
    ZUR_ASSERT(gridX_.isInGridDomain(x) && gridY_.isInGridDomain(y),
               "Error domain of GridFunction object does not contain the valuation point " << x << " " << y);
    const std::size_t nx = gridX_.size(), ny = gridY_.size();
    const std::size_t i = gridX_.getLeftIndex(x, 0);
    const std::size_t j = gridY_.getLeftIndex(y, 0);
    const bool lastColumn = j + 1 >= ny;
    double g, h = 0.0;
    if (i + 1 < nx) {
        const double r = 1.0 / (gridX_[i + 1] - gridX_[i]);
        g = (values_(i, j) * (gridX_[i + 1] - x) + values_(i + 1, j) * (x - gridX_[i])) * r;
        if (!lastColumn) h = (values_(i, j + 1) * (gridX_[i + 1] - x) + values_(i + 1, j + 1) * (x - gridX_[i])) * r;
    } else {
        g = values_(i, j);
        if (!lastColumn) h = values_(i, j + 1);
    }
    if (lastColumn) return g;
    return (1.0 / (gridY_[j + 1] - gridY_[j])) * ((gridY_[j + 1] - y) * g + (y - gridY_[j]) * h);
}

double GridFunction2D::eval(const std::vector<double>& point) const {
    ZUR_ASSERT(point.size() == 2, "Error dimension of valuation point x must be 2");
    return eval(point[0], point[1]);
}

void GridFunction2D::eval(std::vector<double>& out, double x, const Grid::Grid1D& y, bool allowExtrapolation) const {
    if (!allowExtrapolation)
        ZUR_ASSERT(gridX_.isInGridDomain(x),
                   "Error domain of GridFunction object does not contain the valuation x point " << x);
    const std::size_t m = y.size();
    out.resize(m);
    if (m == 0) return;
    if (!allowExtrapolation)
        ZUR_ASSERT(gridY_.isInGridDomain(y[0]) && gridY_.isInGridDomain(y[m - 1]),
                   "Error domain of GridFunction object does not contain the complete y valuation grid");
    if (gridX_.empty() || gridY_.empty()) ZUR_THROW("ERROR grid is empty");
    const std::size_t nx = gridX_.size(), ny = gridY_.size();
    std::size_t a = 0, b = 0;
    double w = 1.0;
    if (!(x < gridX_[0])) {
        const std::size_t i = gridX_.getLeftIndex(x, 0);
        if (i + 1 < nx) {
            a = i;
            b = i + 1;
            w = (gridX_[i + 1] - x) / (gridX_[i + 1] - gridX_[i]);
        } else {
            a = b = nx - 1;
        }
    }
    std::size_t jPrev = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const double yk = y[k];
        std::size_t c = 0, d = 0;
        double u = 1.0, v = 0.0;
        if (yk < gridY_[0]) {
            jPrev = 0;
        } else {
            const std::size_t j = gridY_.getLeftIndex(yk, jPrev);
            jPrev = j;
            if (j + 1 < ny) {
                c = j;
                d = j + 1;
                u = (gridY_[j + 1] - yk) / (gridY_[j + 1] - gridY_[j]);
                v = 1.0 - u;
            } else {
                c = d = ny - 1;
            }
        }
        out[k] = (u * values_(a, c) + v * values_(a, d)) * w + (u * values_(b, c) + v * values_(b, d)) * (1.0 - w);
    }
}

void GridFunction2D::eval(std::vector<double>&, const Grid::Grid1D&, double, bool) const {
    ZUR_THROW("Error not yet implemented");
}

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
