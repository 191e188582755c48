#include "Finance/Calibration/HullWhiteCalibrator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/HullWhiteCalibrationData.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/MarketData/SwaptionQuoteTable.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/Interpolation/InterpolationType.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::ObjectType;
using Utilities::Period;

namespace {

// The curve of swaption i's floating tenor in a map by tenor; a missing one raises.
template <class Curves>
const typename Curves::mapped_type& hullWhiteCurveOfTenor(const Curves& curves, const CalibrationSwaption& swaption,
                                                          std::size_t i) {
    const auto found = curves.find(swaption.floatFreq_);
    if (found == curves.end() || !found->second)
        ZUR_THROW("HullWhiteCalibrator: no swap curve given for the floating tenor "
                  << CalibrationSwaption::tenorText(swaption.floatFreq_) << " of swaption " << i);
    return found->second;
}

// The weighted price errors of the model on the swaptions.
void hullWhiteResiduals(std::vector<double>& residuals, const HullWhiteModel& model,
                        const HullWhiteCalibrator::Swaptions& swaptions, const std::vector<double>& marketPrices,
                        const std::vector<double>& weights,
                        const HullWhiteCalibrator::ProjectionCurves& projectionCurves) {
    residuals.resize(swaptions.size());
    for (std::size_t i = 0; i < swaptions.size(); ++i) {
        const CalibrationSwaption& s = *swaptions[i];
        const double modelPrice = model.calcEuropeanSwaption(s.expiry_, s.payer_, s.fixedCashflows_, s.floatPeriods_,
                                                             hullWhiteCurveOfTenor(projectionCurves, s, i));
        residuals[i] = std::sqrt(weights[i]) * (modelPrice - marketPrices[i]);
    }
}

std::shared_ptr<HullWhiteParametersConstCoeff> hullWhiteConstParameters(
    double kappa, double sigma, const std::shared_ptr<const DiscountCurve>& discountCurve) {
    return HullWhiteParametersConstCoeff::createFromMarketData(kappa, sigma, discountCurve,
                                                               Numerics::Interpolation::LINEAR, 0.0);
}

// The piecewise parameter vector (grid size m: m kappas, then m sigmas) of
// a compact one that holds only the nKappa kappas and the sigmas the
// index vectors reach.
std::vector<double> hullWhiteFullVector(const std::vector<double>& compact, std::size_t m, std::size_t nKappa) {
    std::vector<double> full(2 * m, 0.0);
    for (std::size_t j = 0; j < nKappa; ++j) full[j] = compact[j];
    for (std::size_t j = nKappa; j < compact.size(); ++j) full[m + j - nKappa] = compact[j];
    return full;
}

typedef Numerics::Optimization::LevenbergMarquardt::Function HullWhiteObjective;

// A column of the Jacobian whose length is below this fraction of the
// longest one moves no price; one whose part outside the span of the
// columns taken before it is below this fraction of its length adds nothing
// they do not give (the forward differences carry errors near 1e-8).
constexpr double kHullWhiteUnreached = 1e-10;
constexpr double kHullWhiteDependent = 1e-6;

// The forward-difference Jacobian of the residuals at x, by columns.
std::vector<std::vector<double>> hullWhiteJacobian(const HullWhiteObjective& f, const std::vector<double>& x,
                                                   std::size_t nResiduals) {
    std::vector<double> base(nResiduals), bumped(nResiduals);
    f(base, x);
    std::vector<std::vector<double>> columns(x.size(), std::vector<double>(nResiduals));
    for (std::size_t j = 0; j < x.size(); ++j) {
        std::vector<double> y = x;
        const double h = std::max(1e-7, 1e-5 * std::fabs(x[j]));
        y[j] += h;
        f(bumped, y);
        for (std::size_t i = 0; i < nResiduals; ++i) columns[j][i] = (bumped[i] - base[i]) / h;
    }
    return columns;
}

double hullWhiteNorm(const std::vector<double>& v) {
    double sum = 0.0;
    for (double e : v) sum += e * e;
    return std::sqrt(sum);
}

// Which parameters the quotes determine at x, taken in the given order: a
// parameter is fitted when its column of the Jacobian is not (numerically)
// a combination of those of the fitted parameters before it. Fills, per
// parameter, the number of swaptions whose price it moves.
std::vector<bool> hullWhiteDetermined(const HullWhiteObjective& f, const std::vector<double>& x,
                                      std::size_t nResiduals, const std::vector<std::size_t>& order,
                                      std::vector<std::uint32_t>& reachedBy) {
    const auto columns = hullWhiteJacobian(f, x, nResiduals);
    double longest = 0.0;
    for (const auto& c : columns) longest = std::max(longest, hullWhiteNorm(c));
    std::vector<bool> fitted(x.size(), false);
    reachedBy.assign(x.size(), 0);
    std::vector<std::vector<double>> basis;  // orthonormal
    for (std::size_t j : order) {
        std::vector<double> v = columns[j];
        const double length = hullWhiteNorm(v);
        for (double e : v) reachedBy[j] += std::fabs(e) > kHullWhiteUnreached * longest ? 1 : 0;
        if (!(length > kHullWhiteUnreached * longest) || !std::isfinite(length)) continue;
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& q : basis) {
                double dot = 0.0;
                for (std::size_t i = 0; i < nResiduals; ++i) dot += q[i] * v[i];
                for (std::size_t i = 0; i < nResiduals; ++i) v[i] -= dot * q[i];
            }
        }
        const double rest = hullWhiteNorm(v);
        if (!(rest > kHullWhiteDependent * length)) continue;
        for (double& e : v) e /= rest;
        basis.push_back(v);
        fitted[j] = true;
    }
    return fitted;
}

// Runs the least-squares solver on the fitted parameters, the others held
// at their values in x, and reports its verdict (false when none is fitted).
bool hullWhiteSolve(std::vector<double>& x, const HullWhiteObjective& f, std::size_t nResiduals,
                    const std::vector<bool>& fitted, const HullWhiteCalibrationParameter& param) {
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < x.size(); ++j)
        if (fitted[j]) free.push_back(j);
    if (free.empty()) return false;
    std::vector<double> y;
    for (std::size_t j : free) y.push_back(x[j]);
    const std::vector<double> held = x;
    const HullWhiteObjective reduced = [&](std::vector<double>& residuals, const std::vector<double>& p) {
        std::vector<double> full = held;
        for (std::size_t k = 0; k < free.size(); ++k) full[free[k]] = p[k];
        f(residuals, full);
    };
    Numerics::Optimization::LevenbergMarquardt solver;
    const bool ok =
        solver.solve(y, reduced, nResiduals, param.lmParams_, std::vector<double>(), std::vector<double>()) == 0;
    for (std::size_t k = 0; k < free.size(); ++k) x[free[k]] = y[k];
    return ok;
}

// Determines the parameters at the start x (sigmas before kappas, each in
// time order: a swaption's price answers most to the volatility up to its
// expiry), fits the determined ones and records every one. names and from
// give each parameter's kind and start time; sigmas are reported as
// absolute values.
bool hullWhiteFitDetermined(std::vector<double>& x, const HullWhiteObjective& f, std::size_t nResiduals,
                            const std::vector<std::string>& names, const std::vector<double>& from,
                            const HullWhiteCalibrationParameter& param, HullWhiteCalibrator::ParameterFits* fits) {
    std::vector<std::size_t> order;
    for (const char* kind : {"sigma", "kappa"})
        for (std::size_t j = 0; j < x.size(); ++j)
            if (names[j] == kind) order.push_back(j);
    std::vector<std::uint32_t> reachedBy;
    const std::vector<bool> fitted = hullWhiteDetermined(f, x, nResiduals, order, reachedBy);
    const bool ok = hullWhiteSolve(x, f, nResiduals, fitted, param);
    if (fits) {
        fits->clear();
        for (std::size_t j = 0; j < x.size(); ++j) {
            HullWhiteCalibrationResult::ParameterFit fit;
            fit.parameter = names[j];
            fit.start = from[j];
            fit.reachedBy = reachedBy[j];
            fit.fitted = fitted[j];
            fit.value = names[j] == "sigma" ? std::fabs(x[j]) : x[j];
            fits->push_back(fit);
        }
    }
    return ok;
}

// The held parameters of a fit, for its warning and solver message:
// "kappa from 10 years on (moves the price of 1 of 10 swaptions, held at 0.2)".
std::string hullWhiteHeldText(const HullWhiteCalibrator::ParameterFits& fits, std::size_t nSwaptions) {
    std::ostringstream text;
    const char* separator = "";
    for (std::size_t i = 0; i < fits.size(); ++i) {
        if (fits[i].fitted) continue;
        const bool last = i + 1 == fits.size() || fits[i + 1].parameter != fits[i].parameter;
        text << separator << fits[i].describe(last) << " (moves the price of " << fits[i].reachedBy << " of "
             << nSwaptions << " swaptions, held at " << fits[i].value << ")";
        separator = "; ";
    }
    return text.str();
}

// Records the solver's verdict and which parameters were fitted; warns when
// the fit did not converge or held parameters the quotes do not determine.
void recordHullWhiteOutcome(HullWhiteCalibrationResult& result, bool converged,
                            const HullWhiteCalibrator::ParameterFits& fits, std::size_t nSwaptions) {
    result.setParameterFits(fits);
    const std::string held = hullWhiteHeldText(fits, nSwaptions);
    if (!held.empty()) {
        ZUR_LOG(WARNING) << "HullWhiteCalibrator: the quotes do not determine " << held
                         << "; these parameters keep their start values";
    }
    if (converged) {
        result.setSolverOutcome(true, held.empty() ? "converged"
                                                   : "converged; not determined by the quotes and held at their "
                                                     "start values: " + held);
    } else {
        std::ostringstream message;
        message << "the least-squares fit of " << nSwaptions
                << " swaptions did not converge (iteration or evaluation limit, singular system, no further "
                   "reduction, invalid residuals or no parameter the quotes determine); sum of squared price errors "
                << result.getR2();
        result.setSolverOutcome(false, message.str());
        ZUR_LOG(WARNING) << "HullWhiteCalibrator: " << message.str();
    }
}

}  // namespace

std::unique_ptr<BaseCalibrator> HullWhiteCalibrator::create() const { return std::make_unique<HullWhiteCalibrator>(); }

const std::shared_ptr<const SwapCurve>& HullWhiteCalibrator::swapCurveOf(const SwapCurves& swapCurves,
                                                                         const CalibrationSwaption& swaption,
                                                                         std::size_t i) {
    return hullWhiteCurveOfTenor(swapCurves, swaption, i);
}

HullWhiteCalibrator::ProjectionCurves HullWhiteCalibrator::projectionCurves(const SwapCurves& swapCurves) {
    ProjectionCurves curves;
    for (const auto& entry : swapCurves) {
        ZUR_REQUIRE(entry.second && entry.second->getLiborCurve(),
                    "HullWhiteCalibrator: the swap curve of tenor " << CalibrationSwaption::tenorText(entry.first)
                                                                    << " has no Libor curve");
        curves[entry.first] = entry.second->getLiborCurve()->getDiscountCurve();
    }
    return curves;
}

std::shared_ptr<BaseCalibrationData> HullWhiteCalibrator::getCalibrationData(
    CalibrationStorage&, const ptime& calibDate, const MarketDataManager& mktData, const ParameterManager& param,
    const std::shared_ptr<const CalibrationRequest>& calibRequest, const std::shared_ptr<const SpecificationManager>&) const {
    const auto request = std::dynamic_pointer_cast<const HullWhiteCalibrationRequest>(calibRequest);
    if (!request) ZUR_THROW("Cannot cast calibration request to Hull-White calibration request.");
    const auto discountCurve = mktData.getDiscountCurve(request->discountCurveId_);
    SwapCurves swapCurves;
    for (const auto& entry : request->swapCurveIds_) swapCurves[entry.first] = mktData.getSwapCurve("", entry.second, "NONE");

    const auto market = mktData.getMarketDataInterface();
    ZUR_REQUIRE(market, "HullWhiteCalibrator: the market-data manager has no market-data interface");
    const auto table = market->getObject<SwaptionQuoteTable>(std::to_string(request->calibrationSetId_),
                                                             ObjectType::SWAPTION_QUOTE_TABLE, calibDate, true);
    const auto swaptions = table->getSwaptions(calibDate, swapCurves);
    std::vector<double> quotes, weights;
    Swaptions chosen;
    for (const auto& entry : *swaptions) {
        if (!table->hasMidQuote(entry.first)) continue;
        chosen.push_back(entry.second.first);
        quotes.push_back(table->getMidQuote(entry.first));
        weights.push_back(entry.second.second);
    }

    const auto parameters = param.getParameterInterface();
    ZUR_REQUIRE(parameters, "HullWhiteCalibrator: the parameter manager has no parameter interface");
    const ptime lastMoment(boost::gregorian::date(9999, 12, 31),
                           boost::posix_time::hours(24) - boost::posix_time::microseconds(1));
    const auto parameter = parameters->getObject<HullWhiteCalibrationParameter>(
        request->paramId_, ObjectType::CALIBRATION_PARAMETER, lastMoment, true);
    return std::make_shared<HullWhiteCalibrationData>(calibDate, request->method_, quotes, weights, chosen,
                                                      discountCurve, swapCurves, parameter);
}

std::shared_ptr<CalibrationResult> HullWhiteCalibrator::calibrateImpl(
    std::shared_ptr<const BaseCalibrationData> data) const {
    const auto hw = std::dynamic_pointer_cast<const HullWhiteCalibrationData>(data);
    if (!hw) ZUR_THROW("Cannot cast calibration data to Hull-White calibration data.");
    if (!std::dynamic_pointer_cast<const HullWhiteCalibrationRequest>(hw->calibrationRequest))
        ZUR_THROW("Cannot cast calibration request to Hull-White calibration request.");
    return calibrateImpl(static_cast<Method>(hw->method_), hw->calDate, hw->swaptions_, hw->quotes_, hw->weights_,
                         hw->discountCurve_, hw->swapCurves_, hw->param_);
}

std::shared_ptr<HullWhiteCalibrationResult> HullWhiteCalibrator::calibrateImpl(
    Method method, const ptime& calibrationDate, const Swaptions& swaptions, const std::vector<double>& quotes,
    const std::vector<double>& weights, const std::shared_ptr<const DiscountCurve>& discountCurve,
    const SwapCurves& swapCurves, const std::shared_ptr<const HullWhiteCalibrationParameter>& param) const {
    if (quotes.size() != swaptions.size() || weights.size() != quotes.size())
        ZUR_THROW("Sizes of swaptions, quotes, weights do not match!");
    if (swaptions.empty()) ZUR_THROW("No swaptions!");
    ZUR_REQUIRE(discountCurve, "HullWhiteCalibrator: no discount curve given");
    ZUR_REQUIRE(param, "HullWhiteCalibrator: no HullWhiteCalibrationParameter given");
    ZUR_REQUIRE(param->lmParams_.maxIter >= 1, "HullWhiteCalibrator: the solver's iteration limit maxIter must be at "
                                               "least 1, but is "
                                                   << param->lmParams_.maxIter);
    Numerics::Optimization::LevenbergMarquardt::checkSettingsOfSolve(
        param->lmParams_, "HullWhiteCalibrator", Numerics::Optimization::LevenbergMarquardtParameter());
    for (std::size_t i = 0; i < swaptions.size(); ++i) {
        ZUR_REQUIRE(swaptions[i], "HullWhiteCalibrator: swaption " << i << " is empty");
        ZUR_REQUIRE(std::isfinite(weights[i]) && weights[i] >= 0.0,
                    "HullWhiteCalibrator: the weight " << weights[i] << " of swaption " << i
                                                       << " is not a non-negative number");
        // A volatility of 0 or below prices no option: the fit would chase
        // it to a negative mean reversion and call that convergence.
        ZUR_REQUIRE(std::isfinite(quotes[i]) && quotes[i] > 0.0,
                    "HullWhiteCalibrator: the volatility quote " << quotes[i] << " of swaption " << i << " ("
                                                                 << (swaptions[i]->payer_ ? "payer" : "receiver")
                                                                 << ", expiry " << swaptions[i]->expiry_ << ", "
                                                                 << CalibrationSwaption::tenorText(
                                                                        swaptions[i]->swapLength_)
                                                                 << " swap, strike " << swaptions[i]->swapRate_
                                                                 << ") is not a positive number");
        swapCurveOf(swapCurves, *swaptions[i], i);
    }
    if (method != ConstantParameters && method != PwConstantParameters) ZUR_THROW("Unimplemented method");

    const std::vector<double> marketPrices =
        calcMarketPrices(calibrationDate, swaptions, quotes, discountCurve, swapCurves);
    bool converged = false;
    ParameterFits fits;
    const std::shared_ptr<const HullWhiteParameters> fitted =
        method == ConstantParameters
            ? calibrateConstParams(calibrationDate, swaptions, marketPrices, weights, discountCurve, swapCurves, param,
                                   &converged, &fits)
            : calibratePwConstParams(calibrationDate, swaptions, marketPrices, weights, discountCurve, swapCurves,
                                     param, &converged, &fits);

    const HullWhiteModel model("", calibrationDate, std::const_pointer_cast<HullWhiteParameters>(fitted));
    std::vector<HullWhiteCalibrationResult::SwaptionData> report;
    double r2 = 0.0;
    for (std::size_t i = 0; i < swaptions.size(); ++i) {
        const CalibrationSwaption& s = *swaptions[i];
        std::shared_ptr<const SwapCurve> swapCurve = swapCurveOf(swapCurves, s, i);
        const double modelPrice = model.calcEuropeanSwaption(s.expiry_, s.payer_, s.fixedCashflows_, s.floatPeriods_,
                                                             swapCurve->getLiborCurve()->getDiscountCurve());
        HullWhiteCalibrationResult::SwaptionData row;
        row.marketPrice = marketPrices[i];
        row.calibratedPrice = modelPrice;
        row.marketVola = quotes[i];
        row.calibratedVola = s.calcImpliedVola(calibrationDate, s.payer_, modelPrice, discountCurve, swapCurve);
        report.push_back(row);
        r2 += (marketPrices[i] - modelPrice) * (marketPrices[i] - modelPrice);
    }
    auto result = std::make_shared<HullWhiteCalibrationResult>(fitted, r2, report);
    recordHullWhiteOutcome(*result, converged, fits, swaptions.size());
    result->requireFinite(getClassName());
    return result;
}

std::vector<double> HullWhiteCalibrator::calcMarketPrices(const ptime& calibrationDate, const Swaptions& swaptions,
                                                          const std::vector<double>& quotes,
                                                          const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                          const SwapCurves& swapCurves) const {
    ZUR_REQUIRE(quotes.size() == swaptions.size(), "Sizes of swaptions, quotes, weights do not match!");
    std::vector<double> prices(swaptions.size());
    for (std::size_t i = 0; i < swaptions.size(); ++i) {
        ZUR_REQUIRE(swaptions[i], "HullWhiteCalibrator: swaption " << i << " is empty");
        std::shared_ptr<const SwapCurve> swapCurve = swapCurveOf(swapCurves, *swaptions[i], i);
        prices[i] = swaptions[i]->calcPrice(calibrationDate, swaptions[i]->payer_, quotes[i], discountCurve, swapCurve);
    }
    return prices;
}

std::shared_ptr<const HullWhiteParameters> HullWhiteCalibrator::calibrateConstParams(
    const ptime& calibrationDate, const Swaptions& swaptions, const std::vector<double>& marketPrices,
    const std::vector<double>& weights, const std::shared_ptr<const DiscountCurve>& discountCurve,
    const SwapCurves& swapCurves, const std::shared_ptr<const HullWhiteCalibrationParameter>& param,
    bool* converged, ParameterFits* fits) const {
    const ProjectionCurves projection = projectionCurves(swapCurves);
    std::vector<double> x{0.01, 0.005};
    const auto objective = [swaptions, marketPrices, weights, calibrationDate, discountCurve, projection](
                               std::vector<double>& residuals, const std::vector<double>& p) {
        constantCostFunction(residuals, p, swaptions, marketPrices, weights, calibrationDate, discountCurve,
                             projection);
    };
    const bool ok = hullWhiteFitDetermined(x, objective, swaptions.size(), {"kappa", "sigma"}, {0.0, 0.0}, *param,
                                           fits);
    if (converged) *converged = ok;
    return hullWhiteConstParameters(x[0], std::fabs(x[1]), discountCurve);
}

namespace {

// The piecewise layout of a set of swaptions: the grid (every expiry and swap
// end but the last of each, and 0), the kappa and sigma value of each grid
// interval, and the time from which each value holds.
struct HullWhitePwLayout {
    std::vector<double> gridPoints;
    std::vector<std::size_t> kappaIndex, sigmaIndex;
    std::vector<double> kappaFrom, sigmaFrom;
};

HullWhitePwLayout hullWhitePwLayout(const ptime& calibrationDate, const HullWhiteCalibrator::Swaptions& swaptions,
                                    const DayCounter& dc) {
    std::set<double> expiryTimes{0.0}, endTimes{0.0};
    for (const auto& s : swaptions) {
        expiryTimes.insert(dc.yf(calibrationDate, s->expiry_));
        endTimes.insert(dc.yf(calibrationDate, s->getSwapEndDate()));
    }
    HullWhitePwLayout layout;
    // Kappa changes at every swap end but the last, sigma at every expiry but the last.
    std::set<double> nodes(expiryTimes.begin(), std::prev(expiryTimes.end()));
    nodes.insert(endTimes.begin(), std::prev(endTimes.end()));
    layout.gridPoints.assign(nodes.begin(), nodes.end());
    layout.kappaFrom.assign(endTimes.begin(), std::prev(endTimes.end()));
    layout.sigmaFrom.assign(expiryTimes.begin(), std::prev(expiryTimes.end()));
    const std::vector<double> ends(endTimes.begin(), endTimes.end());
    const std::vector<double> expiries(expiryTimes.begin(), expiryTimes.end());
    const std::size_t m = layout.gridPoints.size();
    layout.kappaIndex.assign(m, 0);
    layout.sigmaIndex.assign(m, 0);
    for (std::size_t i = 1; i < m; ++i) {
        const std::size_t k = layout.kappaIndex[i - 1], s = layout.sigmaIndex[i - 1];
        const double t = layout.gridPoints[i];
        layout.kappaIndex[i] = k + 1 < ends.size() - 1 && t >= ends[k + 1] ? k + 1 : k;
        layout.sigmaIndex[i] = s + 1 < expiries.size() - 1 && t >= expiries[s + 1] ? s + 1 : s;
    }
    return layout;
}

}  // namespace

std::shared_ptr<const HullWhiteParameters> HullWhiteCalibrator::calibratePwConstParams(
    const ptime& calibrationDate, const Swaptions& swaptions, const std::vector<double>& marketPrices,
    const std::vector<double>& weights, const std::shared_ptr<const DiscountCurve>& discountCurve,
    const SwapCurves& swapCurves, const std::shared_ptr<const HullWhiteCalibrationParameter>& param,
    bool* converged, ParameterFits* fits) const {
    const ProjectionCurves projection = projectionCurves(swapCurves);
    const auto& dc = discountCurve->getDayCounter();
    ZUR_REQUIRE(dc, "HullWhiteCalibrator: the discount curve has no day counter");
    const HullWhitePwLayout layout = hullWhitePwLayout(calibrationDate, swaptions, *dc);
    const Numerics::Grid::Grid1D grid(layout.gridPoints);
    const std::size_t m = layout.gridPoints.size();

    // The solver sees only the values the index vectors reach, starting from
    // the constant fit: a point inside the piecewise family from which
    // exact quotes of a constant model are already met.
    const auto constant = std::dynamic_pointer_cast<const HullWhiteParametersConstCoeff>(
        calibrateConstParams(calibrationDate, swaptions, marketPrices, weights, discountCurve, swapCurves, param));
    ZUR_REQUIRE(constant, "HullWhiteCalibrator: the constant fit gave no constant parameters");
    const std::size_t nKappa = layout.kappaFrom.size(), nSigma = layout.sigmaFrom.size();
    std::vector<double> x(nKappa, constant->getKappa());
    x.insert(x.end(), nSigma, constant->getSigma());
    std::vector<std::string> names(nKappa, "kappa");
    names.insert(names.end(), nSigma, "sigma");
    std::vector<double> from = layout.kappaFrom;
    from.insert(from.end(), layout.sigmaFrom.begin(), layout.sigmaFrom.end());
    const auto objective = [&](std::vector<double>& residuals, const std::vector<double>& p) {
        pwConstantCostFunction(residuals, hullWhiteFullVector(p, m, nKappa), layout.kappaIndex, layout.sigmaIndex,
                               swaptions, marketPrices, weights, calibrationDate, grid, discountCurve, projection);
    };
    const bool ok = hullWhiteFitDetermined(x, objective, swaptions.size(), names, from, *param, fits);
    if (converged) *converged = ok;
    std::vector<double> kappa, sigma;
    fillKappaSigma(kappa, sigma, layout.kappaIndex, layout.sigmaIndex, hullWhiteFullVector(x, m, nKappa));
    return std::make_shared<const HullWhiteParametersPwConstCoeff>(discountCurve, grid, kappa, sigma);
}

void constantCostFunction(std::vector<double>& residuals, const std::vector<double>& x,
                          const HullWhiteCalibrator::Swaptions& swaptions, const std::vector<double>& marketPrices,
                          const std::vector<double>& weights, const ptime& calibrationDate,
                          const std::shared_ptr<const DiscountCurve>& discountCurve,
                          const HullWhiteCalibrator::ProjectionCurves& projectionCurves) {
    const HullWhiteModel model("hw", calibrationDate, hullWhiteConstParameters(x[0], x[1], discountCurve));
    hullWhiteResiduals(residuals, model, swaptions, marketPrices, weights, projectionCurves);
}

void pwConstantCostFunction(std::vector<double>& residuals, const std::vector<double>& x,
                            const std::vector<std::size_t>& kappaIndex, const std::vector<std::size_t>& sigmaIndex,
                            const HullWhiteCalibrator::Swaptions& swaptions, const std::vector<double>& marketPrices,
                            const std::vector<double>& weights, const ptime& calibrationDate,
                            const Numerics::Grid::Grid1D& grid,
                            const std::shared_ptr<const DiscountCurve>& discountCurve,
                            const HullWhiteCalibrator::ProjectionCurves& projectionCurves) {
    std::vector<double> kappa, sigma;
    fillKappaSigma(kappa, sigma, kappaIndex, sigmaIndex, x);
    const HullWhiteModel model("hw", calibrationDate,
                               std::make_shared<HullWhiteParametersPwConstCoeff>(discountCurve, grid, kappa, sigma));
    hullWhiteResiduals(residuals, model, swaptions, marketPrices, weights, projectionCurves);
}

void fillKappaSigma(std::vector<double>& kappa, std::vector<double>& sigma, const std::vector<std::size_t>& kappaIndex,
                    const std::vector<std::size_t>& sigmaIndex, const std::vector<double>& x) {
    const std::size_t n = kappaIndex.size();
    ZUR_REQUIRE(sigmaIndex.size() == n, "fillKappaSigma(): the index vectors differ in length");
    kappa.resize(n);
    sigma.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(kappaIndex[i] < x.size() && n + sigmaIndex[i] < x.size(),
                    "fillKappaSigma(): index out of the parameter vector");
        kappa[i] = x[kappaIndex[i]];
        sigma[i] = std::fabs(x[n + sigmaIndex[i]]);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
