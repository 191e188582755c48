#include "Finance/Pricing/LocalVolMonteCarloPricer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <utility>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The underlying ids of a specification, ascending. The empty id names no
// underlying: a basket certificate keeps it beside its members' ids.
std::vector<std::string> lvmcUnderlyingIds(const BaseSpecification& spec) {
    std::vector<std::string> ids;
    ids.reserve(spec.getUdlIds().size());
    for (const auto& udl : spec.getUdlIds())
        if (!udl.first.empty()) ids.push_back(udl.first);
    return ids;
}

// The quanto inputs of underlying i as the scenario builder makes them: the
// quanto correlation and the at-the-money FX volatility to the expiry, both 0
// without an FX surface.
std::pair<double, double> lvmcQuantoInputs(std::size_t i, const ptime& valDate, const ptime& expiry,
                                           const std::vector<double>& qtoCorrs,
                                           const LocalVolMonteCarloPricer::Surfaces& fxVols) {
    if (i < qtoCorrs.size() && i < fxVols.size() && fxVols[i])
        return std::make_pair(qtoCorrs[i], fxVols[i]->calcImpliedVol(valDate, expiry, 1.0));
    return std::make_pair(0.0, 0.0);
}

std::shared_ptr<PathGeneration::DiscretizedProcess> lvmcProcess(const ptime& refDate,
                                                                const std::shared_ptr<const VolatilitySurface>& surface,
                                                                const std::pair<double, double>& quanto,
                                                                std::size_t rank, const std::string& id,
                                                                bool simulateDividends, double timeShift,
                                                                double catchUpTime) {
    const auto params = std::make_shared<const BuehlerLocalVolParameters>(refDate, surface, quanto.first, quanto.second);
    return std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(params, rank, id, 1, simulateDividends,
                                                                               timeShift, catchUpTime);
}

// The rho and theta scenarios, appended after the equity bumps and run on
// the same paths: one scenario per curve id (the funding or borrow curve of
// any underlying, the discount curve), with that curve raised by the rate
// shift wherever the pricing reads it, and one scenario valued
// numDaysTimeShift days later with the forwards held.
struct LvmcRateAndTimeScenarios {
    // Per scenario: the discount curve of its pricing function.
    std::vector<std::shared_ptr<const DiscountCurve> > discountCurves;
    std::vector<std::pair<std::string, std::size_t> > rhos;
    std::size_t theta = 0;
    // The factor that turns a value discounted to the valuation date into
    // one discounted to the shifted date.
    double thetaDiscount = 1.0;
};

}  // namespace

std::unique_ptr<BasePricer> LocalVolMonteCarloPricer::create() const {
    return std::make_unique<LocalVolMonteCarloPricer>();
}

std::shared_ptr<BasePricingData> LocalVolMonteCarloPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& parameters,
    const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<LocalVolMonteCarloPricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;

    data->spec = std::dynamic_pointer_cast<const LocalVolMonteCarloSpecification>(spec);
    if (!data->spec) ZUR_THROW("LocalVolMonteCarloPricer::price(): Unable to cast specification into rainbow specification!");
    data->corr = std::make_shared<const Numerics::LinearAlgebra::Matrix>();

    data->param = std::dynamic_pointer_cast<const MonteCarloPricingParameter>(
        parameters.getPricingParameter(getClassName(), spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to MonteCarloPricingParameter.");

    const std::vector<std::string> ids = lvmcUnderlyingIds(*spec);
    const std::size_t n = ids.size();
    data->underlyings = ids;
    data->vols.assign(n, nullptr);
    data->qtoCorrs.assign(n, 0.0);
    data->fxVols.assign(n, nullptr);
    const Currency productCurrency(spec->getCurrencyText());
    for (std::size_t i = 0; i < n; ++i) {
        data->vols[i] = marketData.getVolatilitySurface(ids[i]);
        const Currency udlCurrency = marketData.getCurrency(ids[i]);
        if (udlCurrency.getCode() != productCurrency.getCode()) {
            ZUR_LOG(DEBUG) << "LocalVolMonteCarloPricer::getPricingData(): " << spec->getObjectId() << " underlying "
                           << ids[i] << " in " << udlCurrency.toString() << ", product in "
                           << productCurrency.toString() << ": quanto";
            data->qtoCorrs[i] = marketData.getQuantoCorrelation(ids[i], productCurrency.toString());
            data->fxVols[i] = marketData.getVolatilityTermStructure(udlCurrency, productCurrency);
        }
    }

    data->dsc = marketData.getDiscountCurve(spec->getIssuer(), productCurrency,
                                            SecuritizationLevel(SecuritizationLevel::fromString(spec->getSecuritizationLevel())));

    auto corr = std::make_shared<Numerics::LinearAlgebra::Matrix>();
    if (n < 2) {
        corr->resize(1, 1, false);
        (*corr)(0, 0) = 1.0;
    } else {
        marketData.getCorrelationMatrix(*corr, ids, productCurrency.toString());
    }
    data->corr = corr;
    return data;
}

std::shared_ptr<const FixingTable> LocalVolMonteCarloPricer::fixingTableOf(const std::shared_ptr<const FixingMap>& fixings) {
    if (!fixings || fixings->getTable().empty()) return nullptr;
    auto table = std::make_shared<FixingTable>();
    for (const auto& entry : fixings->getTable()) {
        const auto& dates = entry.second.first;
        const auto& values = entry.second.second;
        ZUR_REQUIRE(dates.size() == values.size(), "LocalVolMonteCarloPricer: the fixings of "
                                                       << entry.first << " hold " << dates.size() << " dates and "
                                                       << values.size() << " values");
        for (std::size_t k = 0; k < dates.size(); ++k) table->add(entry.first, dates[k], values[k]);
    }
    if (table->size() == 0) return nullptr;
    return table;
}

std::shared_ptr<const RainbowSpecification> LocalVolMonteCarloPricer::rainbowSpecificationOf(
    const LocalVolMonteCarloPricingData& data) {
    ZUR_REQUIRE(data.spec, "spec must not be null!");
    if (auto rainbow = std::dynamic_pointer_cast<const RainbowSpecification>(data.spec)) return rainbow;
    const auto converted = data.spec->convertIntoRainbowSpecification(fixingTableOf(data.fixingMap_));
    const auto base = std::dynamic_pointer_cast<const BaseSpecification>(data.spec);
    const std::string id = base ? base->getObjectId() : std::string();
    if (!converted)
        ZUR_THROW("LocalVolMonteCarloPricer::priceImpl(): the conversion of " << id
                                                                             << " into a rainbow specification gave none");
    if (base && lvmcUnderlyingIds(*converted) != lvmcUnderlyingIds(*base))
        ZUR_THROW("LocalVolMonteCarloPricer::priceImpl(): the rainbow specification of "
                  << id << " is on other underlyings than the product");
    return converted;
}

void LocalVolMonteCarloPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto lv = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(data);
    if (!lv) ZUR_THROW("Cannot cast pricing data to LocalVolMonteCarloPricingData.");
    requireDataClass(*lv, typeid(LocalVolMonteCarloPricingData), "LocalVolMonteCarloPricingData", getClassName());
    ZUR_REQUIRE(lv->pricingRequest, "PricingRequest must not be null!");
    ZUR_REQUIRE(lv->param, "param must not be null!");
    ZUR_REQUIRE(lv->corr, "correlations must not be null!");
    LocalVolMonteCarloPricingData::checkCorrelations(*lv->corr);
    const auto rainbow = rainbowSpecificationOf(*lv);
    // Surfaces, quanto inputs and correlations in the order of the ids simulated.
    const std::vector<std::string> ids = lvmcUnderlyingIds(*rainbow);
    const auto ordered = lv->orderedBy(ids);
    std::shared_ptr<const CorrelationModel> model = lv->correlationModel;
    if (!model) {
        const Numerics::LinearAlgebra::Matrix& c = *ordered.corr;
        ZUR_REQUIRE(c.size1() == ids.size() && c.size2() == ids.size(),
                    getClassName() << ": the correlation matrix corr is " << c.size1() << " x " << c.size2() << " for "
                                   << ids.size()
                                   << " underlyings; it needs one row and column per underlying, in the order of the "
                                      "volatility surfaces");
        model = std::make_shared<CorrelationModelConstant>(c);
    }
    price(results, lv->valDate, rainbow, ordered.vols, ordered.qtoCorrs, ordered.fxVols, lv->dsc, model,
          *lv->pricingRequest, *lv->param);
}

// Why the total variance decides whether a Monte Carlo estimate can be
// trusted. Let S_T = F exp(s Z - s^2 / 2) with Z standard normal and s^2 =
// sigma^2 T the total variance. The mean E[S_T] = F is carried by the paths
// near Z = s (weighting the normal density by exp(s Z) shifts it by s), and
// the second moment E[S_T^2] = F^2 exp(s^2), which the standard error
// estimates, by the paths near Z = 2 s. The largest of N standard normal
// draws lies near sqrt(2 ln N). Once 2 s passes it, the draws no longer reach
// the region that makes up the variance: the sample variance and with it the
// reported standard error come out far too small, while the estimate itself
// falls ever further short of F as s approaches sqrt(2 ln N) (a one-year
// call at 500 %, s^2 = 25, over 100,000 paths comes out at a third of its
// value or less, and at 900 % at 0 +- 0). Hence the estimate with its error is
// trusted while 2 s <= sqrt(2 ln N), that is s^2 <= ln(N) / 2; there the true
// relative error of the mean, sqrt((exp(s^2) - 1) / N), is at most about
// N^(-1/4). Options pay a part of S_T and share the bound; the local
// volatility's smile moves it a little either way, which the at-the-money
// volatility to the expiry measures well enough for a warning.
bool LocalVolMonteCarloPricer::warnOfUnreliableVariance(const ptime& valDate, const ptime& expiry,
                                                        const std::vector<std::string>& ids, const Surfaces& vols,
                                                        std::uint64_t numberOfPaths) {
    if (numberOfPaths < 2 || valDate.is_special() || expiry.is_special() || !(expiry > valDate)) return false;
    const double T = DayCounter(DayCounter::Act365Fixed).yf(valDate, expiry);
    const double bound = 0.5 * std::log(static_cast<double>(numberOfPaths));
    bool warned = false;
    for (std::size_t i = 0; i < vols.size() && i < ids.size(); ++i) {
        if (!vols[i]) continue;
        const double sigma = vols[i]->calcImpliedVol(valDate, expiry, 1.0);
        const double variance = sigma * sigma * T;
        if (!(variance > bound)) continue;
        ZUR_LOG(WARNING) << "LocalVolMonteCarloPricer::price(): the volatility " << 100.0 * sigma << " % of " << ids[i]
                         << " over the " << T << " years to the expiry gives a total variance of " << variance
                         << ", above ln(N) / 2 = " << bound << " for N = " << numberOfPaths
                         << " paths: the paths that carry the value are rarely drawn, so the price and its standard "
                            "error are unreliable (mostly too low); use more paths or the PDE";
        warned = true;
    }
    return warned;
}

void LocalVolMonteCarloPricer::price(PricingResults& results, const ptime& valDate,
                                     const std::shared_ptr<const RainbowSpecification>& spec, const Surfaces& vols,
                                     const std::vector<double>& qtoCorrs, const Surfaces& fxVols,
                                     const std::shared_ptr<const DiscountCurve>& dsc,
                                     const std::shared_ptr<const CorrelationModel>& correlationModel,
                                     const PricingRequest& request, const MonteCarloPricingParameter& param) {
    ZUR_REQUIRE(spec, "LocalVolMonteCarloPricer::price(): spec must not be null!");
    ZUR_REQUIRE(dsc, "LocalVolMonteCarloPricer::price(): dsc must not be null!");
    ZUR_REQUIRE(correlationModel, "LocalVolMonteCarloPricer::price(): the correlation model must not be null!");
    LocalVolMonteCarloPricingData::checkPaths(param.mcParam.numberOfSimulations);
    LocalVolMonteCarloPricingData::checkQuantoInputs(qtoCorrs, fxVols, vols.size());
    ZUR_LOG(DEBUG) << "Start pricing Rainbow with local vol" << spec->getObjectId()
                   << ", basket dimension: " << vols.size();

    const std::vector<std::string> ids = lvmcUnderlyingIds(*spec);
    if (ids.size() != vols.size())
        ZUR_THROW("LocalVolMonteCarloPricer::price(): " << spec->getObjectId() << " has " << ids.size()
                                                        << " underlyings but " << vols.size()
                                                        << " volatility surfaces are given");
    for (std::size_t i = 0; i < vols.size(); ++i)
        if (!vols[i] || !vols[i]->getForwardCurve())
            ZUR_THROW("LocalVolMonteCarloPricer::price(): no volatility surface with a forward curve for " << ids[i]);

    // The expiry, or for a product valued after it that still owes payments
    // its last payment date: the forwards and the quanto volatilities look
    // no further than that.
    const ptime horizon = spec->getExpiry() < valDate ? spec->getLastPaymentDate() : spec->getExpiry();

    ZUR_LOG(DEBUG) << "Get underlying spot and forward data.";
    std::vector<double> spots(vols.size());
    for (std::size_t i = 0; i < vols.size(); ++i) {
        const auto& fwd = vols[i]->getForwardCurve();
        spots[i] = fwd->value(valDate, valDate);
        results.set(PricingResults::SPOT, ids[i], "", spots[i]);
        results.set(PricingResults::FORWARD, ids[i], "", fwd->value(valDate, horizon));
    }

    warnOfUnreliableVariance(valDate, spec->getExpiry(), ids, vols, param.mcParam.numberOfSimulations);

    ZUR_LOG(DEBUG) << "Create Buehler local vol scenarios";
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable deltaGammaIndex, vegaVolgaIndex;
    std::vector<double> spotShifts;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(scenarios, deltaGammaIndex, spotShifts, vegaVolgaIndex,
                                                          request, param, valDate, ids, vols, qtoCorrs, fxVols,
                                                          horizon, correlationModel);
    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto base = std::make_shared<MonteCarlo::RainbowPricingFunction>(valDate, dayCounter, spec, dsc, nullptr, 0.0,
                                                                          request.cashflowTimes_);
    LvmcRateAndTimeScenarios rateAndTime;
    rateAndTime.discountCurves.assign(scenarios.size(), dsc);
    const bool simulateDividends = correlationModel->simulateDividends();
    if (request.rho_) {
        const double m = param.rateShift;
        ZUR_REQUIRE(std::isfinite(m) && m > 0.0,
                    "LocalVolMonteCarloPricer::price(): " << spec->getObjectId()
                                                          << ": rateShift must be positive and finite, got " << m);
        // The curve ids in the order met: each underlying's funding and
        // borrow curves, then the discount curve.
        std::vector<std::string> curveIds;
        const auto addCurve = [&curveIds](const std::shared_ptr<const DiscountCurve>& curve) {
            if (curve && std::find(curveIds.begin(), curveIds.end(), curve->getObjectId()) == curveIds.end())
                curveIds.push_back(curve->getObjectId());
        };
        for (const auto& vol : vols) {
            addCurve(vol->getForwardCurve()->getIR());
            addCurve(vol->getForwardCurve()->getBC());
        }
        addCurve(dsc);
        for (const std::string& curveId : curveIds) {
            const auto raised = [&](const std::shared_ptr<const DiscountCurve>& curve) {
                return curve && curve->getObjectId() == curveId
                           ? std::make_shared<const DiscountCurveShifted>("", curve, m)
                           : std::shared_ptr<const DiscountCurveShifted>();
            };
            PathGeneration::Scenario scenario;
            scenario.name = "rateUp " + curveId;
            scenario.processes.resize(vols.size());
            for (std::size_t i = 0; i < vols.size(); ++i) {
                const auto& fwd = vols[i]->getForwardCurve();
                const auto ir = raised(fwd->getIR()), bc = raised(fwd->getBC());
                if (!ir && !bc) continue;
                const auto moved = SpotBumpedMarket::movedForwardCurve(*vols[i], valDate, spots[i], ir, bc);
                scenario.processes[i] = lvmcProcess(
                    valDate, VolatilitySurface::createVolatilitySurfaceShiftedFwd(vols[i], moved),
                    lvmcQuantoInputs(i, valDate, horizon, qtoCorrs, fxVols), i, ids[i], simulateDividends,
                    0.0, 0.0);
            }
            const auto raisedDsc = raised(dsc);
            rateAndTime.rhos.emplace_back(curveId, scenarios.size());
            rateAndTime.discountCurves.push_back(raisedDsc ? raisedDsc : dsc);
            scenarios.push_back(scenario);
        }
    }
    const ptime thetaDate = valDate + boost::gregorian::days(static_cast<long>(param.numDaysTimeShift));
    if (request.theta_) {
        ZUR_REQUIRE(param.numDaysTimeShift > 0,
                    "LocalVolMonteCarloPricer::price(): " << spec->getObjectId() << ": numDaysTimeShift must be positive");
        // Valued numDaysTimeShift days later with the forwards held: each
        // underlying starts from its spot rolled to that date along its
        // forward, under the surface seen from there, and runs on its own
        // time (the grid's less the shift) from the first date the product
        // reads on; up to that date its time runs slower on the base paths'
        // draws, so that the two values differ by a difference of order
        // the shift on common paths. Discounted to the later date.
        const double shift = dayCounter->yf(valDate, thetaDate);
        const std::vector<double>& simTimes = base->simTimes();
        const auto firstRead = std::upper_bound(simTimes.begin(), simTimes.end(), shift + 1e-10);
        const double catchUp = firstRead == simTimes.end() ? shift : *firstRead;
        PathGeneration::Scenario scenario;
        scenario.name = "timeShift " + std::to_string(param.numDaysTimeShift) + " days";
        for (std::size_t i = 0; i < vols.size(); ++i)
            scenario.processes.push_back(lvmcProcess(thetaDate, vols[i],
                                                     lvmcQuantoInputs(i, valDate, horizon, qtoCorrs, fxVols),
                                                     i, ids[i], simulateDividends, shift, catchUp));
        rateAndTime.theta = scenarios.size();
        // The paths are discounted to the valuation date; seen from the later
        // date the curve discounts the expiry by dsc(thetaDate, expiry), as the
        // closed-form pricer's theta does under either of the curve's time
        // shift rules. Payments before the expiry take the same factor.
        rateAndTime.thetaDiscount =
            thetaDate < spec->getExpiry()
                ? dsc->value(valDate, spec->getExpiry()) / dsc->value(thetaDate, spec->getExpiry())
                : dsc->value(valDate, thetaDate);
        ZUR_REQUIRE(std::isfinite(rateAndTime.thetaDiscount) && rateAndTime.thetaDiscount > 0.0,
                    "LocalVolMonteCarloPricer::price(): " << spec->getObjectId() << ": the discount factor to "
                                                          << boost::posix_time::to_simple_string(thetaDate) << " is "
                                                          << rateAndTime.thetaDiscount);
        rateAndTime.discountCurves.push_back(dsc);
        scenarios.push_back(scenario);
    }

    ZUR_LOG(DEBUG) << "Setup pricing functions.";
    std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
    functions.reserve(scenarios.size());
    functions.push_back(base);
    for (std::size_t j = 1; j < scenarios.size(); ++j)
        functions.push_back(std::make_shared<MonteCarlo::RainbowPricingFunction>(
            valDate, dayCounter, spec, rateAndTime.discountCurves[j], base, 0.0, std::vector<ptime>()));

    std::vector<double> means;
    Numerics::LinearAlgebra::Matrix moments;
    {
        PathGeneration::PathGenerator generator(scenarios, base->simTimes(), param.mcParam);
        generator.evaluate(means, moments, functions);
    }

    EquityGreeksScenarios::computeGreeks(results, means, moments, param.mcParam.numberOfSimulations, deltaGammaIndex,
                                         spotShifts, spots, vegaVolgaIndex, param.volShift, ids, request);
    const double paths = static_cast<double>(param.mcParam.numberOfSimulations);
    for (const auto& rho : rateAndTime.rhos) {
        // One-sided, as the closed-form and PDE pricers bump their curves.
        const auto value = EquityGreeksScenarios::differenceQuotient({{rho.second, 1.0}, {0, -1.0}},
                                                                     param.rateShift / request.rhoScale_, means,
                                                                     moments, paths);
        results.set(PricingResults::RHO, rho.first, "", value);
        ZUR_LOG(INFO) << "LocalVolMonteCarloPricer::price: " << spec->getObjectId() << " rho " << rho.first << ": "
                      << value.first << " stdErr = " << value.second;
    }
    if (request.theta_) {
        const auto value = EquityGreeksScenarios::differenceQuotient(
            {{rateAndTime.theta, 1.0 / rateAndTime.thetaDiscount}, {0, -1.0}},
            static_cast<double>(param.numDaysTimeShift) / request.thetaScale_, means, moments, paths);
        results.set(PricingResults::THETA, "", "", value);
        ZUR_LOG(INFO) << "LocalVolMonteCarloPricer::price: " << spec->getObjectId() << " theta: " << value.first
                      << " stdErr = " << value.second;
    }

    ZUR_LOG(INFO) << "Rainbow price, price = " << means.front() << "  stdErr = " << results.getPriceStdError();
    ZUR_LOG(DEBUG) << "RainbowInstrument::price: " << spec->getObjectId() << " Apply share ratio "
                   << spec->getShareRatio();
    results.applyShareRatio(spec->getShareRatio());

    if (!request.cashflowTimes_.empty()) results.cashflowSlices_ = base->getCashflowSlices();
}

}  // namespace Finance
}  // namespace Zureduzad
