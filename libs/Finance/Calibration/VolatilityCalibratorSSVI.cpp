#include "Finance/Calibration/VolatilityCalibratorSSVI.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/VolatilityCalibrator.h"
#include "Finance/MarketData/MarketDataQualityScore.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

constexpr double kSsviPi = 3.141592653589793;
constexpr double kSsviHalfPi = 1.5707963267948966;

// Act/365 Fixed year fractions from the date to each expiry; an expiry at or
// before the date has no at-the-money volatility and raises.
std::vector<double> ssviYearFractions(const DayCounter& dayCounter, const ptime& calDate,
                                      const std::vector<ptime>& expiries, const char* caller) {
    std::vector<double> tau(expiries.size());
    for (std::size_t i = 0; i < expiries.size(); ++i) {
        tau[i] = dayCounter.yf(calDate, expiries[i]);
        if (!(tau[i] > 0.0))
            ZUR_THROW(caller << ": the expiry " << boost::posix_time::to_iso_string(expiries[i])
                             << " does not lie after the calibration date "
                             << boost::posix_time::to_iso_string(calDate));
    }
    return tau;
}

// The at-the-money volatilities of the increments x[3..] over the times tau.
std::vector<double> ssviAtmVols(const std::vector<double>& x, const std::vector<double>& tau) {
    std::vector<double> vols(tau.size());
    double theta = 0.0;
    for (std::size_t i = 0; i < tau.size(); ++i) {
        theta += x[3 + i] * x[3 + i];
        vols[i] = std::sqrt(theta / tau[i]);
    }
    return vols;
}

}  // namespace

const double VolatilityCalibratorSSVI::kDefaultStart[3] = {-0.9999999999999999, -0.15765956858648242,
                                                           0.0015723699913035515};
const double VolatilityCalibratorSSVI::kRestartStart[3] = {-1.9626105055051504, 1.1016434771329346,
                                                           0.0015723699913035515};

double VolatilityCalibratorSSVI::rhoOf(double x0) { return 2.0 * std::atan(x0) / kSsviPi; }

double VolatilityCalibratorSSVI::etaOf(double x1, double rho) {
    return (std::atan(x1) + kSsviHalfPi) * 1.999 / kSsviPi / (1.0 + std::abs(rho));
}

double VolatilityCalibratorSSVI::gammaOf(double x2) { return (std::atan(x2) / kSsviPi + 0.5) * 0.999; }

void VolatilityCalibratorSSVI::getOptimParams(std::vector<double>& x, double rho, double eta, double gamma) {
    x.clear();
    x.push_back(std::tan(rho * kSsviHalfPi));
    x.push_back(std::tan(((std::abs(rho) + 1.0) * eta / 1.999 - 0.5) * kSsviPi));
    x.push_back(std::tan((gamma / 0.999 - 0.5) * kSsviPi));
}

std::shared_ptr<const VolatilityCalibratorSSVIParameter> VolatilityCalibratorSSVI::withWorkingDefaults(
    const std::shared_ptr<const VolatilityCalibratorSSVIParameter>& param) {
    if (!param || (param->lmParam && param->prepParam)) return param;
    // A copy of the same class (a backbone parameter stays one), so that the
    // caller's object is left as it is.
    std::shared_ptr<VolatilityCalibratorSSVIParameter> completed =
        Utilities::Clonable::cloneObject<VolatilityCalibratorSSVIParameter>(param);
    ZUR_ASSERT(completed, "VolatilityCalibratorSSVI: the copy of " << param->getObjectId() << " changed its class");
    if (!completed->lmParam) {
        const VolatilityCalibratorSSVIParameter defaults(param->getObjectId());
        completed->lmParam = defaults.lmParam;
        ZUR_LOG(INFO) << "VolatilityCalibratorSSVI: " << param->getObjectId()
                      << " has no optimiser settings; the defaults are used";
    }
    if (!completed->prepParam) {
        completed->prepParam = std::make_shared<PreprocessingParameter>(param->getObjectId() + "_prepParam");
        ZUR_LOG(INFO) << "VolatilityCalibratorSSVI: " << param->getObjectId()
                      << " has no quote filter; the defaults are used";
    }
    return completed;
}

void VolatilityCalibratorSSVI::getParameters(std::vector<double>& x, const ptime& calDate,
                                             const std::vector<ptime>& expiries,
                                             const std::shared_ptr<const VolatilitySurface>& startVol) {
    x.clear();
    const auto& startParam = startVol ? startVol->getVolParametrization() : nullptr;
    if (startParam && startParam->getClassName() == "VolatilityParametrizationSSVI") {
        ZUR_LOG(DEBUG) << "Start values found for calibration";
        const auto ssvi = std::dynamic_pointer_cast<const VolatilityParametrizationSSVI>(startParam);
        if (!ssvi) ZUR_THROW("Strange bug. Given start parametrization is not of correct type!");
        const double rho = ssvi->getRho();
        const double limitedRho = std::max(-0.9, std::min(0.9, rho));
        const double limitedEta = std::min(ssvi->getEta(), 1.9 / (1.0 + std::abs(rho)));
        getOptimParams(x, limitedRho, limitedEta, ssvi->getGamma());
        const auto& dayCounter = startVol->getDayCounter();
        ZUR_REQUIRE(dayCounter, "VolatilityCalibratorSSVI::getParameters: the start surface "
                                    << startVol->getObjectId() << " has no day counter");
        const std::vector<double> tau =
            ssviYearFractions(*dayCounter, calDate, expiries, "VolatilityCalibratorSSVI::getParameters");
        double previous = 0.0;
        for (std::size_t i = 0; i < expiries.size(); ++i) {
            const double sigma = startVol->calcImpliedVol(calDate, expiries[i], 1.0);
            const double theta = sigma * sigma * tau[i];
            if (!std::isfinite(theta) || theta < previous)
                ZUR_THROW("VolatilityCalibratorSSVI::getParameters: the at-the-money total variance of the start "
                          "surface "
                          << startVol->getObjectId() << " falls from " << previous << " to " << theta
                          << " at the expiry " << boost::posix_time::to_iso_string(expiries[i]));
            x.push_back(std::sqrt(theta - previous));
            previous = theta;
        }
        return;
    }
    ZUR_LOG(DEBUG) << "No start values given for calibration, starting with default vol";
    x.assign(kDefaultStart, kDefaultStart + 3);
    const DayCounter act365(DayCounter::Act365Fixed);
    const std::vector<double> tau =
        ssviYearFractions(act365, calDate, expiries, "VolatilityCalibratorSSVI::getParameters");
    double previous = 0.0;
    for (std::size_t i = 0; i < expiries.size(); ++i) {
        const double theta = kDefaultStartVariance * tau[i];
        // Expiries come ascending; equal year fractions give a zero increment.
        x.push_back(std::sqrt(std::max(theta - previous, 0.0)));
        previous = std::max(theta, previous);
    }
}

std::shared_ptr<VolatilitySurface> VolatilityCalibratorSSVI::createVolFromParameters(
    ptime calDate, const std::shared_ptr<const ForwardCurve>& fwd, const DayCounter::Type& dcType,
    const std::vector<ptime>& expiries, const std::vector<double>& x) {
    if (x.size() != expiries.size() + 3)
        ZUR_THROW("VolatilityCalibratorSSVI::createVolFromParameters: Size of x-values does not equal size of "
                  "necessary parameters");
    const double rho = rhoOf(x[0]);
    const double eta = etaOf(x[1], rho);
    const double gamma = gammaOf(x[2]);
    const DayCounter dayCounter(dcType);
    const std::vector<double> tau =
        ssviYearFractions(dayCounter, calDate, expiries, "VolatilityCalibratorSSVI::createVolFromParameters");
    return std::make_shared<VolatilitySurface>("", calDate, fwd, dcType, expiries, ssviAtmVols(x, tau), rho, eta,
                                               gamma);
}

namespace {

// The least-squares fit from x, and once more from the restart point when it
// does not converge (unless the parameter asks to raise instead); whether
// the fit converged.
bool solveSsviFit(std::vector<double>& x, const Numerics::Optimization::LevenbergMarquardt::Function& residuals,
                  std::size_t nResiduals, const VolatilityCalibratorSSVIParameter& param, const std::string& targetId) {
    Numerics::Optimization::LevenbergMarquardt solver;
    bool ok = solver.solve(x, residuals, nResiduals, *param.lmParam, std::vector<double>(), std::vector<double>()) == 0;
    if (!ok) {
        if (param.prepParam->exceptionLMNotConverged)
            ZUR_THROW("LevenbergMarquardt did not converge, calibration not successsful for targetId " << targetId);
        ZUR_LOG(INFO) << "Starting second calibration with new start parameters.";
        for (std::size_t i = 0; i < 3; ++i) x[i] = VolatilityCalibratorSSVI::kRestartStart[i];
        ok = solver.solve(x, residuals, nResiduals, *param.lmParam, std::vector<double>(), std::vector<double>()) == 0;
        if (!ok) {
            ZUR_LOG(ERROR) << "LevenbergMarquardt did not converge for targetId " << targetId;
        }
    } else {
        ZUR_LOG(DEBUG) << "LevenbergMarquardt did converge for targetId " << targetId;
    }
    return ok;
}

// How the fitted surface stands to the no-arbitrage bound eta (1 + |rho|) <= 2, told in the log.
void logSsviArbitrageBound(double rho, double eta, const std::string& targetId) {
    const double v = (1.0 + std::abs(rho)) * eta;
    if (v > 2.0) {
        ZUR_LOG(ERROR) << "VolatilityCalibratorSSVI::calibrate: SSVI no arbitrage constraint violated for targetId "
                       << targetId;
    } else if (v > 1.99) {
        ZUR_LOG(WARNING) << "VolatilityCalibratorSSVI::calibrate: optimization result is near SSVI no arbitrage "
                            "boundary!";
    } else {
        ZUR_LOG(DEBUG) << "VolatilityCalibratorSSVI::calibrate: SSVI no arbitrage constraint eta*(1+abs(rho))<=2 "
                          "fulfilled: "
                       << v;
    }
}

}  // namespace

std::shared_ptr<VolatilitySurface> VolatilityCalibratorSSVI::calibrate(
    const std::string& targetId, std::shared_ptr<const EquityOptionQuoteTable> quotes,
    std::shared_ptr<const DiscountCurve> dsc, std::shared_ptr<const ForwardCurve> fwd,
    std::shared_ptr<const VolatilityCalibratorSSVIParameter> param, std::shared_ptr<const VolatilitySurface> startVol,
    bool* converged) {
    ZUR_LOG(INFO) << "Start calibration of SSVI volatility surface for targetId: " << targetId;
    ZUR_ASSERT(quotes, "quotes must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(fwd, "fwd must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    param = withWorkingDefaults(param);
    param->validate();
    Numerics::Optimization::LevenbergMarquardt::checkSettingsOfSolve(
        *param->lmParam, "VolatilityCalibratorSSVI", *VolatilityCalibratorSSVIParameter(param->getObjectId()).lmParam);

    const ptime calDate = fwd->getRefDate();
    const DayCounter::Type dcType = DayCounter::Act365Fixed;
    const std::vector<ptime> expiries = quotes->getExpiries();
    const std::vector<double> tau =
        ssviYearFractions(DayCounter(dcType), calDate, expiries, "VolatilityCalibratorSSVI::calibrate");

    std::vector<std::pair<double, double> > bidAsk;
    std::vector<std::shared_ptr<const BaseSpecification> > specs;
    quotes->getQuoteData(bidAsk, specs, true);
    if (specs.size() < expiries.size() + 3)
        ZUR_THROW("Not enough quotes to calibrate the volatility surface with target id: " << targetId);

    std::vector<double> x;
    getParameters(x, calDate, expiries, startVol);

    PdePricingParameter pdeParam;
    pdeParam.nSpotSteps = static_cast<std::size_t>(std::max(param->nSpotStepsImpliedVol, 0));
    pdeParam.nTimeStepsPerYear = static_cast<std::size_t>(std::max(param->nTimeStepsPerYearImpliedVol, 0));
    const VolatilityCalibrator::SurfaceFactory factory = [dcType, expiries](const std::shared_ptr<const ForwardCurve>& f,
                                                                           const std::vector<double>& v,
                                                                           const ptime& d) {
        return std::shared_ptr<const VolatilitySurface>(createVolFromParameters(d, f, dcType, expiries, v));
    };
    VolatilityCalibrator::CostFunction cost(specs, bidAsk, factory, fwd, dsc, pdeParam, calDate,
                                            param->calibrateToVols, param->spreadDependentWeights,
                                            std::vector<std::size_t>(), x);
    const Numerics::Optimization::LevenbergMarquardt::Function residuals =
        [&cost](std::vector<double>& r, const std::vector<double>& v) { cost.eval(r, v); };

    const bool ok = solveSsviFit(x, residuals, specs.size(), *param, targetId);
    if (converged) *converged = ok;

    const double rho = rhoOf(x[0]);
    const double eta = etaOf(x[1], rho);
    const double gamma = gammaOf(x[2]);
    const std::vector<double> vols = ssviAtmVols(x, tau);
    logSsviArbitrageBound(rho, eta, targetId);
    auto surface = std::make_shared<VolatilitySurface>(targetId, calDate, fwd, dcType, expiries, vols, rho, eta, gamma);
    // The fit's quality at its end point: a fit that converges from quotes it
    // cannot match (an arbitrage-ridden table) is told apart by this score.
    std::vector<double> endResiduals;
    cost.eval(endResiduals, x);
    surface->setScore(std::make_shared<MarketDataQualityScore>(MarketDataQualityScore::fromResiduals(endResiduals)));
    ZUR_LOG(DEBUG) << "New Volatility Surface created: RefDate: " << boost::posix_time::to_iso_string(calDate);
    ZUR_LOG(DEBUG) << "Rho: " << rho << ", Eta: " << eta << ", Gamma: " << gamma;
    for (std::size_t i = 0; i < expiries.size(); ++i) {
        ZUR_LOG(DEBUG) << "Expiry " << i << ": " << boost::posix_time::to_iso_string(expiries[i])
                       << ", ATMF-Vol: " << vols[i];
    }
    ZUR_LOG(INFO) << "Successfully finished calibration of SSVI volatility surface for targetId " << targetId;
    return surface;
}

}  // namespace Finance
}  // namespace Zureduzad
