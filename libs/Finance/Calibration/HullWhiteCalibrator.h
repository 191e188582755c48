// Fits the mean reversion (kappa) and volatility (sigma) of a one-factor
// Hull-White model to European swaptions quoted by normal volatility: the
// quotes become market prices, and a weighted least-squares fit of model
// against market prices gives either one constant kappa and sigma or
// piecewise-constant ones (kappa changing at the swaps' end times, sigma at
// the expiries). The result carries the fitted parameter set, a
// per-swaption report, whether the solver converged and which parameters
// the quotes determined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
#include "Finance/Definition/Period.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/Model/HullWhiteParameters.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteCalibrator : public BaseCalibrator {
public:
    enum Method : std::int32_t { ConstantParameters = 0, PwConstantParameters = 1 };

    typedef std::vector<std::shared_ptr<const CalibrationSwaption>> Swaptions;
    typedef std::unordered_map<Utilities::Period, std::shared_ptr<const SwapCurve>> SwapCurves;
    // Floating tenor to the curve that projects its rates.
    typedef std::unordered_map<Utilities::Period, std::shared_ptr<const DiscountCurve>> ProjectionCurves;

    std::string getClassName() const override { return "HullWhiteCalibrator"; }
    std::unique_ptr<BaseCalibrator> create() const override;
    // The discount curve, the swap curves by tenor, the swaptions of the
    // swaption quote table with a mid quote (in id order) and the parameter.
    std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const override;
    std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const override;

    // The fit on explicit inputs: quotes are normal volatilities, weights the
    // non-negative weights of the squared price errors, both index-aligned
    // with the swaptions. A swaption whose floating tenor has no swap curve
    // raises. A fit that does not converge is returned with
    // isConverged() false and logged as a WARNING; parameters the quotes do
    // not determine keep their start values, are named in a WARNING and are
    // recorded in the result (getParameterFits).
    std::shared_ptr<HullWhiteCalibrationResult> calibrateImpl(
        Method method, const boost::posix_time::ptime& calibrationDate, const Swaptions& swaptions,
        const std::vector<double>& quotes, const std::vector<double>& weights,
        const std::shared_ptr<const DiscountCurve>& discountCurve, const SwapCurves& swapCurves,
        const std::shared_ptr<const HullWhiteCalibrationParameter>& param) const;

    // Payer prices of the swaptions at their quoted normal volatilities.
    std::vector<double> calcMarketPrices(const boost::posix_time::ptime& calibrationDate, const Swaptions& swaptions,
                                         const std::vector<double>& quotes,
                                         const std::shared_ptr<const DiscountCurve>& discountCurve,
                                         const SwapCurves& swapCurves) const;

    typedef std::vector<HullWhiteCalibrationResult::ParameterFit> ParameterFits;

    // The two fits; converged, when given, receives the solver's verdict and
    // fits the record of every parameter. Only the parameters the quotes
    // determine are fitted: one that no swaption's price moves, or whose
    // effect on the prices those before it already give (sigmas first, then
    // kappas, each in time order), keeps its start value. The constant fit
    // starts from kappa 0.01 and sigma 0.005, the piecewise fit from the
    // constant fit's kappa and sigma in every segment.
    std::shared_ptr<const HullWhiteParameters> calibrateConstParams(
        const boost::posix_time::ptime& calibrationDate, const Swaptions& swaptions,
        const std::vector<double>& marketPrices, const std::vector<double>& weights,
        const std::shared_ptr<const DiscountCurve>& discountCurve, const SwapCurves& swapCurves,
        const std::shared_ptr<const HullWhiteCalibrationParameter>& param, bool* converged = nullptr,
        ParameterFits* fits = nullptr) const;
    std::shared_ptr<const HullWhiteParameters> calibratePwConstParams(
        const boost::posix_time::ptime& calibrationDate, const Swaptions& swaptions,
        const std::vector<double>& marketPrices, const std::vector<double>& weights,
        const std::shared_ptr<const DiscountCurve>& discountCurve, const SwapCurves& swapCurves,
        const std::shared_ptr<const HullWhiteCalibrationParameter>& param, bool* converged = nullptr,
        ParameterFits* fits = nullptr) const;

    // The swap curve of swaption i's floating tenor; a missing one raises.
    static const std::shared_ptr<const SwapCurve>& swapCurveOf(const SwapCurves& swapCurves,
                                                               const CalibrationSwaption& swaption, std::size_t i);
    // The projection curve of each tenor: the Libor curve's discount curve.
    static ProjectionCurves projectionCurves(const SwapCurves& swapCurves);
};

// Residual i = sqrt(weights[i]) * (model price - market price) of swaption i
// under constant kappa x[0] and sigma |x[1]|.
void constantCostFunction(std::vector<double>& residuals, const std::vector<double>& x,
                          const HullWhiteCalibrator::Swaptions& swaptions, const std::vector<double>& marketPrices,
                          const std::vector<double>& weights, const boost::posix_time::ptime& calibrationDate,
                          const std::shared_ptr<const DiscountCurve>& discountCurve,
                          const HullWhiteCalibrator::ProjectionCurves& projectionCurves);
// The same under piecewise-constant kappa and sigma on the grid (fillKappaSigma).
void pwConstantCostFunction(std::vector<double>& residuals, const std::vector<double>& x,
                            const std::vector<std::size_t>& kappaIndex, const std::vector<std::size_t>& sigmaIndex,
                            const HullWhiteCalibrator::Swaptions& swaptions, const std::vector<double>& marketPrices,
                            const std::vector<double>& weights, const boost::posix_time::ptime& calibrationDate,
                            const Numerics::Grid::Grid1D& grid,
                            const std::shared_ptr<const DiscountCurve>& discountCurve,
                            const HullWhiteCalibrator::ProjectionCurves& projectionCurves);
// kappa[i] = x[kappaIndex[i]], sigma[i] = |x[n + sigmaIndex[i]]| with n the
// number of grid intervals.
void fillKappaSigma(std::vector<double>& kappa, std::vector<double>& sigma, const std::vector<std::size_t>& kappaIndex,
                    const std::vector<std::size_t>& sigmaIndex, const std::vector<double>& x);

}  // namespace Finance
}  // namespace Zureduzad
