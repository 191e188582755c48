// The one-factor Hull-White short-rate model over a shared set of
// parameters: zero bonds and zero-bond options in closed form, options on
// coupon bonds and cash-flow streams by Jamshidian's decomposition, European
// swaptions, the short-rate PDE of its parameters and its Monte Carlo process.
// The state is the short rate; a null state is the parameters' r0_.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Model/HullWhiteParameters.h"
#include "Finance/Model/ShortRateModel1D.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteModel : public ShortRateModel1D {
public:
    // Archive target: empty id, type HULL_WHITE, no parameters.
    HullWhiteModel();
    // Shares the parameters with the caller: what the model writes into them
    // (setFromSimulatedValues) the caller sees. The model counts time like
    // the parameters' curve, whose years the parameters are given in.
    HullWhiteModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                   const std::shared_ptr<HullWhiteParameters>& params);
    // Constant coefficients fitted to the curve with the given interpolation
    // of alpha; the model takes the curve's day counter.
    HullWhiteModel(const std::string& objId, const boost::posix_time::ptime& referenceDate, double meanReversion,
                   double volatility, const std::shared_ptr<const DiscountCurve>& curve,
                   Numerics::Interpolation::InterpolationType interpolationType);
    ~HullWhiteModel() override;

    std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const override;
    // r0_ of the shared parameters becomes values[0].
    void setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime& date) override;

    double calcZeroBond(const boost::posix_time::ptime& T, const boost::posix_time::ptime& t,
                        const double* state) const override;
    double calcZeroBondOption(double T, double S, double K, bool isCall, double t,
                              const double* state) const override;
    double calcCouponBondOption(double T, double TBond, double K, const std::vector<double>& couponTimes,
                                const std::vector<double>& couponAmounts, bool isCall, double t,
                                const double* state) const override;
    double calcZeroBond(double T, double t, const double* state) const override;
    using RatesModel::calcZeroBond;

    void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve, Numerics::LinearAlgebra::Matrix& reaction,
                            Numerics::LinearAlgebra::Matrix& convection, Numerics::LinearAlgebra::Matrix& diffusion,
                            const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
                            const Numerics::Grid::Grid1D& timeGrid) const override;
    void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                  std::vector<double>& lowerValues,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                  std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                  const Numerics::Grid::Grid1D& stateGrid,
                                  const Numerics::Grid::Grid1D& timeGrid) const override;

    // The curve's discount factors from the valuation date times the
    // convexity's: what getPdeCoefficients leaves out of the PDE.
    void getPdeDiscountFactors(const std::shared_ptr<const DiscountCurve>& curve,
                               const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                               std::vector<double>& factors) const override;

    // The shifted state (see HullWhiteParameters::getShiftedStatePdeCoefficients)
    // over the forward measures up to the horizon.
    std::pair<double, double> getPdeStateRange(const std::shared_ptr<const DiscountCurve>& curve,
                                               const boost::posix_time::ptime& valDate, double horizon,
                                               double deviations) const override;
    // The shifted state's nodes of HullWhiteParameters::forwardStateGrid.
    void getPdeStateGrid(const std::shared_ptr<const DiscountCurve>& curve, const boost::posix_time::ptime& valDate,
                         double horizon, double deviations, std::size_t count,
                         std::vector<double>& nodes) const override;
    // B and exp(-K) of the parameters over each step, in the curve's years,
    // the state being a short rate in them.
    void getPdeZeroBondExponentSteps(const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                                     std::vector<double>& steps, std::vector<double>& factors) const override;
    // The curve's discount factors from the valuation date.
    void getPdeZeroBonds(const std::shared_ptr<const DiscountCurve>& curve, const boost::posix_time::ptime& valDate,
                         const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& zeroBonds) const override;

    // European option expiring at T on the stream of amounts paid at the
    // times, by Jamshidian's decomposition (a strike is a negative amount at T).
    double calcCashflowOption(double T, const std::vector<double>& times, const std::vector<double>& amounts,
                              bool isCall, double t, const double* state) const;
    // European swaption per unit notional at the reference date of the
    // parameters' curve M: the fixed cash flows (payment date to amount, rate
    // and accrual applied) and the floating periods (start to end date) form a
    // receiver swap whose start amounts carry the basis of the forward curve
    // against M; a payer swaption is a put on it, a receiver swaption a call.
    double calcEuropeanSwaption(const boost::posix_time::ptime& expiry, bool isPayer,
                                const std::map<boost::posix_time::ptime, double>& fixedCashflows,
                                const std::map<boost::posix_time::ptime, boost::posix_time::ptime>& floatingPeriods,
                                const std::shared_ptr<const DiscountCurve>& forwardCurve) const;

    // sum_i amounts[i] A[i] exp(-B[i] r).
    static double computeError(double r, const std::vector<double>& A, const std::vector<double>& B,
                               const std::vector<double>& times, const std::vector<double>& amounts);

    const std::shared_ptr<HullWhiteParameters>& getParameters() const { return params_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<ShortRateModel1D>(this), CEREAL_NVP(params_));
        // The model counts time as its curve does, as when it is built: its
        // parameters are given in the curve's years. A file that stores
        // another day counter is refused, naming both.
        if constexpr (Archive::is_loading::value) requireCurveDayCounter();
    }

private:
    const HullWhiteParameters& params() const;
    // Sets the model's day counter to that of the parameters' curve, if any.
    void adoptCurveDayCounter();
    // Raises unless the model's day counter is that of the parameters' curve
    // (when they have one).
    void requireCurveDayCounter() const;

    std::shared_ptr<HullWhiteParameters> params_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteModel, 0)
