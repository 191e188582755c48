#include "Finance/Model/HullWhiteParametersConstCoeff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/DataTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// phi_n(y) = sum_k (-y)^k / (k + n)!: phi1 = (1 - e^{-y}) / y,
// phi2 = (y - 1 + e^{-y}) / y^2, phi3 = (y^2 / 2 - y + 1 - e^{-y}) / y^3, the
// integrals of exponentials the closed forms are made of, finite and exact
// to rounding down to y = 0 (no mean reversion): the series near 0, where
// the closed forms would cancel, the closed forms from |y| = 1/2 on, where
// each step of the recursion phi_{n+1} = (1/n! - phi_n) / y loses at most a
// few bits.
struct ExpIntegrals {
    explicit ExpIntegrals(double y) {
        if (std::fabs(y) < 0.5) {
            // 15 terms: the next is below 2^-15 / 18!, far under one ulp of phi3.
            static const double kInverseFactorials[] = {
                1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720, 1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800,
                1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800.0, 1.0 / 87178291200.0, 1.0 / 1307674368000.0,
                1.0 / 20922789888000.0, 1.0 / 355687428096000.0};
            const int n = static_cast<int>(sizeof(kInverseFactorials) / sizeof(kInverseFactorials[0]));
            double sum = kInverseFactorials[n - 1];
            for (int k = n - 2; k >= 0; --k) sum = kInverseFactorials[k] - y * sum;
            phi3 = sum;
            phi2 = 0.5 - y * phi3;
            phi1 = 1.0 - y * phi2;
        } else {
            phi1 = -std::expm1(-y) / y;
            phi2 = (1.0 - phi1) / y;
            phi3 = (0.5 - phi2) / y;
        }
    }
    double phi1, phi2, phi3;
};

}  // namespace


HullWhiteParametersConstCoeff::HullWhiteParametersConstCoeff() = default;
HullWhiteParametersConstCoeff::~HullWhiteParametersConstCoeff() = default;

std::shared_ptr<HullWhiteParametersConstCoeff> HullWhiteParametersConstCoeff::createFromMarketData(
    double a, double s, const std::shared_ptr<const DiscountCurve>& curve,
    Numerics::Interpolation::InterpolationType interpolationType, double x0) {
    ZUR_REQUIRE(curve, "HullWhiteParametersConstCoeff: discount curve must not be nullptr");
    const boost::posix_time::ptime& ref = curve->getRefDate();
    std::vector<boost::posix_time::ptime> dates = curve->getNodeDates();
    ZUR_REQUIRE(!dates.empty(), "HullWhiteParametersConstCoeff: the discount curve has no node dates to fit on");
    if (ref < dates.front()) dates.insert(dates.begin(), ref);

    // The curve is read in its own time, the model's: a curve that does not
    // extrapolate ends the fitting grid at its last node.
    const bool extrapolates = curve->getExtrapolationType() != Numerics::Extrapolation::NONE;
    const std::shared_ptr<const DayCounter>& curveDcPtr = curve->getDayCounter();
    const DayCounter& curveDc = *curveDcPtr;
    const double curveEnd = extrapolates ? std::numeric_limits<double>::infinity()
                                         : curveDc.yf(ref, curve->getNodeDates().back());
    std::vector<Numerics::Grid::TargetGridPoint> targets;
    for (const auto& d : dates) targets.push_back({std::min(curveDc.yf(ref, d), curveEnd), 1.0, 1.0, 0.0, 1.0});
    if (extrapolates) targets.push_back({50.0, 1.0, 1.0, 0.0, 1.0});
    Numerics::Grid::GridGenerator1D::sortAndRemoveDoubleEntries(targets, 1.0 / 365.0);
    ZUR_REQUIRE(targets.size() >= 2 || extrapolates,
                "HullWhiteParametersConstCoeff: the discount curve " << curve->getObjectId()
                                                                     << " does not extrapolate and ends at its "
                                                                        "reference date: nothing to fit on");
    Numerics::Grid::Grid1D grid;
    Numerics::Grid::GridGenerator1D::generate(grid, targets, 1000, Numerics::Grid::GridGenerator1D::BOTH_SIDES);
    if (!extrapolates) {
        // The generator's last node may round past the last target.
        std::vector<double> times(grid.begin(), grid.end());
        while (!times.empty() && times.back() > curveEnd) times.pop_back();
        if (!times.empty() && times.back() > curveEnd - 1e-12)
            times.back() = curveEnd;
        else
            times.push_back(curveEnd);
        grid = Numerics::Grid::Grid1D(times);
    }

    const double sixHours = 0.25 / 365.0;
    std::vector<double> D;
    curve->value(D, ref, curveDcPtr, grid);
    // Forward quotients over the next six hours; where these would leave a
    // curve that does not extrapolate (its last node ends the fitting grid),
    // over the six hours before.
    std::size_t nForward = grid.size();
    while (nForward > 0 && grid[nForward - 1] + sixHours > curveEnd) --nForward;
    std::vector<double> forward(grid.size());
    if (nForward > 0) {
        std::vector<double> shifted(nForward), Dplus;
        for (std::size_t i = 0; i < nForward; ++i) shifted[i] = grid[i] + sixHours;
        curve->value(Dplus, ref, curveDcPtr, Numerics::Grid::Grid1D(shifted));
        for (std::size_t i = 0; i < nForward; ++i) forward[i] = -(std::log(Dplus[i]) - std::log(D[i])) / sixHours;
    }
    for (std::size_t i = nForward; i < grid.size(); ++i)
        forward[i] = -(std::log(D[i]) - std::log(curve->value(ref, curveDcPtr, grid[i] - sixHours))) / sixHours;

    // The convexity (1 - exp(-a t))^2 s^2 / (2 a^2).
    std::vector<double> alpha(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double b = grid[i] * ExpIntegrals(a * grid[i]).phi1;
        alpha[i] = forward[i] + 0.5 * s * s * b * b;
    }

    auto set = std::make_shared<HullWhiteParametersConstCoeff>();
    set->df_ = Numerics::Interpolation::Interpolation1D_Factory::create(Numerics::Interpolation::LINEARLOG, grid, D,
                                                                        Numerics::Extrapolation::LINEARLOG);
    set->alpha_ = Numerics::Interpolation::Interpolation1D_Factory::create(interpolationType, grid, alpha,
                                                                           Numerics::Extrapolation::NONE);
    set->r0_ = curve->forwardShortRate(ref, ref);
    set->dsc_ = curve;
    set->x0_ = x0;
    set->meanRev_ = a;
    set->sigma_ = s;
    return set;
}

void HullWhiteParametersConstCoeff::checkCoefficients() const {
    const std::pair<const char*, double> values[] = {
        {"r0_", r0_}, {"x0_", x0_}, {"meanRev_", meanRev_}, {"sigma_", sigma_}};
    for (const auto& v : values)
        ZUR_REQUIRE(std::isfinite(v.second),
                    "HullWhiteParametersConstCoeff: " << v.first << " must be a finite number, not " << v.second);
}

double HullWhiteParametersConstCoeff::K(double t, double T) const { return (T - t) * meanRev_; }

double HullWhiteParametersConstCoeff::B(double t, double T) const {
    const double tau = T - t;
    return tau * ExpIntegrals(meanRev_ * tau).phi1;
}

double HullWhiteParametersConstCoeff::m(double t, double T) const {
    // s^2 / 2 (1 - e^{-a (T - t)}) (1 - e^{-a (T + t)}) / a^2
    const double tau = T - t, sum = T + t;
    return 0.5 * sigma_ * sigma_ * (tau * ExpIntegrals(meanRev_ * tau).phi1) *
           (sum * ExpIntegrals(meanRev_ * sum).phi1);
}

double HullWhiteParametersConstCoeff::mu(double t, double T) const {
    // int_t^T m(0, u) du - B(t, T) m(0, t), gathered so that no power of a
    // divides: s^2 tau^2 (tau (2 phi3(2y) - phi3(y)) + t phi1(2 a t) (2 phi2(2y) - phi2(y))).
    const double a = meanRev_, tau = T - t, y = a * tau;
    const ExpIntegrals one(y), two(2.0 * y);
    const double head = tau * (2.0 * two.phi3 - one.phi3);
    const double tail = t == 0.0 ? 0.0 : t * ExpIntegrals(2.0 * a * t).phi1 * (2.0 * two.phi2 - one.phi2);
    return sigma_ * sigma_ * tau * tau * (head + tail);
}

double HullWhiteParametersConstCoeff::V(double t, double T) const {
    // s^2 / a^3 (a tau - 2 (1 - E1) + (1 - E2) / 2) = 2 s^2 tau^3 (2 phi3(2y) - phi3(y))
    const double tau = T - t, y = meanRev_ * tau;
    return 2.0 * sigma_ * sigma_ * tau * tau * tau * (2.0 * ExpIntegrals(2.0 * y).phi3 - ExpIntegrals(y).phi3);
}

double HullWhiteParametersConstCoeff::v(double t, double T) const {
    const double tau = T - t;
    return sigma_ * sigma_ * tau * ExpIntegrals(2.0 * meanRev_ * tau).phi1;
}

double HullWhiteParametersConstCoeff::C(double t, double T) const {
    // s^2 (1 - E1)^2 / (2 a^2) = s^2 B^2 / 2
    const double b = B(t, T);
    return 0.5 * sigma_ * sigma_ * b * b;
}

double HullWhiteParametersConstCoeff::var(double t, double T) const { return v(t, T); }

double HullWhiteParametersConstCoeff::mean(double x, double t, double T) const {
    const double E1 = std::exp(-meanRev_ * (T - t));
    return x * E1 + alpha(T) - E1 * alpha(t);
}

double HullWhiteParametersConstCoeff::meanRev(double) const { return meanRev_; }
double HullWhiteParametersConstCoeff::sigma(double) const { return sigma_; }

double HullWhiteParametersConstCoeff::alpha(double t) const {
    ZUR_REQUIRE(alpha_, "HullWhiteParametersConstCoeff: alpha is not set");
    return alpha_->compute(t);
}

std::shared_ptr<Numerics::Interpolation::Interpolation1D> HullWhiteParametersConstCoeff::df() const { return df_; }

std::pair<double, double> HullWhiteParametersConstCoeff::boundaryRangeRecom(double x, double t, double T,
                                                                            double n) const {
    const double M = mean(x, t, T);
    const double W = std::sqrt(var(t, T));
    return {M - W * n, M + W * n};
}

void HullWhiteParametersConstCoeff::getParameters(Utilities::DataTable& table) const {
    table = Utilities::DataTable(table.getObjectId());
    table.addColumn("Model Parameter", Utilities::DataTable::STRING);
    table.addColumn("Value", Utilities::DataTable::DOUBLE);
    table.addRow(std::string("r0"), alpha(0.0));
    table.addRow(std::string("Volatility"), sigma_);
    table.addRow(std::string("Mean Reversion Speed"), meanRev_);
}

double HullWhiteParametersConstCoeff::thetaLeft(double a, double s, double t) {
    // (1 - exp(-2 a t)) s^2 / (2 a)
    return s * s * t * ExpIntegrals(2.0 * a * t).phi1;
}

std::vector<double> HullWhiteParametersConstCoeff::theta_(const DiscountCurve& curve,
                                                          const Numerics::Grid::Grid1D& grid,
                                                          const boost::posix_time::ptime& date, double a, double s) {
    std::vector<double> P(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) P[i] = curve.value(date, curve.getDayCounter(), grid[i]);
    const std::vector<double> d = discreteDifferentiation(P, grid);
    std::vector<double> f(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) f[i] = -d[i] / P[i];
    const std::vector<double> g = discreteDifferentiation(f, grid);
    std::vector<double> theta(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) theta[i] = f[i] * a + g[i] + thetaLeft(a, s, grid[i]);
    return theta;
}

void HullWhiteParametersConstCoeff::getPdeCoefficients(
    const std::shared_ptr<const DiscountCurve>& curve, Numerics::LinearAlgebra::Matrix& reaction,
    Numerics::LinearAlgebra::Matrix& convection, Numerics::LinearAlgebra::Matrix& diffusion,
    const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
    const Numerics::Grid::Grid1D& timeGrid) const {
    ZUR_REQUIRE(curve, "HullWhiteParametersConstCoeff: discount curve must not be nullptr");
    const std::size_t nt = timeGrid.size(), nx = stateGrid.size();
    reaction.resize(nt, nx, false);
    convection.resize(nt, nx, false);
    diffusion.resize(nt, nx, false);
    const std::vector<double> theta = theta_(*curve, timeGrid, valDate, meanRev_, sigma_);
    for (std::size_t i = 0; i < nt; ++i)
        for (std::size_t j = 0; j < nx; ++j) {
            reaction(i, j) = -stateGrid[j];
            convection(i, j) = theta[i] - meanRev_ * stateGrid[j];
            diffusion(i, j) = sigma_ * 0.5 * sigma_;
        }
}

void HullWhiteParametersConstCoeff::getPdeBoundaryConditions(
    const std::shared_ptr<const DiscountCurve>&, Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
    std::vector<double>& lowerValues, Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
    std::vector<double>& upperValues, const boost::posix_time::ptime&, const Numerics::Grid::Grid1D&,
    const Numerics::Grid::Grid1D& timeGrid) const {
    zeroCurvatureBoundaries(lowerType, lowerValues, upperType, upperValues, timeGrid.size());
}

}  // namespace Finance
}  // namespace Zureduzad
