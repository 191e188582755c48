// Hull-White parameters whose mean reversion and volatility are constant on
// the intervals [t_k, t_k+1) of a time grid (the last one from t_n-1 on).
// Every function is evaluated exactly interval by interval from elementary
// integrals of exponentials that switch to Taylor series for small kappa,
// so kappa = 0 is allowed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Model/HullWhiteParameters.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteParametersPwConstCoeff : public HullWhiteParameters {
public:
    // Archive target: empty grid and vectors.
    HullWhiteParametersPwConstCoeff();
    // kappa[k] and sigma[k] hold on [grid[k], grid[k+1]); the three lengths
    // must agree and the grid must not be empty.
    HullWhiteParametersPwConstCoeff(const std::shared_ptr<const DiscountCurve>& curve,
                                    const Numerics::Grid::Grid1D& grid, const std::vector<double>& kappa,
                                    const std::vector<double>& sigma);
    ~HullWhiteParametersPwConstCoeff() override;

    double B(double t, double T) const override;
    double C(double t, double T) const override;
    double m(double t, double T) const override;
    double K(double t, double T) const override;
    double v(double t, double T) const override;
    double mu(double t, double T) const override;
    double V(double t, double T) const override;
    double meanRev(double t) const override;
    double sigma(double t) const override;
    // The curve's forward rate at t plus m(0, t): the shift that makes the
    // model reproduce the curve.
    double alpha(double t) const override;
    // v(t, T), the variance of r(T) given r(t).
    double var(double t, double T) const override;
    // (x - alpha(t)) exp(-K(t, T)) + alpha(T).
    double mean(double x, double t, double T) const override;
    // Adds nothing.
    void getParameters(Utilities::DataTable& table) const override;
    // The PDE of the short rate r = x + alpha(t): reaction -r, convection
    // alpha'(t) + kappa(t) (alpha(t) - r), diffusion sigma(t)^2 / 2, with the
    // grid times counted from the valuation date and alpha' by difference
    // quotients on the time grid.
    void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve,
                            Numerics::LinearAlgebra::Matrix& reaction, Numerics::LinearAlgebra::Matrix& convection,
                            Numerics::LinearAlgebra::Matrix& diffusion, const boost::posix_time::ptime& valDate,
                            const Numerics::Grid::Grid1D& stateGrid,
                            const Numerics::Grid::Grid1D& timeGrid) const override;
    // SecondDerivative 0 on both sides, as for constant coefficients.
    void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                  std::vector<double>& lowerValues,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                  std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                  const Numerics::Grid::Grid1D& stateGrid,
                                  const Numerics::Grid::Grid1D& timeGrid) const override;

    const std::vector<double>& getGrid() const { return grid_.getGridPoints(); }
    const std::vector<double>& getKappa() const { return kappa_; }
    const std::vector<double>& getSigma() const { return sigma_; }

    // (1 - exp(-k x)) / k
    static double expMKappa1(double k, double x);
    // (0.5 exp(-2 k x) + 0.5 - exp(-k x)) / k^2
    static double expMKappa2(double k, double x);
    // (2 exp(-k x) - 1.5 - 0.5 exp(-2 k x) + k x) / k^3
    static double expMKappa3(double k, double x);
    // (exp(k x) - 1.5 + exp(-k x) - 0.5 exp(-2 k x) - k x) / k^3
    static double expMKappa4(double k, double x);
    // (1 - cosh(k x)) / k^2
    static double expMKappa5(double k, double x);

    // Builds the tables of B and v between grid times; runs once, on empty tables.
    void init();

    // Reading checks the lengths and rebuilds the tables.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("HullWhiteParameters", cereal::base_class<HullWhiteParameters>(this)),
           CEREAL_NVP(grid_), CEREAL_NVP(kappa_), CEREAL_NVP(sigma_));
        if (Archive::is_loading::value) {
            checkSizes();
            checkCoefficients();
            bTable_.clear();
            vTable_.clear();
            init();
        }
    }

private:
    void checkSizes() const;
    // Raises unless r0, the grid times, the kappas and the sigmas are finite
    // numbers; reading runs it before the tables are built.
    void checkCoefficients() const;
    std::size_t idx(double s) const;
    // The piece sums of C, V, m and mu: P_i(t) - sum_k P_k(t_k+1) - P_j(T).
    template <class Piece>
    double pieceSum(double t, double T, Piece piece) const;

    Numerics::Grid::Grid1D grid_;
    std::vector<double> kappa_;
    std::vector<double> sigma_;
    std::vector<std::vector<double>> bTable_;
    std::vector<std::vector<double>> vTable_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteParametersPwConstCoeff, 0)
