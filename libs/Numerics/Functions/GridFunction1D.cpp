#include "Numerics/Functions/GridFunction1D.h"

#include <cmath>

#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Functions {

namespace {

Grid1D nodesOf(const std::vector<std::pair<double, double>>& points) {
    std::vector<double> nodes;
    nodes.reserve(points.size());
    for (const auto& p : points) nodes.push_back(p.first);
    return Grid1D(nodes);
}

std::vector<double> valuesOf(const std::vector<std::pair<double, double>>& points) {
    std::vector<double> values;
    values.reserve(points.size());
    for (const auto& p : points) values.push_back(p.second);
    return values;
}

}  // namespace

GridFunction1D::GridFunction1D(const Grid1D& grid, const std::vector<double>& values, InterpolationType interpolation,
                               ExtrapolationType extrapolation) {
    set_(grid, values, interpolation, extrapolation);
}

GridFunction1D::GridFunction1D(const std::vector<std::pair<double, double>>& points, InterpolationType interpolation,
                               ExtrapolationType extrapolation) {
    set_(nodesOf(points), valuesOf(points), interpolation, extrapolation);
}

GridFunction1D::GridFunction1D(double value) {
    set_(Grid1D(std::vector<double>{-1e100, 1e100}), std::vector<double>{value, value}, Interpolation::LINEAR,
         Extrapolation::CONSTANT);
}

void GridFunction1D::set_(const Grid1D& grid, const std::vector<double>& values, InterpolationType interpolation,
                          ExtrapolationType extrapolation) {
    if (grid.size() < 2 && extrapolation == Extrapolation::LINEAR)
        ZUR_THROW("Cannot apply linear extrapolation with only one point.");
    // A grid function is persisted with its interpolation, and only the linear
    // interpolation can be written: refuse the others here rather than fail
    // in the middle of a later save.
    if (interpolation != Interpolation::LINEAR && static_cast<unsigned>(interpolation) <= 5u)
        ZUR_THROW("GridFunction1D: interpolation type " << Interpolation::toString(interpolation)
                                                        << " cannot be persisted; only LINEAR is supported");
    auto interp = Interpolation::Interpolation1D_Factory::create(interpolation, grid, values, Extrapolation::NONE);
    const double x0 = grid.front(), x1 = grid.back();
    extrapolationType_ = extrapolation;
    interp_ = interp;
    x0_ = x0;
    x1_ = x1;
    if (extrapolation == Extrapolation::CONSTANT || extrapolation == Extrapolation::LINEAR) {
        f0_ = values.front();
        f1_ = values.back();
    }
    if (extrapolation == Extrapolation::LINEAR) {
        const std::size_t n = grid.size();
        const double h0 = (grid[1] - grid[0]) * 0.0009765625;
        const double h1 = (grid[n - 1] - grid[n - 2]) * 0.0009765625;
        d0_ = (interp_->compute(x0_ + h0) - interp_->compute(x0_)) / h0;
        d1_ = (interp_->compute(x1_) - interp_->compute(x1_ - h1)) / h1;
    }
}

double GridFunction1D::eval1(double x) const {
    if (x <= x0_) {
        if (extrapolationType_ == Extrapolation::CONSTANT) return f0_;
        if (extrapolationType_ == Extrapolation::LINEAR) return f0_ + d0_ * (x - x0_);
        ZUR_THROW("Error extrapolation below left definition range " << x << " " << x0_);
    }
    if (x >= x1_) {
        if (extrapolationType_ == Extrapolation::CONSTANT) return f1_;
        if (extrapolationType_ == Extrapolation::LINEAR) return f1_ + d1_ * (x - x1_);
        ZUR_THROW("Error extrapolation above right definition range");
    }
    return interp_->compute(x);
}

void GridFunction1D::eval(std::vector<double>& out, const Grid1D& grid) const {
    out.resize(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) out[i] = eval1(grid[i]);
}

void GridFunction1D::kinks(std::vector<double>& out, double threshold) const {
    out.clear();
    const Grid1D& g = interp_->getGrid();
    const std::size_t n = g.size();
    if (n <= 1) return;
    for (std::size_t i = 0; i < n; ++i) {
        double c;
        if (i == 0)
            c = 0.001 * (g[0] - g[1]);
        else if (i == n - 1)
            c = 0.001 * (g[n - 2] - g[n - 1]);
        else if (std::fabs(g[i - 1] - g[i]) < std::fabs(g[i + 1] - g[i]))
            c = 0.001 * (g[i - 1] - g[i]);
        else
            c = 0.001 * (g[i + 1] - g[i]);
        if (std::fabs((eval1(g[i] + c) - eval1(g[i])) / c) > threshold) out.push_back(g[i]);
    }
}

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
