// Hull-White parameters with constant mean reversion a and volatility s:
// every function in closed form, alpha fitted to the discount curve on a
// generated grid. The forms are evaluated so that no power of a divides:
// every a >= 0 is exact to rounding, a = 0 (Ho-Lee) included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Model/HullWhiteParameters.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteParametersConstCoeff : public HullWhiteParameters {
public:
    // Archive target: empty interpolations.
    HullWhiteParametersConstCoeff();
    ~HullWhiteParametersConstCoeff() override;

    // Fits alpha on a grid refined at the curve's node dates up to 50 years:
    // alpha_i = six-hour forward rate + (1 - exp(-a t_i))^2 s^2 / (2 a^2),
    // interpolated with the given type (no extrapolation); the discount
    // factors on the grid are kept log-linearly.
    static std::shared_ptr<HullWhiteParametersConstCoeff> createFromMarketData(
        double meanReversion, double volatility, const std::shared_ptr<const DiscountCurve>& curve,
        Numerics::Interpolation::InterpolationType interpolationType, double x0);

    double B(double t, double T) const override;
    double C(double t, double T) const override;
    double m(double t, double T) const override;
    double K(double t, double T) const override;
    double v(double t, double T) const override;
    double mu(double t, double T) const override;
    double V(double t, double T) const override;
    double meanRev(double t) const override;
    double sigma(double t) const override;
    double alpha(double t) const override;
    double var(double t, double T) const override;
    double mean(double x, double t, double T) const override;
    // Two columns "Model Parameter" and "Value": r0 (alpha at 0), Volatility,
    // Mean Reversion Speed.
    void getParameters(Utilities::DataTable& table) const override;
    // u_t + 0.5 s^2 u_rr + (theta(t) - a r) u_r - r u = 0 on the short rate r.
    void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve,
                            Numerics::LinearAlgebra::Matrix& reaction, Numerics::LinearAlgebra::Matrix& convection,
                            Numerics::LinearAlgebra::Matrix& diffusion, const boost::posix_time::ptime& valDate,
                            const Numerics::Grid::Grid1D& stateGrid,
                            const Numerics::Grid::Grid1D& timeGrid) const override;
    // SecondDerivative 0 on both sides.
    void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                  std::vector<double>& lowerValues,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                  std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                  const Numerics::Grid::Grid1D& stateGrid,
                                  const Numerics::Grid::Grid1D& timeGrid) const override;
    std::pair<double, double> boundaryRangeRecom(double x, double t, double T, double n) const override;

    virtual std::shared_ptr<Numerics::Interpolation::Interpolation1D> df() const;

    double getKappa() const { return meanRev_; }
    double getSigma() const { return sigma_; }

    // theta_i = f_i a + f'_i + (1 - exp(-2 a t_i)) s^2 / (2 a), f the forward
    // rates of the curve on the grid seen from the date.
    static std::vector<double> theta_(const DiscountCurve& curve, const Numerics::Grid::Grid1D& grid,
                                      const boost::posix_time::ptime& date, double a, double s);
    static double thetaLeft(double a, double s, double t);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("HullWhiteParameters", cereal::base_class<HullWhiteParameters>(this)), CEREAL_NVP(x0_),
           CEREAL_NVP(meanRev_), CEREAL_NVP(sigma_), CEREAL_NVP(alpha_), CEREAL_NVP(df_));
        if (Archive::is_loading::value) checkCoefficients();
    }

    // Raises unless r0, x0, the mean reversion and the volatility are finite
    // numbers (a mean reversion of 0 is the Ho-Lee limit, which the closed
    // forms hold). Reading runs it; the fit leaves its trial values to the solver.
    void checkCoefficients() const;

private:
    double x0_ = 0.0;
    double meanRev_ = 0.0;
    double sigma_ = 0.0;
    std::shared_ptr<Numerics::Interpolation::Interpolation1D> alpha_;
    std::shared_ptr<Numerics::Interpolation::Interpolation1D> df_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteParametersConstCoeff, 0)
