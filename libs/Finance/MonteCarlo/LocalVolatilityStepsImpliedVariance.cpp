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

// The node j of the lattice of spacing h about node mid, less mu.
double latticeNode(double h, std::size_t mid, std::size_t j, double mu) {
    return (static_cast<double>(j) - static_cast<double>(mid)) * h - mu;
}

// Spreads mass over the lattice as a normal law of mean mu and standard
// deviation s: the kernel's values at the nodes within eight standard
// deviations, scaled to the mass. A kernel narrower than the spacing keeps
// the mass, the mean and, where it can, the variance on the three nodes
// about the mean (on the two about it otherwise).
void spreadOverLattice(std::vector<double>& to, double h, std::size_t mid, double mu, double mass, double s) {
    const double last = static_cast<double>(to.size() - 1);
    const double at = std::min(std::max(mu / h + static_cast<double>(mid), 0.0), last);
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
        const double z = latticeNode(h, mid, i, mu) / s;
        sum += std::exp(-0.5 * z * z);
    }
    for (std::size_t i = from; i <= until; ++i) {
        const double z = latticeNode(h, mid, i, mu) / s;
        to[i] += mass * std::exp(-0.5 * z * z) / sum;
    }
}

// Black's undiscounted option on a forward f at strike k with total
// variance w: the call, or the put.
double blackOption(double f, double k, double w, bool call) {
    if (w <= 0.0) return std::max(call ? f - k : k - f, 0.0);
    const double sd = std::sqrt(w), d1 = std::log(f / k) / sd + 0.5 * sd;
    if (call) return 0.5 * f * std::erfc(-d1 / std::sqrt(2.0)) - 0.5 * k * std::erfc(-(d1 - sd) / std::sqrt(2.0));
    return 0.5 * k * std::erfc((d1 - sd) / std::sqrt(2.0)) - 0.5 * f * std::erfc(d1 / std::sqrt(2.0));
}

// A step's local variance at the strike forward e^x, flat beyond the grid.
double stepVariance(const LocalVolatilityStepsImpliedVariance::Step& step, const Numerics::Grid::Grid1D& strikes,
                    double x, std::size_t& hint) {
    return std::max(Numerics::Interpolation::InterpolationLinear1D::compute(strikes, step.variance,
                                                                            step.forward * std::exp(x), hint),
                    0.0);
}

}  // namespace

double LocalVolatilityStepsImpliedVariance::spacing(double totalVariance, double narrowestVariance) {
    const double sd = std::sqrt(totalVariance);
    return std::max(std::min(sd / 30.0, std::sqrt(narrowestVariance) / 1.5), sd / 60.0);
}

LocalVolatilityStepsImpliedVariance::LocalVolatilityStepsImpliedVariance(double nodeSpacing, double reach)
    : h_(nodeSpacing), mid_(std::max<std::size_t>(static_cast<std::size_t>(std::ceil(reach / nodeSpacing)), 1)) {
    density_.assign(2 * mid_ + 1, 0.0);
    density_[mid_] = 1.0;
    next_.assign(density_.size(), 0.0);
    local_.assign(density_.size(), 0.0);
}

double LocalVolatilityStepsImpliedVariance::x(std::size_t j) const { return latticeNode(h_, mid_, j, 0.0); }

void LocalVolatilityStepsImpliedVariance::stepVariances(const Step& step, const Numerics::Grid::Grid1D& strikes) const {
    std::size_t hint = 0;
    for (std::size_t j = 0; j < density_.size(); ++j)
        if (density_[j] > 0.0) local_[j] = step.dt * stepVariance(step, strikes, x(j), hint);
}

void LocalVolatilityStepsImpliedVariance::advance(const Step& step, const Numerics::Grid::Grid1D& strikes) {
    stepVariances(step, strikes);
    std::fill(next_.begin(), next_.end(), 0.0);
    for (std::size_t j = 0; j < density_.size(); ++j)
        if (density_[j] > 1e-16)
            spreadOverLattice(next_, h_, mid_, x(j) - 0.5 * local_[j], density_[j], std::sqrt(local_[j]));
    density_.swap(next_);
}

void LocalVolatilityStepsImpliedVariance::outOfTheMoney(const Step& step, const Numerics::Grid::Grid1D& strikes,
                                                        const std::vector<double>& relativeStrikes,
                                                        std::vector<double>& prices) const {
    stepVariances(step, strikes);
    prices.assign(relativeStrikes.size(), 0.0);
    for (std::size_t i = 0; i < relativeStrikes.size(); ++i) {
        const double k = relativeStrikes[i];
        for (std::size_t j = 0; j < density_.size(); ++j)
            if (density_[j] > 0.0) prices[i] += density_[j] * blackOption(std::exp(x(j)), k, local_[j], k >= 1.0);
    }
}

double LocalVolatilityStepsImpliedVariance::atTheMoney(const std::vector<Step>& steps,
                                                       const Numerics::Grid::Grid1D& grid) {
    // The at-the-money total variance and the narrowest step there set the
    // lattice (spacing), out to eight deviations and the drift.
    double total = 0.0, narrowest = std::numeric_limits<double>::infinity();
    for (const Step& s : steps) {
        std::size_t hint = 0;
        const double w = s.dt * stepVariance(s, grid, 0.0, hint);
        total += w;
        if (w > 0.0) narrowest = std::min(narrowest, w);
    }
    if (total <= 0.0 || steps.size() == 1) return total;
    LocalVolatilityStepsImpliedVariance lattice(spacing(total, narrowest), 8.0 * std::sqrt(total) + 0.5 * total);
    for (std::size_t k = 0; k + 1 < steps.size(); ++k) lattice.advance(steps[k], grid);
    std::vector<double> call;
    lattice.outOfTheMoney(steps.back(), grid, {1.0}, call);
    // Black at the money: call = erf(sqrt(w) / (2 sqrt 2)).
    if (call[0] <= 0.0) return 0.0;
    const double root = 2.0 * std::sqrt(2.0) * boost::math::erf_inv(std::min(call[0], 1.0 - 1e-16));
    return root * root;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
