#include "Finance/Model/HullWhiteParameters.h"

#include <algorithm>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

HullWhiteParameters::HullWhiteParameters() = default;
HullWhiteParameters::~HullWhiteParameters() = default;

double HullWhiteParameters::var(double, double) const { ZUR_THROW("Unimplemented"); }

double HullWhiteParameters::mean(double, double, double) const { ZUR_THROW("Unimplemented"); }

void HullWhiteParameters::getPdeCoefficients(const std::shared_ptr<const DiscountCurve>&,
                                             Numerics::LinearAlgebra::Matrix&, Numerics::LinearAlgebra::Matrix&,
                                             Numerics::LinearAlgebra::Matrix&, const boost::posix_time::ptime&,
                                             const Numerics::Grid::Grid1D&, const Numerics::Grid::Grid1D&) const {}

void HullWhiteParameters::getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>&,
                                                   Numerics::FiniteDifference::BoundaryConditionType::Type&,
                                                   std::vector<double>&,
                                                   Numerics::FiniteDifference::BoundaryConditionType::Type&,
                                                   std::vector<double>&, const boost::posix_time::ptime&,
                                                   const Numerics::Grid::Grid1D&,
                                                   const Numerics::Grid::Grid1D&) const {}

std::pair<double, double> HullWhiteParameters::boundaryRangeRecom(double, double, double, double) const {
    return {-1.0, 1.0};
}

const DiscountCurve& HullWhiteParameters::curve() const {
    ZUR_REQUIRE(dsc_, "HullWhiteParameters: no discount curve");
    return *dsc_;
}

double HullWhiteParameters::A(double t, double T) const {
    const DiscountCurve& dsc = curve();
    const boost::posix_time::ptime& ref = dsc.getRefDate();
    const std::shared_ptr<const DayCounter>& dc = dsc.getDayCounter();
    const double f = t > 0.002 ? forwardAt(dsc, t) : r0_;
    // The curve read at the times themselves, not at dates rounded from them:
    // the model's zero bonds are the curve's at any time.
    const double PT = dsc.value(ref, dc, T);
    const double Pt = dsc.value(ref, dc, t);
    return std::exp(0.5 * V(t, T) + (f * B(t, T) - mu(t, T))) * (PT / Pt);
}

double HullWhiteParameters::forwardAt(const DiscountCurve& curve, double t) {
    const boost::posix_time::ptime& ref = curve.getRefDate();
    const std::shared_ptr<const DayCounter>& dc = curve.getDayCounter();
    const DayCounter::Type type = dc->getType();
    // Conventions of actual time turn the time into its date exactly.
    if (type == DayCounter::Act365Fixed || type == DayCounter::Act360)
        return curve.forwardShortRate(ref, dc->date(ref, t));
    // The others count whole days and have no inverse: a central quotient in
    // the curve's own time over a minute on either side.
    static const double kStep = 1.0 / (365.0 * 1440.0);
    const double lower = std::max(0.0, t - kStep), upper = t + kStep;
    return -(std::log(curve.value(ref, dc, upper)) - std::log(curve.value(ref, dc, lower))) / (upper - lower);
}

void HullWhiteParameters::modelTimes(const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                                     std::vector<double>& times, double& rate) const {
    const DiscountCurve& own = curve();
    const DayCounter& dc = *own.getDayCounter();
    const std::size_t nt = timeGrid.size();
    // Model years per Act365Fixed year over the grid's span in whole days, a
    // year at least: exactly 1 for an Act365Fixed curve and 365/360 for an
    // Act360 one, the mean for conventions that do not count actual time.
    const double span = nt > 0 ? timeGrid[nt - 1] - timeGrid[0] : 0.0;
    const long days = std::max(365L, std::lround(365.0 * span));
    rate = dc.yf(valDate, valDate + boost::gregorian::days(days)) / (static_cast<double>(days) / 365.0);
    ZUR_REQUIRE(std::isfinite(rate) && rate > 0.0, "HullWhiteParameters: the day counter of the curve "
                                                        << own.getObjectId() << " counts no time over the grid");
    const double t0 = dc.yf(own.getRefDate(), valDate);
    times.resize(nt);
    for (std::size_t i = 0; i < nt; ++i) times[i] = t0 + rate * timeGrid[i];
}

std::pair<double, double> HullWhiteParameters::forwardStateRange(const boost::posix_time::ptime& valDate,
                                                                double horizon, double deviations) const {
    ZUR_REQUIRE(std::isfinite(horizon) && horizon > 0.0 && std::isfinite(deviations) && deviations > 0.0,
                "HullWhiteParameters: the state range needs a positive horizon and number of deviations, not "
                    << horizon << " and " << deviations);
    std::vector<double> times;
    double c = 1.0;
    modelTimes(valDate, Numerics::Grid::Grid1D(2, 0.0, horizon), times, c);
    // Mean and deviation grow with t for the usual parameters; sampled, so
    // that a volatility that falls over time is covered as well.
    constexpr int kSamples = 32;
    double lowest = 0.0, highest = 0.0;
    for (int i = 1; i <= kSamples; ++i) {
        const double t = times[0] + (times[1] - times[0]) * static_cast<double>(i) / kSamples;
        const double mean = -C(times[0], t), deviation = std::sqrt(std::max(0.0, v(times[0], t)));
        lowest = std::min(lowest, mean - deviations * deviation);
        highest = std::max(highest, mean + deviations * deviation);
    }
    ZUR_REQUIRE(std::isfinite(lowest) && std::isfinite(highest),
                "HullWhiteParameters: the state's distribution up to " << horizon << " years is not finite");
    return {lowest, highest};
}

namespace {

// The forward state grid's density: states equally spaced over the range,
// and the grid's nodes placed at equal shares of the square root of the
// density relative to its peak plus this base.
constexpr int kStateGridTimes = 32;
constexpr std::size_t kStateGridPoints = 1025;
constexpr double kStateGridBase = 0.1;

// Adds the normal density of the given mean and deviation at the states
// lowest + dx j, out to 12 deviations: exp(-z^2 / 2) from the state nearest
// the mean outwards, by the ratios of neighbouring states' values, which
// change by exp(-d^2) from one state to the next (d the states' step in
// deviations): three exponentials a distribution instead of one a state.
void addStateDensity(std::vector<double>& density, double lowest, double dx, double mean, double deviation) {
    const std::size_t points = density.size();
    const double d = dx / deviation, q = std::exp(-d * d);
    const double nearest = std::min(std::max(std::round((mean - lowest) / dx), 0.0), points - 1.0);
    const std::size_t centre = static_cast<std::size_t>(nearest);
    const double zc = (lowest + dx * nearest - mean) / deviation;
    if (std::fabs(zc) >= 12.0) return;
    const double ec = std::exp(-0.5 * zc * zc) / deviation;
    density[centre] += ec;
    double e = ec, ratio = std::exp(-zc * d - 0.5 * d * d);
    for (std::size_t j = centre + 1; j < points && zc + d * static_cast<double>(j - centre) < 12.0; ++j) {
        e *= ratio;
        ratio *= q;
        density[j] += e;
    }
    e = ec;
    ratio = std::exp(zc * d - 0.5 * d * d);
    for (std::size_t j = centre; j-- > 0 && zc - d * static_cast<double>(centre - j) > -12.0;) {
        e *= ratio;
        ratio *= q;
        density[j] += e;
    }
}

// The states' cumulative share of the node density (trapezoids), from 0 to 1.
std::vector<double> stateShares(const std::vector<double>& density, double dx) {
    const std::size_t points = density.size();
    const double peak = *std::max_element(density.begin(), density.end());
    std::vector<double> share(points, 0.0);
    double previous = 0.0;
    for (std::size_t j = 0; j < points; ++j) {
        const double g = peak > 0.0 ? std::sqrt(density[j] / peak) + kStateGridBase : 1.0;
        if (j > 0) share[j] = share[j - 1] + 0.5 * (previous + g) * dx;
        previous = g;
    }
    for (double& u : share) u /= share[points - 1];
    return share;
}

// The share of the state 0, and the node j0 of the count that takes it: the
// nearest to that share, inside the grid where 0 lies inside the range.
std::size_t zeroStateNode(const std::vector<double>& share, double lowest, double dx, std::size_t count,
                          double& zeroShare) {
    const double at = (0.0 - lowest) / dx;
    const std::size_t left = std::min(static_cast<std::size_t>(at), share.size() - 2);
    zeroShare = share[left] + (share[left + 1] - share[left]) * (at - static_cast<double>(left));
    const std::size_t nearest = static_cast<std::size_t>(std::lround(zeroShare * static_cast<double>(count - 1)));
    return std::min(std::max<std::size_t>(nearest, zeroShare > 0.0 ? 1 : 0), zeroShare < 1.0 ? count - 2 : count - 1);
}

// The nodes at the shares: 0 on node j0, the nodes below and above it at
// equal shares each, the range's ends on the first and the last.
void placeAtShares(const std::vector<double>& share, double lowest, double highest, double dx, double zeroShare,
                   std::size_t j0, std::size_t count, std::vector<double>& nodes) {
    const std::size_t points = share.size();
    nodes.resize(count);
    std::size_t k = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const double u = j <= j0 ? (j0 > 0 ? zeroShare * static_cast<double>(j) / static_cast<double>(j0) : 0.0)
                                 : zeroShare + (1.0 - zeroShare) * static_cast<double>(j - j0) /
                                                   static_cast<double>(count - 1 - j0);
        while (k + 2 < points && share[k + 1] < u) ++k;
        const double width = share[k + 1] - share[k];
        const double f = width > 0.0 ? std::min(1.0, std::max(0.0, (u - share[k]) / width)) : 0.0;
        nodes[j] = lowest + dx * (static_cast<double>(k) + f);
    }
    nodes[0] = lowest;
    nodes[count - 1] = highest;
    nodes[j0] = 0.0;
}

}  // namespace

void HullWhiteParameters::forwardStateGrid(const boost::posix_time::ptime& valDate, double horizon,
                                           double deviations, std::size_t count,
                                           std::vector<double>& nodes) const {
    ZUR_REQUIRE(count >= 3, "HullWhiteParameters: a state grid needs at least 3 nodes, not " << count);
    nodes.clear();
    const std::pair<double, double> range = forwardStateRange(valDate, horizon, deviations);
    const double lowest = range.first, highest = range.second;
    if (!(lowest < highest)) return;
    std::vector<double> times;
    double c = 1.0;
    modelTimes(valDate, Numerics::Grid::Grid1D(2, 0.0, horizon), times, c);
    // The mean of the distributions of x at the midpoints of kStateGridTimes
    // equal parts of the span, on kStateGridPoints equally spaced states.
    const double dx = (highest - lowest) / static_cast<double>(kStateGridPoints - 1);
    std::vector<double> density(kStateGridPoints, 0.0);
    for (int i = 0; i < kStateGridTimes; ++i) {
        const double t = times[0] + (times[1] - times[0]) * (static_cast<double>(i) + 0.5) / kStateGridTimes;
        const double mean = -C(times[0], t), deviation = std::sqrt(std::max(0.0, v(times[0], t)));
        if (deviation > 0.0) addStateDensity(density, lowest, dx, mean, deviation);
    }
    const std::vector<double> share = stateShares(density, dx);
    double zeroShare = 0.0;
    const std::size_t j0 = zeroStateNode(share, lowest, dx, count, zeroShare);
    placeAtShares(share, lowest, highest, dx, zeroShare, j0, count, nodes);
}

void HullWhiteParameters::getShiftedStatePdeCoefficients(double y0, Numerics::LinearAlgebra::Matrix& reaction,
                                                         Numerics::LinearAlgebra::Matrix& convection,
                                                         Numerics::LinearAlgebra::Matrix& diffusion,
                                                         const boost::posix_time::ptime& valDate,
                                                         const Numerics::Grid::Grid1D& stateGrid,
                                                         const Numerics::Grid::Grid1D& timeGrid) const {
    const std::size_t nt = timeGrid.size(), nx = stateGrid.size();
    ZUR_REQUIRE(nt >= 2, "HullWhiteParameters: the short-rate PDE needs at least two time points");
    std::vector<double> times;
    double c = 1.0;
    modelTimes(valDate, timeGrid, times, c);
    reaction.resize(nt, nx, false);
    convection.resize(nt, nx, false);
    diffusion.resize(nt, nx, false);
    for (std::size_t i = 0; i < nt; ++i) {
        const double kappa = meanRev(times[i]), s = sigma(times[i]);
        const double halfVariance = c * 0.5 * s * s;
        for (std::size_t j = 0; j < nx; ++j) {
            const double x = stateGrid[j] - y0;
            reaction(i, j) = -c * x;
            convection(i, j) = -c * kappa * x;
            diffusion(i, j) = halfVariance;
        }
    }
}

void HullWhiteParameters::getPdeDiscountFactors(const DiscountCurve& curve, const boost::posix_time::ptime& valDate,
                                                const Numerics::Grid::Grid1D& timeGrid,
                                                std::vector<double>& factors) const {
    std::vector<double> times;
    double c = 1.0;
    modelTimes(valDate, timeGrid, times, c);
    const double t0 = times.empty() ? 0.0 : times[0] - c * timeGrid[0];
    // Point by point at the dates of the grid times: a curve whose day
    // counter counts whole days gives equal times to two points of one day,
    // which its vector form would refuse.
    factors.resize(timeGrid.size());
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const double d = curve.value(valDate, DayCounter::fromYf_Act365Fixed(valDate, timeGrid[i]));
        ZUR_REQUIRE(d > 0.0 && std::isfinite(d),
                    "HullWhiteParameters: the discount curve " << curve.getObjectId() << " gives the discount factor "
                                                               << d << " on the time grid");
        factors[i] = d * std::exp(-0.5 * V(t0, times[i]));
    }
}

void HullWhiteParameters::pdeZeroBondExponentSteps(const boost::posix_time::ptime& valDate,
                                                   const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& steps,
                                                   std::vector<double>& factors) const {
    std::vector<double> times;
    double c = 1.0;
    modelTimes(valDate, timeGrid, times, c);
    const std::size_t n = times.size() > 0 ? times.size() - 1 : 0;
    steps.resize(n);
    factors.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        steps[k] = B(times[k], times[k + 1]);
        factors[k] = std::exp(-K(times[k], times[k + 1]));
    }
}

double HullWhiteParameters::sixHourForward(const DiscountCurve& curve, double t) {
    static const double kSixHours = 0.25 / 365.0;
    const std::shared_ptr<const DayCounter>& dc = curve.getDayCounter();
    const boost::posix_time::ptime& ref = curve.getRefDate();
    return -(std::log(curve.value(ref, dc, t + kSixHours)) - std::log(curve.value(ref, dc, t))) / kSixHours;
}

void HullWhiteParameters::zeroCurvatureBoundaries(Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                                  std::vector<double>& lowerValues,
                                                  Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                                  std::vector<double>& upperValues, std::size_t timePoints) {
    lowerType = Numerics::FiniteDifference::BoundaryConditionType::SecondDerivative;
    upperType = Numerics::FiniteDifference::BoundaryConditionType::SecondDerivative;
    lowerValues.assign(timePoints, 0.0);
    upperValues.assign(timePoints, 0.0);
}

std::vector<double> HullWhiteParameters::discreteDifferentiation(const std::vector<double>& y,
                                                                 const Numerics::Grid::Grid1D& x) {
    const std::size_t n = x.size();
    ZUR_REQUIRE(n >= 2 && y.size() >= n, "HullWhiteParameters: differentiation needs at least two time points");
    std::vector<double> d(n);
    d[0] = (y[1] - y[0]) / (x[1] - x[0]);
    for (std::size_t i = 1; i + 1 < n; ++i) d[i] = (y[i + 1] - y[i - 1]) / (x[i + 1] - x[i - 1]);
    d[n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    return d;
}

}  // namespace Finance
}  // namespace Zureduzad
