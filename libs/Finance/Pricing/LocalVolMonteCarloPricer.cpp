#include "Finance/Pricing/LocalVolMonteCarloPricer.h"

#include <cmath>
#include <cstddef>
#include <sstream>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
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
    const auto ordered = lv->orderedBy(lvmcUnderlyingIds(*rainbow));
    std::shared_ptr<const CorrelationModel> model = lv->correlationModel;
    if (!model) model = std::make_shared<CorrelationModelConstant>(*ordered.corr);
    price(results, lv->valDate, rainbow, ordered.vols, ordered.qtoCorrs, ordered.fxVols, lv->dsc, model,
          *lv->pricingRequest, *lv->param);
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

    ZUR_LOG(DEBUG) << "Get underlying spot and forward data.";
    std::vector<double> spots(vols.size());
    for (std::size_t i = 0; i < vols.size(); ++i) {
        const auto& fwd = vols[i]->getForwardCurve();
        spots[i] = fwd->value(valDate, valDate);
        results.set(PricingResults::SPOT, ids[i], "", spots[i]);
        results.set(PricingResults::FORWARD, ids[i], "", fwd->value(valDate, spec->getExpiry()));
    }

    ZUR_LOG(DEBUG) << "Create Buehler local vol scenarios";
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable deltaGammaIndex, vegaVolgaIndex;
    std::vector<double> spotShifts;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(scenarios, deltaGammaIndex, spotShifts, vegaVolgaIndex,
                                                          request, param, valDate, ids, vols, qtoCorrs, fxVols,
                                                          spec->getExpiry(), correlationModel);

    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    ZUR_LOG(DEBUG) << "Setup pricing functions.";
    std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
    functions.reserve(scenarios.size());
    const auto base = std::make_shared<MonteCarlo::RainbowPricingFunction>(valDate, dayCounter, spec, dsc, nullptr, 0.0,
                                                                          request.cashflowTimes_);
    functions.push_back(base);
    for (std::size_t j = 1; j < scenarios.size(); ++j)
        functions.push_back(std::make_shared<MonteCarlo::RainbowPricingFunction>(
            valDate, dayCounter, spec, dsc, base, 0.0, std::vector<ptime>()));

    std::vector<double> means;
    Numerics::LinearAlgebra::Matrix moments;
    {
        PathGeneration::PathGenerator generator(scenarios, base->simTimes(), param.mcParam);
        generator.evaluate(means, moments, functions);
    }

    EquityGreeksScenarios::computeGreeks(results, means, moments, param.mcParam.numberOfSimulations, deltaGammaIndex,
                                         spotShifts, spots, vegaVolgaIndex, param.volShift, ids, request);

    ZUR_LOG(INFO) << "Rainbow price, price = " << means.front() << "  stdErr = " << results.getPriceStdError();
    ZUR_LOG(DEBUG) << "RainbowInstrument::price: " << spec->getObjectId() << " Apply share ratio "
                   << spec->getShareRatio();
    results.applyShareRatio(spec->getShareRatio());

    if (!request.cashflowTimes_.empty()) results.cashflowSlices_ = base->getCashflowSlices();
}

}  // namespace Finance
}  // namespace Zureduzad
