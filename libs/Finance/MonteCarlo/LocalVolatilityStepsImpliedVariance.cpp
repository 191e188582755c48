#include "Finance/MonteCarlo/LocalVolatilityStepsImpliedVariance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <boost/math/special_functions/erf.hpp>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// The lattice in log-moneyness: nodes x_j = (j - mid) h.
struct StepsLattice {
    double h = 0.0;
    std::size_t mid = 0;
    double x(std::size_t j) const { return (static_cast<double>(j) - static_cast<double>(mid)) * h; }
    std::size_t size() const { return 2 * mid + 1; }
};

// Spreads mass over the lattice as a normal law of mean mu and standard
// deviation s: the kernel's values at the nodes within eight standard
// deviations, scaled to the mass. A kernel narrower than the spacing keeps
// the mass, the mean and, where it can, the variance on the three nodes
// about the mean (on the two about it otherwise).
void spreadOverLattice(std::vector<double>& to, const StepsLattice& lattice, double mass, double mu, double s) {
    const double h = lattice.h, last = static_cast<double>(lattice.size() - 1);
    const double at = std::min(std::max(mu / h + static_cast<double>(lattice.mid), 0.0), last);
    if (s < h) {
        const double nearest = std::min(std::max(std::round(at), 1.0), last - 1.0), d = (at - nearest) * h;
        const double below = (s * s + d * d - h * d) / (2.0 * h * h), above = below + d / h;
        const auto i = static_cast<std::size_t>(nearest);
        if (below >= 0.0 && above >= 0.0 && below + above <= 1.0) {
            to[i - 1] += mass * below;
            to[i] += mass * (1.0 - below - above);
            to[i + 1] += mass * above;
            return;
        }
        const auto lo = static_cast<std::size_t>(std::min(std::floor(at), last - 1.0));
        const double w = at - static_cast<double>(lo);
        to[lo] += mass * (1.0 - w);
        to[lo + 1] += mass * w;
        return;
    }
    const double reach = 8.0 * s / h;
    const auto from = static_cast<std::size_t>(std::max(std::ceil(at - reach), 0.0));
    const auto until = static_cast<std::size_t>(std::min(std::floor(at + reach), last));
    double sum = 0.0;
    for (std::size_t i = from; i <= until; ++i) {
        const double z = (lattice.x(i) - mu) / s;
        sum += std::exp(-0.5 * z * z);
    }
    for (std::size_t i = from; i <= until; ++i) {
        const double z = (lattice.x(i) - mu) / s;
        to[i] += mass * std::exp(-0.5 * z * z) / sum;
    }
}

// Black's undiscounted call on a forward f at strike 1 with total variance w.
double blackCallAtOne(double f, double w) {
    if (w <= 0.0) return std::max(f - 1.0, 0.0);
    const double sd = std::sqrt(w), d1 = std::log(f) / sd + 0.5 * sd;
    return 0.5 * f * std::erfc(-d1 / std::sqrt(2.0)) - 0.5 * std::erfc(-(d1 - sd) / std::sqrt(2.0));
}

// A step's local variance at the strike forward e^x, flat beyond the grid.
double stepVariance(const LocalVolatilityStepsImpliedVariance::Step& step, const Numerics::Grid::Grid1D& strikes,
                    double x, std::size_t& hint) {
    return std::max(Numerics::Interpolation::InterpolationLinear1D::compute(strikes, step.variance,
                                                                            step.forward * std::exp(x), hint),
                    0.0);
}

}  // namespace

double LocalVolatilityStepsImpliedVariance::atTheMoney(const std::vector<Step>& steps,
                                                       const Numerics::Grid::Grid1D& grid) {
    // The at-the-money total variance and the narrowest step there set the
    // lattice: a thirtieth of the total's standard deviation or two thirds
    // of the narrowest step's, but no less than a sixtieth of the total's
    // (a kernel narrower than the spacing keeps its mass and mean, and down
    // to half the spacing its variance, on the nodes about its mean), out to
    // eight deviations and the drift: some thousand nodes at the most.
    double total = 0.0, narrowest = std::numeric_limits<double>::infinity();
    for (const Step& s : steps) {
        std::size_t hint = 0;
        const double w = s.dt * stepVariance(s, grid, 0.0, hint);
        total += w;
        if (w > 0.0) narrowest = std::min(narrowest, std::sqrt(w));
    }
    if (total <= 0.0 || steps.size() == 1) return total;
    const double reach = 8.0 * std::sqrt(total) + 0.5 * total;
    StepsLattice lattice;
    lattice.h = std::max(std::min(std::sqrt(total) / 30.0, narrowest / 1.5), std::sqrt(total) / 60.0);
    lattice.mid = static_cast<std::size_t>(std::ceil(reach / lattice.h));
    std::vector<double> density(lattice.size(), 0.0), next(lattice.size(), 0.0), local(lattice.size(), 0.0);
    density[lattice.mid] = 1.0;
    double call = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        std::size_t hint = 0;
        for (std::size_t j = 0; j < lattice.size(); ++j)
            if (density[j] > 0.0) local[j] = s.dt * stepVariance(s, grid, lattice.x(j), hint);
        if (k + 1 == steps.size()) {
            for (std::size_t j = 0; j < lattice.size(); ++j)
                if (density[j] > 0.0) call += density[j] * blackCallAtOne(std::exp(lattice.x(j)), local[j]);
            break;
        }
        std::fill(next.begin(), next.end(), 0.0);
        for (std::size_t j = 0; j < lattice.size(); ++j)
            if (density[j] > 1e-16)
                spreadOverLattice(next, lattice, density[j], lattice.x(j) - 0.5 * local[j], std::sqrt(local[j]));
        density.swap(next);
    }
    // Black at the money: call = erf(sqrt(w) / (2 sqrt 2)).
    if (call <= 0.0) return 0.0;
    const double root = 2.0 * std::sqrt(2.0) * boost::math::erf_inv(std::min(call, 1.0 - 1e-16));
    return root * root;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
