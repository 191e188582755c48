#include "Finance/Pricing/StochasticVolMonteCarloPricer.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/BuehlerModel.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/Model/ModelType.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "Finance/PathGeneration/ScenarioEvaluation.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The seed of the pricer's generator before the parameter's rngSeed moves it on.
constexpr std::uint64_t kStochasticVolSeed = 1;

// Rows and columns of a cross-correlation matrix in the surfaces' order put
// in the simulated order: entry (k, l) is entry (at[k], at[l]). upperOnly:
// only the entries above the diagonal are read, so an entry that moves below
// it is read from its mirror and written on both sides. A matrix in order
// already, or empty, is taken as it is; one of another size than the
// underlyings cannot be put in order.
StochasticVolMonteCarloPricingData::Matrix stochasticVolReordered(const StochasticVolMonteCarloPricingData::Matrix& m,
                                                                  const std::vector<std::size_t>& at, bool upperOnly,
                                                                  const char* what) {
    const std::size_t n = at.size();
    bool inOrder = true;
    for (std::size_t k = 0; k < n; ++k) inOrder = inOrder && at[k] == k;
    if (inOrder || m.size1() == 0) return m;
    if (m.size1() != n || m.size2() != n)
        ZUR_THROW("StochasticVolMonteCarloPricer: the " << what << " correlation matrix is " << m.size1() << " x "
                                                        << m.size2() << " for " << n
                                                        << " underlyings; it follows the order of the surfaces");
    StochasticVolMonteCarloPricingData::Matrix out(n, n, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) {
            const std::size_t i = at[k], j = at[l];
            out(k, l) = upperOnly && i > j ? m(j, i) : m(i, j);
        }
    return out;
}

}  // namespace

std::unique_ptr<BasePricer> StochasticVolMonteCarloPricer::create() const {
    return std::make_unique<StochasticVolMonteCarloPricer>();
}

std::shared_ptr<BasePricingData> StochasticVolMonteCarloPricer::getPricingData(
    CalibrationStorage& storage, const boost::posix_time::ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& parameters,
    const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<StochasticVolMonteCarloPricingData>();
    // The common inputs as the local-volatility pricer gathers them.
    const auto common = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(
        LocalVolMonteCarloPricer().getPricingData(storage, valDate, spec, marketData, parameters, request));
    ZUR_REQUIRE(common, "StochasticVolMonteCarloPricer: no local-volatility Monte Carlo pricing data gathered");
    data->corr = common->corr;
    data->dsc = common->dsc;
    data->fxVols = common->fxVols;
    data->param = std::dynamic_pointer_cast<const MonteCarloPricingParameter>(
        parameters.getPricingParameter(getClassName(), spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to MonteCarloPricingParameter.");
    data->qtoCorrs = common->qtoCorrs;
    data->spec = common->spec;
    data->vols = common->vols;
    data->underlyings = common->underlyings;
    // One calibrated Heston model per underlying, in the order of the
    // surfaces (ids ascending; the empty id that a basket product keeps
    // beside its members names no underlying). The cross correlations stay
    // 0 x 0 and are derived from the spot correlations when pricing.
    for (const auto& id : spec->getUdlIds())
        if (!id.first.empty()) data->models.push_back(storage.get(id.first, ModelType::HESTON));
    data->valDate = valDate;
    data->pricingRequest = request;
    return data;
}

void StochasticVolMonteCarloPricer::priceImpl(PricingResults& results,
                                              const std::shared_ptr<const BasePricingData>& data) const {
    const auto d = std::dynamic_pointer_cast<const StochasticVolMonteCarloPricingData>(data);
    if (!d) ZUR_THROW("Cannot cast pricing data to specific heston mc pricing data.");
    ZUR_REQUIRE(d->pricingRequest, "PricingRequest must not be null!");
    ZUR_REQUIRE(d->param, "param must not be null!");
    ZUR_REQUIRE(d->corr, "correlations must not be null!");
    LocalVolMonteCarloPricingData::checkCorrelations(*d->corr);
    // Converted with the past fixings of the data, as the local-volatility
    // pricer does, so a seasoned product is priced on what it has fixed.
    const std::shared_ptr<const RainbowSpecification> rainbow = LocalVolMonteCarloPricer::rainbowSpecificationOf(*d);
    // Surfaces, quanto inputs and spot correlations in the order of the ids
    // simulated, each matched to its underlying by name; every model and the
    // cross correlations follow their surface.
    const std::vector<std::string> ids = LocalVolMonteCarloPricer::underlyingIdsOf(*rainbow);
    const auto ordered = d->orderedBy(ids);
    const std::vector<std::size_t> at = d->surfacePositions(ids);
    const std::string& product = rainbow->getObjectId();
    if (d->models.size() > d->vols.size())
        ZUR_THROW("StochasticVolMonteCarloPricer: " << d->models.size() << " models for " << d->vols.size()
                                                    << " volatility surfaces of " << product
                                                    << "; each model belongs to the surface at its position");
    Models models(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (at[k] >= d->models.size() || !d->models[at[k]])
            ZUR_THROW("StochasticVolMonteCarloPricer: no stochastic-volatility model for underlying "
                      << ids[k] << " of " << product << "; each model belongs to the surface at its position");
        models[k] = d->models[at[k]];
    }
    // The matrices are present after validation or reading; an object filled
    // by hand may lack the cross matrices, which then are derived.
    const Matrix none;
    const Matrix sV = stochasticVolReordered(d->sVCorrelations ? *d->sVCorrelations : none, at, false, "spot-variance");
    const Matrix vV = stochasticVolReordered(d->vVCorrelations ? *d->vVCorrelations : none, at, true, "variance");
    price(results, models, d->valDate, rainbow, ordered.vols, ordered.qtoCorrs, ordered.fxVols, d->dsc,
          *ordered.corr, sV, vV, *d->pricingRequest, *d->param);
}

void StochasticVolMonteCarloPricer::price(PricingResults& results, const Models& models,
                                          const boost::posix_time::ptime& valDate,
                                          const std::shared_ptr<const RainbowSpecification>& spec,
                                          const Surfaces& vols, const std::vector<double>& qtoCorrs,
                                          const Surfaces& fxVols,
                                          const std::shared_ptr<const DiscountCurve>& dsc,
                                          const Matrix& spotCorrelation, const Matrix& spotVarianceCorrelation,
                                          const Matrix& varianceVarianceCorrelation, const PricingRequest& request,
                                          const MonteCarloPricingParameter& param) {
    ZUR_REQUIRE(spec, "StochasticVolMonteCarloPricer: no rainbow specification");
    LocalVolMonteCarloPricingData::checkPaths(param.mcParam.numberOfSimulations);
    for (const auto& fxVol : fxVols)
        if (fxVol) ZUR_THROW("Quanto feature not yet implemented for Heston model.");
    ZUR_LOG(DEBUG) << "Start pricing Rainbow with stoch vol " << spec->getObjectId()
                   << ", basket dimension: " << vols.size();

    // The rainbow pricing function numbers the processes as the product's
    // underlying ids, ascending; the surfaces and models come in that order
    // too, so process j, its model, its surface and its state names all
    // belong to the j-th id.
    std::vector<std::string> ids;
    for (const auto& id : spec->getUdlIds()) ids.push_back(id.first);
    const std::size_t n = ids.size();
    if (vols.size() != n || models.size() != n)
        ZUR_THROW("StochasticVolMonteCarloPricer: the product has " << n << " underlyings but the data "
                                                                    << vols.size() << " volatility surfaces and "
                                                                    << models.size() << " models");
    LocalVolMonteCarloPricingData::checkQuantoInputs(qtoCorrs, fxVols, n);
    // The path generator and the payoff hold their memory at once: every
    // need is checked with the others.
    const Utilities::MemoryLimit::Scope needs;

    PathGeneration::Scenario scenario;
    scenario.name = "base";
    scenario.processes.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        ZUR_REQUIRE(vols[j], "StochasticVolMonteCarloPricer: volatility surface " << j << " is not set");
        checkHestonModel(models[j], "StochasticVolMonteCarloPricer: model " + std::to_string(j) + " of " + ids[j]);
        // The Buehler model only reads the inner model (its type, day counter
        // and process) and is released before anything else could use it.
        const BuehlerModel buehler("BUEHLER", valDate, std::const_pointer_cast<BaseModel>(models[j]),
                                   vols[j]->getForwardCurve(), 0.0, 0.0);
        auto process = buehler.getDiscretizedProcess(nullptr);
        process->setRank(j);
        process->setDescriptions(
            {UnderlyingNames::spotStateName(ids[j]), UnderlyingNames::varianceStateName(ids[j])});
        scenario.processes[j] = process;
    }
    // The generator's seed is 1 moved on by the parameter's rngSeed: the
    // default seed 0 draws the paths this pricer has always drawn.
    scenario.rng = PathGeneration::createProcessRandomNumberGeneratorForStochasticVolProcess(
        scenario.processes, spotCorrelation, spotVarianceCorrelation, varianceVarianceCorrelation,
        kStochasticVolSeed + param.mcParam.rngSeed);
    const std::vector<PathGeneration::Scenario> scenarios{scenario};

    if (request.delta_) ZUR_THROW("Greeks not yet implemented for HESTON model.");

    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto function = std::make_shared<MonteCarlo::RainbowPricingFunction>(
        valDate, dayCounter, spec, dsc, nullptr, 0.0, std::vector<boost::posix_time::ptime>());
    std::vector<double> means;
    Matrix moments;
    PathGeneration::evaluateScenarios(means, moments, scenarios, function->simTimes(), param.mcParam, {function});

    // The price goes out with its Monte Carlo standard error, as the
    // local-volatility pricer writes it, so a caller can judge it.
    const double mean = means.at(0);
    const double paths = static_cast<double>(param.mcParam.numberOfSimulations);
    const double variance = moments(0, 0) - mean * mean;
    const double stdErr = variance > 0.0 && paths > 0.0 ? std::sqrt(variance / paths) : 0.0;
    results.set(PricingResults::PRICE, "", "", PricingResults::ValueError(mean, stdErr));
    results.set(PricingResults::CLEAN_PRICE, "", "", PricingResults::ValueError(mean, stdErr));
    ZUR_LOG(DEBUG) << "Num sims " << param.mcParam.numberOfSimulations;
    ZUR_LOG(INFO) << "Rainbow price, price = " << mean << "  stdErr = " << stdErr;
    results.applyShareRatio(spec->getShareRatio());
}

void StochasticVolMonteCarloPricer::checkHestonModel(const std::shared_ptr<const BaseModel>& model,
                                                     const std::string& who) {
    if (!model) ZUR_THROW("BaseModel not set.");
    const ModelType::Enum type = model->getModelType();
    const auto heston = std::dynamic_pointer_cast<const HestonModel>(model);
    if (type != ModelType::HESTON || !heston)
        ZUR_THROW(who << ": cannot simulate a model of type " << ModelType::toString(type)
                      << "; a HESTON model is needed.");
    ZUR_REQUIRE(heston->getHestonParameters(), who << ": the Heston model holds no parameters.");
    const HestonParameters& p = *heston->getHestonParameters();
    const std::pair<const char*, double> values[] = {{"initialSpot", p.initialSpot},
                                                     {"shortVariance", p.shortVariance},
                                                     {"longVariance", p.longVariance},
                                                     {"speedOfMeanReversion", p.speedOfMeanReversion},
                                                     {"volOfVar", p.volOfVar},
                                                     {"correlation", p.correlation}};
    for (const auto& v : values)
        if (!std::isfinite(v.second)) ZUR_THROW(who << ": the Heston " << v.first << " is not finite: " << v.second);
    for (const auto& v : {values[1], values[2], values[4]})
        if (v.second < 0.0) ZUR_THROW(who << ": the Heston " << v.first << " is negative: " << v.second);
    if (std::fabs(p.correlation) > 1.0)
        ZUR_THROW(who << ": the Heston correlation lies outside [-1, 1]: " << p.correlation);
}

}  // namespace Finance
}  // namespace Zureduzad
