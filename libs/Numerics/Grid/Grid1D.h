// One-dimensional grid: a strictly increasing sequence of nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

namespace Zureduzad {
namespace Numerics {
namespace Grid {

class Grid1D {
public:
    Grid1D() = default;
    // Copies the nodes after checking that they increase strictly.
    explicit Grid1D(const std::vector<double>& nodes);
    // n nodes from left to right, formed by repeated addition of the step.
    Grid1D(std::size_t n, double left, double right);

    // Raises unless the nodes increase strictly.
    static void check(const std::vector<double>& nodes);

    std::size_t size() const { return grid_.size(); }
    bool empty() const { return grid_.empty(); }
    double operator[](std::size_t i) const { return grid_[i]; }
    const std::vector<double>& getGridPoints() const { return grid_; }
    std::vector<double>::const_iterator begin() const { return grid_.begin(); }
    std::vector<double>::const_iterator end() const { return grid_.end(); }

    // Index i >= start with node i <= x < node i+1; size() - 1 at or beyond the
    // last node; size() when x lies below the start node. A point that is not
    // a number stays at the start index.
    std::size_t getLeftIndex(double x, std::size_t start) const {
        const std::size_t n = grid_.size();
        if (start >= n || x < grid_[start]) return n;
        if (x >= grid_[n - 1]) return n - 1;
        if (start == 0) return search(grid_.data(), x, 0, n - 1);
        return getLeftIndexFrom(x, start);
    }
    // Bisection on nodes[lo..hi]: the last index i < hi with nodes[i] <= x, or lo.
    static std::size_t bisect(const std::vector<double>& nodes, double x, std::size_t lo, std::size_t hi) {
        return search(nodes.data(), x, lo, hi);
    }

    // The last index i in [lo, hi) with nodes[i] <= x, or lo when there is none
    // (nodes[lo] itself is never read, and a point that is not a number gives
    // lo). The nodes must increase. Branch-free: the halvings depend only on
    // hi - lo, so random points cost no mispredicted branches.
    static std::size_t search(const double* nodes, double x, std::size_t lo, std::size_t hi) {
        const double* base = nodes + lo;
        std::size_t len = hi - lo;
        while (len > 1) {
            const std::size_t half = len / 2;
            base += base[half] <= x ? half : 0;
            len -= half;
        }
        return static_cast<std::size_t>(base - nodes);
    }
    // The same with a strict comparison: the last index i in [lo, hi) with
    // nodes[i] < x, or lo.
    static std::size_t searchBelow(const double* nodes, double x, std::size_t lo, std::size_t hi) {
        const double* base = nodes + lo;
        std::size_t len = hi - lo;
        while (len > 1) {
            const std::size_t half = len / 2;
            base += base[half] < x ? half : 0;
            len -= half;
        }
        return static_cast<std::size_t>(base - nodes);
    }

    double front() const;
    double back() const;
    bool isInGridDomain(double x) const;

    // Maps each value onto [0, 1], every cell counted as one equal step.
    void mapTo01(std::vector<double>& values) const;

    // A subset of the nodes on which linear interpolation reproduces the
    // values (one per node) within the tolerance.
    void computeCoarseGrid(Grid1D& coarse, const std::vector<double>& values, double tolerance) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("grid_", grid_));
        check(grid_);
    }

private:
    // getLeftIndex from a start index inside the grid, with node start <= x < last node.
    std::size_t getLeftIndexFrom(double x, std::size_t start) const;

    friend std::istream& operator>>(std::istream& is, Grid1D& grid);
    std::vector<double> grid_;
};

// Text form: one node per line with 20 significant digits.
std::ostream& operator<<(std::ostream& os, const Grid1D& grid);
// Reads nodes, one per line, up to the first empty line or the end of input.
std::istream& operator>>(std::istream& is, Grid1D& grid);

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad
