#include "Numerics/Grid/Grid1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

#include "Numerics/Interpolation/Interpolation1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Grid {

Grid1D::Grid1D(const std::vector<double>& nodes) {
    check(nodes);
    grid_ = nodes;
}

Grid1D::Grid1D(std::size_t n, double left, double right) {
    if (n == 0) ZUR_THROW("Error: number of grid nodes is 0.");
    // Also refuses ends that are not numbers.
    if (!(left <= right)) ZUR_THROW("Error: grid must be monotone increasing");
    if (n == 1) {
        if (std::fabs(left - right) > 1e-10)
            ZUR_THROW("Error: grid with one node must have left = right " << left << " " << right);
        grid_.assign(1, left);
        return;
    }
    if (std::fabs(left - right) <= 1e-10)
        ZUR_THROW("Error: grid with more than one node must have left < right " << left << " " << right);
    const double dx = (right - left) / static_cast<double>(n - 1);
    grid_.resize(n);
    grid_[0] = left;
    for (std::size_t i = 1; i < n; ++i) grid_[i] = grid_[i - 1] + dx;
    // Infinite ends give steps that are not numbers.
    check(grid_);
}

void Grid1D::check(const std::vector<double>& nodes) {
    // Written as "not less" so that a node that is not a number, which
    // compares false with everything, fails as well.
    if (nodes.size() == 1 && std::isnan(nodes[0])) ZUR_THROW("Error: gridpoint is not a number at position 0");
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (!(nodes[i - 1] < nodes[i]))
            ZUR_THROW("Error: gridpoints are not monotonically increasing: " << nodes[i - 1] << " " << nodes[i]
                                                                             << " at position " << i);
    }
}

std::size_t Grid1D::getLeftIndexFrom(double x, std::size_t start) const {
    const std::size_t n = grid_.size();
    // Sweeps pass the previous cell: look at it and its neighbour before
    // searching. The tests are those of the search, so a point that is not a
    // number stays at the start cell, and no node beyond the last is read.
    if (start + 1 >= n || !(grid_[start + 1] <= x)) return start;
    if (start + 2 >= n || !(grid_[start + 2] <= x)) return start + 1;
    return search(grid_.data(), x, start + 2, n - 1);
}

double Grid1D::front() const {
    if (grid_.empty()) ZUR_THROW(" ERROR grid is empty ");
    return grid_.front();
}

double Grid1D::back() const {
    if (grid_.empty()) ZUR_THROW(" ERROR grid is empty ");
    return grid_.back();
}

bool Grid1D::isInGridDomain(double x) const {
    if (grid_.empty()) ZUR_THROW("ERROR grid is empty");
    return grid_.front() <= x && x <= grid_.back();
}

void Grid1D::mapTo01(std::vector<double>& values) const {
    const std::size_t n = grid_.size();
    if (n < 2) ZUR_THROW("Error: invalid grid.");
    const double a = grid_.front(), b = grid_.back();
    const double s = static_cast<double>(2 * n - 1) / (b - a);
    const std::size_t nBuckets = 2 * n;
    std::vector<std::size_t> lowest(nBuckets, n), highest(nBuckets, 0);
    std::vector<double> invWidth(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        invWidth[i] = 1.0 / (grid_[i + 1] - grid_[i]);
        const std::size_t k0 = static_cast<std::size_t>((grid_[i] - a) * s);
        const std::size_t k1 = std::min(static_cast<std::size_t>((grid_[i + 1] - a) * s), nBuckets - 1);
        for (std::size_t k = k0; k <= k1; ++k) {
            lowest[k] = std::min(lowest[k], i);
            highest[k] = std::max(highest[k], i);
        }
    }
    const double last = static_cast<double>(n - 1);
    for (double& v : values) {
        if (v <= a) {
            v = 0.0;
            continue;
        }
        if (v >= b) {
            v = 1.0;
            continue;
        }
        bool found = false;
        if (!std::isnan(v)) {
            const std::size_t k = std::min(static_cast<std::size_t>((v - a) * s), nBuckets - 1);
            for (std::size_t j = lowest[k]; j <= highest[k] && j + 1 < n; ++j) {
                if (grid_[j] <= v && v < grid_[j + 1]) {
                    const double t = (v - grid_[j]) * invWidth[j];
                    v = ((1.0 - t) * static_cast<double>(j) + t * static_cast<double>(j + 1)) / last;
                    found = true;
                    break;
                }
            }
        }
        if (!found) ZUR_THROW("Error: could not find " << v << " in X intervals.");
    }
}

namespace {

// Splits the stretch lo..hi at its middle node while some node in between
// deviates from the chord by more than the tolerance.
void refineGrid(std::vector<double>& out, const std::vector<double>& g, const std::vector<double>& values,
                std::size_t lo, std::size_t hi, double tolerance) {
    while (true) {
        bool split = false;
        for (std::size_t i = lo + 1; i < hi; ++i) {
            const double c =
                Interpolation::Interpolation1D::computeLinearInterpolation(g[lo], values[lo], g[hi], values[hi], g[i]);
            if (std::fabs(c - values[i]) > tolerance) {
                split = true;
                break;
            }
        }
        if (!split) return;
        const std::size_t mid = (lo + hi) / 2;
        refineGrid(out, g, values, lo, mid, tolerance);
        out.push_back(g[mid]);
        lo = mid;
    }
}

}  // namespace

void Grid1D::computeCoarseGrid(Grid1D& coarse, const std::vector<double>& values, double tolerance) const {
    const std::size_t n = grid_.size();
    if (values.size() != n)
        ZUR_THROW("Error: computeCoarseGrid needs one value per node: " << values.size() << " values for " << n
                                                                        << " nodes");
    if (n < 3) {
        coarse.grid_ = grid_;
        return;
    }
    std::vector<double> out(1, grid_[0]);
    refineGrid(out, grid_, values, 0, n - 1, tolerance);
    if (std::fabs(out.back() - grid_[n - 1]) > 1e-10) out.push_back(grid_[n - 1]);
    check(out);
    coarse.grid_.swap(out);
}

std::ostream& operator<<(std::ostream& os, const Grid1D& grid) {
    if (!os.good()) ZUR_THROW(" ERROR could not write Grid1D ");
    os.precision(20);
    for (double v : grid.getGridPoints()) os << v << std::endl;
    return os;
}

std::istream& operator>>(std::istream& is, Grid1D& grid) {
    if (!is.good()) ZUR_THROW("ERROR could not read Grid1D");
    std::vector<double> nodes;
    char line[1000];
    while (true) {
        line[0] = '\0';
        is.getline(line, sizeof(line));
        if (line[0] == '\0') break;
        double v = 0.0;
        if (std::sscanf(line, "%le", &v) != 1) ZUR_THROW("ERROR could not read Grid1D: no number in line " << line);
        nodes.push_back(v);
        if (!is.good()) break;
    }
    Grid1D::check(nodes);
    grid.grid_.swap(nodes);
    return is;
}

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad
