#include "Finance/Model/HullWhiteParameters.h"

#include <cmath>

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
    const double f = t > 0.002 ? dsc.forwardShortRate(ref, dc->date(ref, t)) : r0_;
    // The curve read at the times themselves, not at dates rounded from them:
    // the model's zero bonds are the curve's at any time.
    const double PT = dsc.value(ref, dc, T);
    const double Pt = dsc.value(ref, dc, t);
    return std::exp(0.5 * V(t, T) + (f * B(t, T) - mu(t, T))) * (PT / Pt);
}

void HullWhiteParameters::getShiftedStatePdeCoefficients(const DiscountCurve& curve, double y0,
                                                         Numerics::LinearAlgebra::Matrix& reaction,
                                                         Numerics::LinearAlgebra::Matrix& convection,
                                                         Numerics::LinearAlgebra::Matrix& diffusion,
                                                         const boost::posix_time::ptime& valDate,
                                                         const Numerics::Grid::Grid1D& stateGrid,
                                                         const Numerics::Grid::Grid1D& timeGrid) const {
    const std::size_t nt = timeGrid.size(), nx = stateGrid.size();
    ZUR_REQUIRE(nt >= 2, "HullWhiteParameters: the short-rate PDE needs at least two time points");
    const DiscountCurve& own = this->curve();
    const double t0 = own.getDayCounter()->yf(own.getRefDate(), valDate);
    const auto act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    // Cell bounds: the midpoints between time points, and the two ends.
    std::vector<double> bounds(nt + 1);
    bounds[0] = timeGrid[0];
    for (std::size_t i = 1; i < nt; ++i) bounds[i] = 0.5 * (timeGrid[i - 1] + timeGrid[i]);
    bounds[nt] = timeGrid[nt - 1];
    std::vector<double> logDf;
    curve.value(logDf, valDate, act365, Numerics::Grid::Grid1D(bounds));
    for (double& d : logDf) {
        ZUR_REQUIRE(d > 0.0 && std::isfinite(d),
                    "HullWhiteParameters: the discount curve " << curve.getObjectId() << " gives the discount factor "
                                                               << d << " on the time grid");
        d = std::log(d);
    }
    reaction.resize(nt, nx, false);
    convection.resize(nt, nx, false);
    diffusion.resize(nt, nx, false);
    for (std::size_t i = 0; i < nt; ++i) {
        const double forward = -(logDf[i + 1] - logDf[i]) / (bounds[i + 1] - bounds[i]);
        const double t = t0 + timeGrid[i];
        const double alpha = forward + C(t0, t);
        const double kappa = meanRev(t), s = sigma(t);
        for (std::size_t j = 0; j < nx; ++j) {
            const double x = stateGrid[j] - y0;
            reaction(i, j) = -(x + alpha);
            convection(i, j) = -kappa * x;
            diffusion(i, j) = 0.5 * s * s;
        }
    }
}

double HullWhiteParameters::sixHourForward(const DiscountCurve& curve, double t) {
    static const double kSixHours = 0.25 / 365.0;
    const auto act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const boost::posix_time::ptime& ref = curve.getRefDate();
    return -(std::log(curve.value(ref, act365, t + kSixHours)) - std::log(curve.value(ref, act365, t))) / kSixHours;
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
