// Parameters of the one-factor Hull-White model r(t) = x(t) + alpha(t), with
// dx = -kappa(t) x dt + sigma(t) dW from x = 0 and alpha fitting the model to
// a discount curve. Times are years from the curve's reference date. With
// K(t, T) the integral of kappa over [t, T]:
//   B(t, T)  = int_t^T exp(-K(t, u)) du
//   v(t, T)  = int_t^T sigma(u)^2 exp(-2 K(u, T)) du
//   C(t, T)  = int_t^T sigma(u)^2 exp(-K(u, T)) B(u, T) du
//   V(t, T)  = int_t^T sigma(u)^2 B(u, T)^2 du
//   m(t, T)  = int_t^T v(0, u) exp(-K(u, T)) du
//   mu(t, T) = int_t^T m(0, u) du - B(t, T) m(0, t)
// and the zero bond P(t, T) = A(t, T) exp(-B(t, T) r(t)).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Numerics/FiniteDifference/BoundaryConditionType.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Utilities {
class DataTable;
}
namespace Finance {

class HullWhiteParameters {
public:
    HullWhiteParameters();
    virtual ~HullWhiteParameters();

    virtual double B(double t, double T) const = 0;
    virtual double C(double t, double T) const = 0;
    virtual double m(double t, double T) const = 0;
    virtual double K(double t, double T) const = 0;
    virtual double v(double t, double T) const = 0;
    virtual double mu(double t, double T) const = 0;
    virtual double V(double t, double T) const = 0;
    virtual double meanRev(double t) const = 0;
    virtual double sigma(double t) const = 0;
    virtual double alpha(double t) const = 0;
    // Variance and mean of r(T) given r(t) = x; the interface raises "Unimplemented".
    virtual double var(double t, double T) const;
    virtual double mean(double x, double t, double T) const;
    virtual void getParameters(Utilities::DataTable& table) const = 0;
    // The short-rate PDE in the engine's form; the interface leaves its outputs untouched.
    virtual void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve,
                                    Numerics::LinearAlgebra::Matrix& reaction,
                                    Numerics::LinearAlgebra::Matrix& convection,
                                    Numerics::LinearAlgebra::Matrix& diffusion,
                                    const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
                                    const Numerics::Grid::Grid1D& timeGrid) const;
    virtual void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                          Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                          std::vector<double>& lowerValues,
                                          Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                          std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                          const Numerics::Grid::Grid1D& stateGrid,
                                          const Numerics::Grid::Grid1D& timeGrid) const;
    // A range of n standard deviations of r(T) around its mean given r(t) = x;
    // the interface answers (-1, 1).
    virtual std::pair<double, double> boundaryRangeRecom(double x, double t, double T, double n) const;

    double A(double t, double T) const;

    // The short-rate PDE without its deterministic part, in the state
    // y = x + y0 (x = r - alpha(t) the state of the model, y0 the short rate
    // a pricer reads the solution at, at the valuation date): the value is
    // D(t) W(y, t) with D the factors of getPdeDiscountFactors, and W solves
    //   W_t + c (s^2 / 2 W_yy - kappa (y - y0) W_y - (y - y0) W) = 0,
    // so the curve enters no coefficient and a forward that jumps at the
    // curve's nodes costs the scheme nothing. The time grid is Act365Fixed
    // years from the valuation date (the pricer's clock); kappa and s are read
    // at the model time of each point (years from the curve's reference date
    // under its day counter), and c is the model years per grid year
    // (365/360 for an Act360 curve: the grid's span in model years over its
    // own). The grid needs two points.
    void getShiftedStatePdeCoefficients(double y0, Numerics::LinearAlgebra::Matrix& reaction,
                                        Numerics::LinearAlgebra::Matrix& convection,
                                        Numerics::LinearAlgebra::Matrix& diffusion,
                                        const boost::posix_time::ptime& valDate,
                                        const Numerics::Grid::Grid1D& stateGrid,
                                        const Numerics::Grid::Grid1D& timeGrid) const;
    // The deterministic part of that PDE's solution, per time point: the
    // curve's discount factor from the valuation date to the point's date
    // times exp(-V(t0, t) / 2), the convexity integrated from the valuation
    // time t0 (the integral of C(t0, u) over [t0, t]). A step from point k+1
    // to point k multiplies the value by factors[k+1] / factors[k].
    void getPdeDiscountFactors(const DiscountCurve& curve, const boost::posix_time::ptime& valDate,
                               const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& factors) const;
    // Per step k of a pricer's time grid (points k and k+1, Act365Fixed
    // years from the valuation date) B(t_k, t_k+1) and exp(-K(t_k, t_k+1)) in
    // model time: B(t_k, T) = steps[k] + factors[k] B(t_k+1, T) for any later
    // T, the exponent of the zero bond A exp(-B x), x the (shifted) state.
    void pdeZeroBondExponentSteps(const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                                  std::vector<double>& steps, std::vector<double>& factors) const;

    // The lowest and the highest of mean -/+ `deviations` standard deviations
    // of x(t) under the t-forward measure (-C(t0, t) and v(t0, t)), x being 0
    // at the valuation time t0, for t from t0 to `horizon` Act365Fixed years
    // after the valuation date.
    std::pair<double, double> forwardStateRange(const boost::posix_time::ptime& valDate, double horizon,
                                                double deviations) const;

    // `count` >= 3 states x over forwardStateRange, 0 on a node, placed as
    // the quantiles of a node density that follows the distributions of x
    // over the life: the square root of their mean over the span's times,
    // relative to its peak, plus 0.1, so that the steps widen smoothly (by
    // less than 10 % from one to the next) from about a third of the even
    // step around 0 to about 3.5 times it in the far tails. A PDE's error
    // weighs in by the state prices, which lie where those distributions do:
    // early exercise sees the narrow distributions near 0, late cash flows the
    // wide and drifted ones. Empty where x does not spread (no volatility).
    void forwardStateGrid(const boost::posix_time::ptime& valDate, double horizon, double deviations,
                          std::size_t count, std::vector<double>& nodes) const;

    // The curve's instantaneous forward rate t model years after its
    // reference date, in the curve's own time.
    static double forwardAt(const DiscountCurve& curve, double t);
    // The curve's instantaneous forward rate at t by a one-sided quotient over
    // six hours (0.25 / 365 years), in the curve's own time, as the fits of
    // alpha read it.
    static double sixHourForward(const DiscountCurve& curve, double t);
    // One value per grid point: central difference quotients inside,
    // one-sided at the two ends; needs two points and a value per point.
    static std::vector<double> discreteDifferentiation(const std::vector<double>& y, const Numerics::Grid::Grid1D& x);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(dsc_), CEREAL_NVP(r0_));
    }

    // Initial short rate: the curve's instantaneous forward at its reference date.
    double r0_ = 0.0;
    std::shared_ptr<const DiscountCurve> dsc_;

protected:
    const DiscountCurve& curve() const;
    // Model times of the points of a pricer's time grid (Act365Fixed years
    // from the valuation date) and the model years per grid year.
    void modelTimes(const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                    std::vector<double>& times, double& rate) const;
    // SecondDerivative with value 0 on both sides at every time point.
    static void zeroCurvatureBoundaries(Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                        std::vector<double>& lowerValues,
                                        Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                        std::vector<double>& upperValues, std::size_t timePoints);
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteParameters, 0)
