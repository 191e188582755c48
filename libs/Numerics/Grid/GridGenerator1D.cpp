#include "Numerics/Grid/GridGenerator1D.h"

#include <algorithm>
#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Grid {

bool operator<(const TargetGridPoint& lhs, const TargetGridPoint& rhs) {
    if (lhs.location != rhs.location) return lhs.location < rhs.location;
    return lhs.base < rhs.base;
}

void GridGenerator1D::sortAndRemoveDoubleEntries(std::vector<TargetGridPoint>& targets, double tolerance) {
    std::sort(targets.begin(), targets.end());
    std::size_t i = 0;
    while (i + 1 < targets.size()) {
        if (targets[i + 1].location - targets[i].location < tolerance)
            targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

namespace {

// Smallest step that the targets acting at q propose; 1e10 when none acts.
double stepAt(double q, const std::vector<TargetGridPoint>& targets, double dx, unsigned type) {
    double step = 1e10;
    for (const TargetGridPoint& p : targets) {
        if ((p.location <= q && (type & 1u)) || (p.location >= q && (type & 2u))) {
            // Most targets grow linearly: no pow for them (pow(d, 1) is d).
            const double d = std::fabs(p.location - q) / p.width;
            const double s = p.base + p.factor * (p.exponent == 1.0 ? d : std::pow(d, p.exponent));
            step = std::min(step, dx * std::min(1.0, s));
        }
    }
    return step;
}

}  // namespace

void GridGenerator1D::generate(Grid1D& grid, std::vector<TargetGridPoint>& targets, unsigned int n, gridType type) {
    ZUR_ASSERT(targets.size() >= 2,
               "target points must include grid boundaries and therefore need to be greater then 1");
    if (n < 2) ZUR_THROW("Error: grid generation failed: number of grid points " << n << " < 2");
    if (type < 0 || type > BOTH_SIDES) {
        const int number = static_cast<int>(type);
        ZUR_THROW("Error: grid generation failed: unknown grid type " << number);
    }
    double lowest = targets.front().location, highest = lowest;
    for (const TargetGridPoint& p : targets) {
        if (!std::isfinite(p.location))
            ZUR_THROW("Error: grid generation failed: target location " << p.location << " is not finite");
        lowest = std::min(lowest, p.location);
        highest = std::max(highest, p.location);
    }
    if (!(highest > lowest))
        ZUR_THROW("Error: grid generation failed: all target points lie at " << lowest << ", the grid has no span");

    sortAndRemoveDoubleEntries(targets, 1e-7 * (highest - lowest));
    const double dx = (targets.back().location - targets.front().location) / static_cast<double>(n - 1);
    const unsigned bits = static_cast<unsigned>(type);

    std::vector<double> nodes(1, targets.front().location);
    for (std::size_t seg = 0; seg + 1 < targets.size(); ++seg) {
        const double a = targets[seg].location, b = targets[seg + 1].location;
        const std::size_t segStart = nodes.size();
        nodes.push_back(b);
        double l = a, r = b, dl = 0.0, dr = 0.0;
        std::size_t k = 0;
        while (true) {
            dl = stepAt(l, targets, dx, bits);
            dr = stepAt(r, targets, dx, bits);
            const double lp = l + dl, rp = r - dr;
            if (rp - lp < std::min(dl, dr)) break;
            // A front that does not move would march for ever.
            if (!(lp > l) || !(rp < r))
                ZUR_THROW("Error: grid generation failed: no progress between " << l << " and " << r
                                                                                << " (steps " << dl << ", " << dr
                                                                                << ")");
            nodes.push_back(lp);
            nodes.push_back(rp);
            l = lp;
            r = rp;
            ++k;
        }
        const double m = 0.5 * (dl + dr);
        const double g = r - l;
        std::sort(nodes.begin() + static_cast<std::ptrdiff_t>(segStart), nodes.end());
        if (k > 0) {
            const double sigma = 0.5 * (g - m);
            const double cl = std::max(0.5, (l + sigma - a) / (l - a));
            const double cr = std::max(0.5, (b - r + sigma) / (b - r));
            for (std::size_t j = 0; j < k; ++j) {
                double& left = nodes[segStart + j];
                left = a + (left - a) * cl;
                double& right = nodes[segStart + k + j];
                right = b - (b - right) * cr;
            }
        } else if (g > m) {
            nodes.push_back(0.5 * (a + b));
        }
    }
    std::sort(nodes.begin(), nodes.end());
    grid = Grid1D(nodes);
}

void GridGenerator1D::computeGridODE(Grid1D& grid, unsigned long n, const std::vector<TargetGridPoint>& targets,
                                     double tolerance, unsigned long maxIterations) {
    if (targets.size() < 2) ZUR_THROW("Error: grid generation failed: number of target points < 2");
    if (n <= 3) ZUR_THROW("Error: grid generation failed: number of grid points < 4");
    const double L = targets.front().location, R = targets.back().location;
    const double h = (R - L) / static_cast<double>(n);
    const double eps = tolerance * h;

    std::vector<double> xs(n + 1);
    auto march = [&](double c) {
        xs[0] = L;
        for (unsigned long j = 0; j < n; ++j) {
            double density = 0.0;
            for (const TargetGridPoint& p : targets) {
                const double dist = xs[j] - p.location;
                density += 1.0 / (dist * dist + p.base);
            }
            xs[j + 1] = xs[j] + c * h / std::sqrt(density);
        }
        return xs[n] - R;
    };

    double c = 1.0, cPrev = 0.0, ePrev = 0.0;
    unsigned long iterations = 0;
    while (true) {
        const double e = march(c);
        ++iterations;
        if (std::fabs(e) <= eps || iterations >= maxIterations) break;
        double next;
        if (iterations == 1) {
            next = c * (R - L) / (xs[n] - L);
        } else {
            const double slope = std::max((e - ePrev) / (c - cPrev), 1e-10);
            next = cPrev - ePrev / slope;
        }
        cPrev = c;
        ePrev = e;
        c = next;
    }
    grid = Grid1D(xs);
}

void GridGenerator1D::generateSinhGrid(Grid1D& grid, unsigned int n, double left, double centre, double right,
                                       double density) {
    if (n < 2) ZUR_THROW("Error: grid generation failed: a sinh grid needs at least 2 nodes, not " << n);
    std::vector<double> nodes(n);
    const double last = static_cast<double>(n - 1);
    if (density < 1e-5) {
        for (unsigned int i = 0; i < n; ++i) nodes[i] = left + (static_cast<double>(i) / last) * (right - left);
    } else {
        const double w = density * (right - left);
        auto asinhOf = [](double z) { return std::log(std::sqrt(z * z + 1.0) + z); };
        const double c1 = asinhOf((left - centre) / w);
        const double c2 = asinhOf((right - centre) / w);
        for (unsigned int i = 0; i < n; ++i) {
            const double xi = static_cast<double>(i) / last;
            nodes[i] = centre + w * std::sinh((1.0 - xi) * c1 + xi * c2);
        }
    }
    grid = Grid1D(nodes);
}

std::shared_ptr<Grid1D> GridGenerator1D::createStaggeredGrid(const Grid1D& grid) {
    const std::size_t n = grid.size();
    if (n == 0) ZUR_THROW("Error: cannot build a staggered grid from an empty grid");
    std::vector<double> nodes(n + 1);
    nodes[0] = grid[0];
    for (std::size_t i = 1; i < n; ++i) nodes[i] = 0.5 * (grid[i - 1] + grid[i]);
    nodes[n] = grid[n - 1];
    return std::make_shared<Grid1D>(nodes);
}

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad

