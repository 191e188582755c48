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

    // The short-rate PDE in the state y = x + y0, which is the short rate
    // less its deterministic part alpha(t) plus y0 (the short rate a pricer
    // reads the solution at, at the valuation date): convection -kappa (y - y0)
    // holds no curve at all, and the curve enters only the reaction
    // -(y - y0 + alpha). A curve whose forward rate jumps at its nodes (a
    // log-linear one) thus makes no drift spike that a convection step would
    // have to carry across an exercise date. Per time point, alpha is the
    // curve's forward averaged over the point's half cells (exact from the
    // discount factors, so that the scheme's sum of reactions integrates the
    // forward exactly) plus the convexity C(t0, t) from the valuation time t0.
    // Times are Act365Fixed years from the valuation date; the grid needs two
    // points.
    void getShiftedStatePdeCoefficients(const DiscountCurve& curve, double y0,
                                        Numerics::LinearAlgebra::Matrix& reaction,
                                        Numerics::LinearAlgebra::Matrix& convection,
                                        Numerics::LinearAlgebra::Matrix& diffusion,
                                        const boost::posix_time::ptime& valDate,
                                        const Numerics::Grid::Grid1D& stateGrid,
                                        const Numerics::Grid::Grid1D& timeGrid) const;

    // The curve's instantaneous forward rate at t by a one-sided quotient over
    // six hours (Act365Fixed), as the fits of alpha read it.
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
    // SecondDerivative with value 0 on both sides at every time point.
    static void zeroCurvatureBoundaries(Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                        std::vector<double>& lowerValues,
                                        Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                        std::vector<double>& upperValues, std::size_t timePoints);
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteParameters, 0)
