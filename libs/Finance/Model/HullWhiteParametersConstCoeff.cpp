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

    // The curve is read in Act365Fixed times: a curve that does not
    // extrapolate ends the fitting grid at its last node, in those times
    // (targets placed by another day counter could lie beyond it).
    const bool extrapolates = curve->getExtrapolationType() != Numerics::Extrapolation::NONE;
    const double curveEnd = extrapolates ? std::numeric_limits<double>::infinity()
                                         : DayCounter::yf_Act365Fixed(ref, curve->getNodeDates().back());
    const DayCounter& curveDc = *curve->getDayCounter();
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

    const auto act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const double sixHours = 0.25 / 365.0;
    std::vector<double> D;
    curve->value(D, ref, act365, grid);
    // Forward quotients over the next six hours; where these would leave a
    // curve that does not extrapolate (its last node ends the fitting grid),
    // over the six hours before.
    std::size_t nForward = grid.size();
    while (nForward > 0 && grid[nForward - 1] + sixHours > curveEnd) --nForward;
    std::vector<double> forward(grid.size());
    if (nForward > 0) {
        std::vector<double> shifted(nForward), Dplus;
        for (std::size_t i = 0; i < nForward; ++i) shifted[i] = grid[i] + sixHours;
        curve->value(Dplus, ref, act365, Numerics::Grid::Grid1D(shifted));
        for (std::size_t i = 0; i < nForward; ++i) forward[i] = -(std::log(Dplus[i]) - std::log(D[i])) / sixHours;
    }
    for (std::size_t i = nForward; i < grid.size(); ++i)
        forward[i] = -(std::log(D[i]) - std::log(curve->value(ref, act365, grid[i] - sixHours))) / sixHours;

    const double c = s * s / ((a + a) * a);
    std::vector<double> alpha(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double e = 1.0 - std::exp(-a * grid[i]);
        alpha[i] = forward[i] + e * e * c;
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
    ZUR_REQUIRE(meanRev_ != 0.0, "HullWhiteParametersConstCoeff: meanRev_ must not be 0 (the forms divide by it)");
}

double HullWhiteParametersConstCoeff::K(double t, double T) const { return (T - t) * meanRev_; }

double HullWhiteParametersConstCoeff::B(double t, double T) const {
    return (1.0 - std::exp(-meanRev_ * (T - t))) / meanRev_;
}

double HullWhiteParametersConstCoeff::m(double t, double T) const {
    const double a = meanRev_, s = sigma_;
    return (1.0 - std::exp(-a * (T - t)) + std::exp(-2.0 * a * T) - std::exp(-a * (T + t))) * (0.5 * s * s / (a * a));
}

double HullWhiteParametersConstCoeff::mu(double t, double T) const {
    const double a = meanRev_, s = sigma_;
    const double tau = T - t;
    return 0.5 * s * s / (a * a) *
           (tau + (0.5 / a) * (std::exp(-2.0 * a * T) - std::exp(-2.0 * a * t)) - (1.0 / a) * (1.0 - std::exp(-a * tau)) -
            (1.0 / a) * (std::exp(-2.0 * a * T) - std::exp(-a * (T + t))));
}

double HullWhiteParametersConstCoeff::V(double t, double T) const {
    const double a = meanRev_, s = sigma_, tau = T - t;
    const double E1 = std::exp(-a * tau), E2 = std::exp(-2.0 * a * tau);
    return ((4.0 * E1 - 3.0 - E2) / a + 2.0 * tau) * (0.5 * s * s / (a * a));
}

double HullWhiteParametersConstCoeff::v(double t, double T) const {
    const double a = meanRev_, s = sigma_;
    return (1.0 - std::exp(-2.0 * a * (T - t))) * (0.5 * s * s / a);
}

double HullWhiteParametersConstCoeff::C(double t, double T) const {
    const double a = meanRev_, s = sigma_, tau = T - t;
    const double E1 = std::exp(-a * tau), E2 = std::exp(-2.0 * a * tau);
    return (0.5 * E2 + (0.5 - E1)) * (s * s / (a * a));
}

double HullWhiteParametersConstCoeff::var(double t, double T) const {
    const double a = meanRev_, s = sigma_;
    return s * s * (1.0 - std::exp(-2.0 * a * (T - t))) / (a + a);
}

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
    return (1.0 - std::exp(-2.0 * a * t)) * (s * s * 0.5 / a);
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
