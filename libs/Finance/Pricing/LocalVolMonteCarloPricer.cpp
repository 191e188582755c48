#include "Finance/Pricing/LocalVolMonteCarloPricer.h"

#include <cmath>
#include <cstddef>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/ScenarioEvaluation.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/LocalVolRateAndTimeScenarios.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/FixingView.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The data read: the market the simulation starts from, in the order of the
// product's ids, each surface with its forward curve. Writes the spot and
// the forward to the horizon of each underlying and warns of a total
// variance the paths cannot carry.
LocalVolScenarioMarket lvmcMarketRead(PricingResults& results, const ptime& valDate, const RainbowSpecification& spec,
                                      const LocalVolMonteCarloPricer::Surfaces& vols,
                                      const std::vector<double>& qtoCorrs,
                                      const LocalVolMonteCarloPricer::Surfaces& fxVols,
                                      const std::shared_ptr<const DiscountCurve>& dsc, bool simulateDividends,
                                      std::uint64_t numberOfPaths) {
    LocalVolScenarioMarket market;
    market.ids = LocalVolMonteCarloPricer::underlyingIdsOf(spec);
    const std::vector<std::string>& ids = market.ids;
    if (ids.size() != vols.size())
        ZUR_THROW("LocalVolMonteCarloPricer::price(): " << spec.getObjectId() << " has " << ids.size()
                                                        << " underlyings but " << vols.size()
                                                        << " volatility surfaces are given");
    for (std::size_t i = 0; i < vols.size(); ++i)
        if (!vols[i] || !vols[i]->getForwardCurve())
            ZUR_THROW("LocalVolMonteCarloPricer::price(): no volatility surface with a forward curve for " << ids[i]);
    market.valDate = valDate;
    market.vols = vols;
    market.qtoCorrs = qtoCorrs;
    market.fxVols = fxVols;
    market.dsc = dsc;
    market.simulateDividends = simulateDividends;

    // The expiry, or for a product valued after it that still owes payments
    // its last payment date: the forwards and the quanto volatilities look
    // no further than that.
    market.horizon = spec.getExpiry() < valDate ? spec.getLastPaymentDate() : spec.getExpiry();

    ZUR_LOG(DEBUG) << "Get underlying spot and forward data.";
    market.spots.resize(vols.size());
    for (std::size_t i = 0; i < vols.size(); ++i) {
        const auto& fwd = vols[i]->getForwardCurve();
        market.spots[i] = fwd->value(valDate, valDate);
        results.set(PricingResults::SPOT, ids[i], "", market.spots[i]);
        results.set(PricingResults::FORWARD, ids[i], "", fwd->value(valDate, market.horizon));
    }

    LocalVolMonteCarloPricer::warnOfUnreliableVariance(valDate, spec.getExpiry(), ids, vols, numberOfPaths);
    return market;
}

// The scenarios simulated on common paths: the base, the equity bumps the
// request asks for, then the rho and theta scenarios, with what it takes to
// read the greeks off their means.
struct LvmcScenarioSet {
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable deltaGammaIndex, vegaVolgaIndex;
    std::vector<double> spotShifts;
    LocalVolRateAndTimeScenarios rateAndTime{0, nullptr};
};

// The paths: the base and the equity bumps the request asks for, then its
// rho and theta scenarios, the theta one caught up on the simulation times
// of the base payoff.
void lvmcScenarios(LvmcScenarioSet& set, const LocalVolScenarioMarket& market, const RainbowSpecification& spec,
                   const std::vector<double>& simTimes, const DayCounter& dayCounter,
                   const std::shared_ptr<const CorrelationModel>& correlationModel, const PricingRequest& request,
                   const MonteCarloPricingParameter& param) {
    ZUR_LOG(DEBUG) << "Create Buehler local vol scenarios";
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(set.scenarios, set.deltaGammaIndex, set.spotShifts,
                                                          set.vegaVolgaIndex, request, param, market.valDate,
                                                          market.ids, market.vols, market.qtoCorrs, market.fxVols,
                                                          market.horizon, correlationModel);
    set.rateAndTime = LocalVolRateAndTimeScenarios(set.scenarios.size(), market.dsc);
    if (request.rho_) set.rateAndTime.addRhos(set.scenarios, market, param.rateShift, spec.getObjectId());
    if (request.theta_)
        set.rateAndTime.addTheta(set.scenarios, market, param.numDaysTimeShift, dayCounter, simTimes,
                                 spec.getExpiry(), spec.getObjectId());
}

// The payoff of each scenario: the base one, which fixes the simulation
// times and collects the cash flows, first; every other scenario's reads the
// base's set-up and discounts with the scenario's curve.
std::vector<std::shared_ptr<PathGeneration::PricingFunction> > lvmcPayoffs(
    const std::shared_ptr<MonteCarlo::RainbowPricingFunction>& base, const ptime& valDate,
    const std::shared_ptr<const DayCounter>& dayCounter, const std::shared_ptr<const RainbowSpecification>& spec,
    const std::vector<std::shared_ptr<const DiscountCurve> >& discountCurves) {
    ZUR_LOG(DEBUG) << "Setup pricing functions.";
    std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
    functions.reserve(discountCurves.size());
    functions.push_back(base);
    for (std::size_t j = 1; j < discountCurves.size(); ++j)
        functions.push_back(std::make_shared<MonteCarlo::RainbowPricingFunction>(valDate, dayCounter, spec,
                                                                                discountCurves[j], base, 0.0,
                                                                                std::vector<ptime>()));
    return functions;
}

}  // namespace

std::vector<std::string> LocalVolMonteCarloPricer::underlyingIdsOf(const BaseSpecification& spec) {
    std::vector<std::string> ids;
    ids.reserve(spec.getUdlIds().size());
    for (const auto& udl : spec.getUdlIds())
        if (!udl.first.empty()) ids.push_back(udl.first);
    return ids;
}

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

    const std::vector<std::string> ids = underlyingIdsOf(*spec);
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
    if (auto rainbow = std::dynamic_pointer_cast<const RainbowSpecification>(data.spec)) {
        // A rainbow description holds the past its conversion read: fixings
        // given beside it would not be read.
        ZUR_REQUIRE(!fixingTableOf(data.fixingMap_),
                    "LocalVolMonteCarloPricer: " << rainbow->getObjectId()
                                                 << " is given as a rainbow description, which holds the fixings its "
                                                    "conversion read; fixings set on the pricing data (setFixings) "
                                                    "are read when spec is the product itself: set spec to the "
                                                    "product, or convert it with "
                                                    "convertIntoRainbowSpecification(fixingTable, valuationDate)");
        return rainbow;
    }
    // The conversion reads the rows that the valuation date sees.
    const auto converted = data.spec->convertIntoRainbowSpecificationOn(
        FixingView(fixingTableOf(data.fixingMap_), data.valDate).table(), data.valDate);
    const auto base = std::dynamic_pointer_cast<const BaseSpecification>(data.spec);
    const std::string id = base ? base->getObjectId() : std::string();
    if (!converted)
        ZUR_THROW("LocalVolMonteCarloPricer::priceImpl(): the conversion of " << id
                                                                             << " into a rainbow specification gave none");
    if (base && underlyingIdsOf(*converted) != underlyingIdsOf(*base))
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
    const std::vector<std::string> ids = underlyingIdsOf(*rainbow);
    const auto ordered = lv->orderedBy(ids);
    std::shared_ptr<const CorrelationModel> model = ordered.correlationModel;
    if (!model) {
        const Numerics::LinearAlgebra::Matrix& c = *ordered.corr;
        ZUR_REQUIRE(c.size1() == ids.size() && c.size2() == ids.size(),
                    getClassName() << ": the correlation matrix corr is " << c.size1() << " x " << c.size2() << " for "
                                   << ids.size()
                                   << " underlyings; it needs one row and column per underlying, in the order of the "
                                      "volatility surfaces");
        // Refused here, where the names of the rows are known.
        Numerics::LinearAlgebra::Matrix factor(c.size1(), c.size2(), 0.0);
        if (c.size1() > 1 && !Numerics::LinearAlgebra::CholeskyDecomposition::compute(factor, c))
            ZUR_THROW("Cholesky decomposition failed"
                      << PathGeneration::ConstantCorrelationGaussianGenerator::whyNotFactored(c, ids));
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

PathGeneration::PathGeneratorParameter LocalVolMonteCarloPricer::gridParameter(
    const PathGeneration::PathGeneratorParameter& asked, const std::vector<double>& simTimes) {
    PathGeneration::PathGeneratorParameter p(asked);
    const double span = simTimes.empty() ? 0.0 : simTimes.back() - simTimes.front();
    if (span > 0.0 && span < 1.0) {
        const double perYear = std::ceil(static_cast<double>(asked.numberOfTimeStepsPerYear) / span);
        const double most = static_cast<double>(PathGeneration::PathGeneratorParameter::kMaxTimeStepsPerYear);
        p.numberOfTimeStepsPerYear = static_cast<std::uint64_t>(std::min(perYear, most));
    }
    return p;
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
    // A model that names its constituents meets the processes, numbered as
    // the product's ids, by those names.
    const auto model = CorrelationModel::inOrderOf(correlationModel, underlyingIdsOf(*spec), spec->getObjectId());
    LocalVolMonteCarloPricingData::checkPaths(param.mcParam.numberOfSimulations);
    LocalVolMonteCarloPricingData::checkQuantoInputs(qtoCorrs, fxVols, vols.size());
    // The path generator, the payoffs and their scenarios hold their memory
    // at once: every need is checked with the others.
    const Utilities::MemoryLimit::Scope needs;
    ZUR_LOG(DEBUG) << "Start pricing Rainbow with local vol" << spec->getObjectId()
                   << ", basket dimension: " << vols.size();
    const LocalVolScenarioMarket market =
        lvmcMarketRead(results, valDate, *spec, vols, qtoCorrs, fxVols, dsc, model->simulateDividends(),
                       param.mcParam.numberOfSimulations);

    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto base = std::make_shared<MonteCarlo::RainbowPricingFunction>(valDate, dayCounter, spec, dsc, nullptr, 0.0,
                                                                          request.cashflowTimes_);
    LvmcScenarioSet set;
    lvmcScenarios(set, market, *spec, base->simTimes(), *dayCounter, model, request, param);

    std::vector<double> means;
    Numerics::LinearAlgebra::Matrix moments;
    PathGeneration::evaluateScenarios(means, moments, set.scenarios, base->simTimes(),
                                      gridParameter(param.mcParam, base->simTimes()),
                                      lvmcPayoffs(base, valDate, dayCounter, spec, set.rateAndTime.discountCurves));

    EquityGreeksScenarios::computeGreeks(results, means, moments, param.mcParam.numberOfSimulations,
                                         set.deltaGammaIndex, set.spotShifts, market.spots, set.vegaVolgaIndex,
                                         param.volShift, market.ids, request);
    set.rateAndTime.writeGreeks(results, means, moments, static_cast<double>(param.mcParam.numberOfSimulations),
                                request, param, spec->getObjectId());

    ZUR_LOG(INFO) << "Rainbow price, price = " << means.front() << "  stdErr = " << results.getPriceStdError();
    ZUR_LOG(DEBUG) << "RainbowInstrument::price: " << spec->getObjectId() << " Apply share ratio "
                   << spec->getShareRatio();
    results.applyShareRatio(spec->getShareRatio());

    if (!request.cashflowTimes_.empty()) results.cashflowSlices_ = base->getCashflowSlices();
}

}  // namespace Finance
}  // namespace Zureduzad
