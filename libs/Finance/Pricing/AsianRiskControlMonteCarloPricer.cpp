#include "Finance/Pricing/AsianRiskControlMonteCarloPricer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>

#include <boost/circular_buffer.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/BuehlerModel.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricer.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The seed of the pricer's generator is this one moved on by the parameter's
// rngSeed: the default seed 0 draws the paths this pricer has always drawn.
constexpr std::uint64_t kAsianRiskControlSeed = 42;
// The daily observation time of the underlying and the index.
const boost::posix_time::time_duration kAsianRiskControlCloseTime = boost::posix_time::hours(17);
// The description field naming the index whose time series holds the index levels.
const char* const kRiskControlIndexField = "RISK_CONTROL_INDEX";

// The longest window of the strategy; a strategy without windows is refused.
std::uint64_t longestRiskControlWindow(const RiskControlStrategy& strategy, const std::string& specId) {
    const auto& windows = strategy.getNVolDays();
    ZUR_REQUIRE(!windows.empty(), "The risk-control strategy of " << specId << " has no volatility window.");
    return *std::max_element(windows.begin(), windows.end());
}

// The price and the clean price, which are one here.
void asianRiskControlSet(PricingResults& results, const PricingResults::ValueError& value) {
    results.set(PricingResults::PRICE, "", "", value);
    results.set(PricingResults::CLEAN_PRICE, "", "", value);
}

// The option on the average of each path's sum over nA dates, paid with the
// discount factor df: its mean and standard error as the price. Two passes
// (the payoffs replace the sums), so identical payoffs give a standard error
// of exactly 0.

void asianRiskControlSettle(PricingResults& results, std::vector<double>& sums, std::size_t nA, double phi,
                            double strike, double df) {
    const std::size_t paths = sums.size();
    double total = 0.0;
    for (std::size_t p = 0; p < paths; ++p) {
        sums[p] = df * std::max(phi * (sums[p] / static_cast<double>(nA) - strike), 0.0);
        total += sums[p];
    }
    const double n = static_cast<double>(paths);
    const double mean = total / n;
    double squares = 0.0;
    for (std::size_t p = 0; p < paths; ++p) squares += (sums[p] - mean) * (sums[p] - mean);
    const double variance = paths > 1 ? squares / (n - 1.0) : 0.0;
    asianRiskControlSet(results, PricingResults::ValueError(mean, std::sqrt(variance / n)));
}

// Valued on its expiry the average is known: the payoff on it, paid then, with
// no sampling error and no path held.
void asianRiskControlSettleKnown(PricingResults& results, double pastSum, std::size_t nA, double phi,
                                 double strike) {
    const double payoff = std::max(phi * (pastSum / static_cast<double>(nA) - strike), 0.0);
    asianRiskControlSet(results, PricingResults::ValueError(payoff, 0.0));
}


// The index whose time series holds the index levels, named by a description field.
const std::string& riskControlIndexOf(const AsianRiskControlSpecification& arc) {
    const auto field = arc.getDescriptionFields().find(kRiskControlIndexField);
    ZUR_REQUIRE(field != arc.getDescriptionFields().end() && !field->second.empty(),
                "AsianRiskControlMonteCarloPricer::getPricingData(): "
                    << arc.getObjectId() << " names no risk-control index (description field " << kRiskControlIndexField
                    << "), so the index's level is unknown.");
    return field->second;
}

// The FX volatility and quanto correlation of an underlying in another currency than the instrument's.
void gatherRiskControlQuanto(AsianRiskControlPricingData& data, const MarketDataManager& marketData,
                             const std::string& udl, const Currency& instrumentCurrency) {
    const Currency udlCurrency = marketData.getCurrency(udl);
    if (udlCurrency.toString() != instrumentCurrency.toString()) {
        data.fxVol = marketData.getVolatilityTermStructure(udlCurrency, instrumentCurrency);
        std::vector<double> correlations;
        marketData.getQuantoCorrelations(correlations, std::vector<std::string>{udl}, instrumentCurrency.toString());
        ZUR_REQUIRE(correlations.size() == 1,
                    "AsianRiskControlMonteCarloPricer::getPricingData(): no quanto "
                    "correlation for "
                        << udl << " and " << instrumentCurrency.toString());
        data.qtoCorr = correlations.front();
    }
}

// The underlying's last levels: one more than the longest window, the
// returns the strategy's estimate needs.
void gatherRiskControlSpotFixings(AsianRiskControlPricingData& data, const MarketDataManager& marketData,
                                  const std::string& udl, const ptime& valDate, std::uint64_t longest) {
    const std::size_t needed = static_cast<std::size_t>(longest) + 1;
    std::vector<ptime> dates;
    std::vector<double> levels;
    marketData.getTimeSeries(dates, levels, udl, valDate - boost::gregorian::days(2 * static_cast<long>(longest) + 7),
                             valDate);
    ZUR_REQUIRE(levels.size() >= needed, "AsianRiskControlMonteCarloPricer::getPricingData(): the time series of "
                                             << udl << " holds " << levels.size() << " levels up to "
                                             << boost::posix_time::to_iso_extended_string(valDate) << ", the strategy "
                                             << "needs " << needed << ".");
    data.spotFixings.assign(levels.end() - static_cast<std::ptrdiff_t>(needed), levels.end());
}

// The index's levels: the last is the current level, and the levels of
// the past averaging dates are read by calendar day.
void gatherRiskControlIndexFixings(AsianRiskControlPricingData& data, const AsianRiskControlSpecification& arc,
                                   const MarketDataManager& marketData, const std::string& indexId,
                                   const ptime& valDate) {
    std::vector<ptime> asianDates = arc.getAsianDates();
    std::sort(asianDates.begin(), asianDates.end());
    ptime from = valDate - boost::gregorian::days(7);
    if (!asianDates.empty() && asianDates.front() < from) from = asianDates.front() - boost::gregorian::days(1);
    std::vector<ptime> indexDates;
    std::vector<double> indexLevels;
    marketData.getTimeSeries(indexDates, indexLevels, indexId, from, valDate);
    ZUR_REQUIRE(!indexLevels.empty(),
                "AsianRiskControlMonteCarloPricer::getPricingData(): no level of the "
                "risk-control index "
                    << indexId << " up to " << boost::posix_time::to_iso_extended_string(valDate) << ".");
    data.currentRCI = indexLevels.back();
    for (const ptime& a : asianDates) {
        if (a > valDate) break;
        std::size_t k = 0;
        while (k < indexDates.size() && indexDates[k].date() != a.date()) ++k;
        ZUR_REQUIRE(k < indexDates.size(),
                    "AsianRiskControlMonteCarloPricer::getPricingData(): no level of the "
                    "risk-control index "
                        << indexId << " on the averaging date " << boost::posix_time::to_iso_extended_string(a) << ".");
        data.indexFixings.push_back(indexLevels[k]);
    }
}

// The weight the strategy sets from the recent returns of the spot fixings (a
// weight of 0 always takes the strategy's target).
double riskControlWeight(const RiskControlStrategy& strategy, const std::vector<double>& spotFixings,
                         const std::string& udl) {
    const std::size_t needed = spotFixings.size();
    RiskControlStrategy::Buffer returns(needed - 1);
    for (std::size_t i = 1; i < needed; ++i) {
        const double a = spotFixings[i - 1], b = spotFixings[i];
        ZUR_REQUIRE(a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b),
                    "AsianRiskControlMonteCarloPricer::getPricingData(): the time series of "
                        << udl << " holds a level that is not positive and finite (" << a << ", " << b << ").");
        const double r = std::log(b / a);
        returns.push_back(r * r);
    }
    double weight = 0.0;
    strategy.updateWeight(weight, returns);
    return weight;
}
// The averaging dates in order, how many lie at or before the valuation date,
// and the sum of the index's levels on those.
struct RiskControlAveraging {
    std::vector<ptime> dates;
    std::size_t nPast = 0;
    double pastSum = 0.0;
};

// What each path carries from one day to the next: the sum of its averaged
// levels, the index level, the weight, the previous spot and the squared returns.
struct RiskControlPaths {
    std::vector<double> sums, levels, weights, previousSpots;
    std::vector<RiskControlStrategy::Buffer> buffers;
};

// The state the data hands the simulation, checked: the spot fixings cover the
// longest window, the weight and the index level are ones this index can have.
void checkRiskControlState(const AsianRiskControlSpecification& spec, const std::shared_ptr<const BaseModel>& model,
                           const std::vector<double>& spotFixings, double lastWeight, double currentRCI, double qtoCorr,
                           std::uint64_t N) {
    const RiskControlStrategy& strategy = *spec.getRiskControlStrategy();
    const std::size_t m = spotFixings.size();
    for (std::size_t i = 0; i < m; ++i)
        ZUR_REQUIRE(spotFixings[i] > 0.0 && std::isfinite(spotFixings[i]),
                    "Spot fixing " << i << " is not a positive finite level: " << spotFixings[i]);
    const std::uint64_t longest = longestRiskControlWindow(strategy, spec.getObjectId());
    ZUR_REQUIRE(longest <= m - 1, "The risk-control strategy's longest window of "
                                      << longest << " returns needs " << longest + 1 << " spot fixings, but " << m
                                      << " are given.");
    ZUR_REQUIRE(std::isfinite(lastWeight), "lastWeight is not a finite number: " << lastWeight);
    // The strategy keeps the index's weight in [0, maxWeight]; a weight outside
    // is no state of this index.
    ZUR_REQUIRE(lastWeight >= 0.0 && lastWeight <= strategy.getMaxWeight(),
                "lastWeight " << lastWeight << " lies outside [0, " << strategy.getMaxWeight()
                              << "], the weights of the risk-control strategy of " << spec.getObjectId());
    ZUR_REQUIRE(currentRCI > 0.0 && std::isfinite(currentRCI),
                "currentRCI must be the index's positive current level, is " << currentRCI);
    ZUR_REQUIRE(std::isfinite(qtoCorr), "qtoCorr is not a finite number: " << qtoCorr);
    ZUR_REQUIRE(qtoCorr >= -1.0 && qtoCorr <= 1.0, "qtoCorr lies outside [-1, 1]: " << qtoCorr);
    if (model) StochasticVolMonteCarloPricer::checkHestonModel(model, "AsianRiskControlMonteCarloPricer");
    // One path has no standard error: refused as the other Monte Carlo pricers do.
    LocalVolMonteCarloPricingData::checkPaths(N);
}

// The averaging dates up to the expiry and the index fixings of those already past.
RiskControlAveraging riskControlAveraging(const AsianRiskControlSpecification& spec, const ptime& valDate,
                                          const std::vector<double>& indexFixings) {
    const ptime& expiry = spec.getExpiry();
    // Owed up to its expiry: valued at the expiry, the average is known.
    ZUR_REQUIRE(!spec.isExpiredAt(valDate), "The expiry " << boost::posix_time::to_iso_extended_string(expiry) << " of "
                                                          << spec.getObjectId() << " lies before the valuation date "
                                                          << boost::posix_time::to_iso_extended_string(valDate) << ".");
    RiskControlAveraging averaging;
    std::vector<ptime>& asianDates = averaging.dates;
    asianDates = spec.getAsianDates();
    ZUR_REQUIRE(!asianDates.empty(),
                "The specification " << spec.getObjectId() << " has no averaging date: the average is undefined.");
    std::sort(asianDates.begin(), asianDates.end());
    ZUR_REQUIRE(!(asianDates.back() > expiry), "The averaging date "
                                                   << boost::posix_time::to_iso_extended_string(asianDates.back())
                                                   << " lies after the expiry.");
    const std::size_t nA = asianDates.size();
    std::size_t& nPast = averaging.nPast;
    while (nPast < nA && !(asianDates[nPast] > valDate)) ++nPast;
    if (nPast > 0) {
        ZUR_REQUIRE(indexFixings.size() == nPast, nPast << " averaging dates lie at or before the valuation date, "
                                                        << "but " << indexFixings.size()
                                                        << " index fixings are given (one per such date).");
        for (std::size_t i = 0; i < nPast; ++i) {
            ZUR_REQUIRE(indexFixings[i] > 0.0 && std::isfinite(indexFixings[i]),
                        "Index fixing " << i << " is not a positive finite level: " << indexFixings[i]);
            averaging.pastSum += indexFixings[i];
        }
    }
    return averaging;
}

// The scenario: the underlying's process, local-volatility or the model's, and its generator.
PathGeneration::Scenario riskControlScenario(const ptime& valDate, const std::string& udl,
                                             const std::shared_ptr<const VolatilitySurface>& vol,
                                             const std::shared_ptr<const BaseModel>& model, double qtoCorr,
                                             double fxVolatility, std::uint64_t seed) {
    PathGeneration::Scenario scenario;
    if (!model) {
        ZUR_LOG(DEBUG) << "Setting up Buehler Local Vol Model.";
        auto params = std::make_shared<const BuehlerLocalVolParameters>(valDate, vol, qtoCorr, fxVolatility);
        scenario.processes.push_back(
            std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(params, 0, udl, 1, false));
        Numerics::LinearAlgebra::Matrix one(1, 1);
        one(0, 0) = 1.0;
        scenario.rng = std::make_shared<PathGeneration::ConstantCorrelationGaussianGenerator>(one, true, seed);
    } else {
        ZUR_LOG(DEBUG) << "Seting up buehler model for " << model->getClassName();
        const BuehlerModel buehler("BUEHLER", valDate, std::const_pointer_cast<BaseModel>(model),
                                   vol->getForwardCurve(), 0.0, 0.0);
        Numerics::LinearAlgebra::Matrix correlation;
        model->getCorrelationMatrix(correlation);
        scenario.rng = std::make_shared<PathGeneration::ConstantCorrelationGaussianGenerator>(correlation, true, seed);
        scenario.processes.push_back(buehler.getDiscretizedProcess(vol->getForwardCurve()));
    }
    return scenario;
}

// Every path starts from the data's state: the past sum, the current index
// level and weight, the last spot and the squared returns of the spot fixings.
RiskControlPaths startRiskControlPaths(std::size_t paths, double pastSum, double currentRCI, double lastWeight,
                                       const std::vector<double>& spotFixings) {
    const std::size_t m = spotFixings.size();
    RiskControlPaths state;
    state.sums.assign(paths, pastSum);
    state.levels.assign(paths, currentRCI);
    state.weights.assign(paths, lastWeight);
    state.previousSpots.assign(paths, spotFixings.back());
    RiskControlStrategy::Buffer seed(m - 1);
    for (std::size_t i = 1; i < m; ++i) {
        const double r = std::log(spotFixings[i] / spotFixings[i - 1]);
        seed.push_back(r * r);
    }
    state.buffers.assign(paths, seed);
    return state;
}

// The daily roll: each step moves every path's index by the strategy and adds
// the levels of the averaging dates it passes to the path's sum.
void rollRiskControlPaths(PathGeneration::PathGenerator& generator, const std::vector<ptime>& dates,
                          const std::vector<double>& discountFactors, const RiskControlStrategy& strategy,
                          const RiskControlAveraging& averaging, RiskControlPaths& s) {
    const std::vector<ptime>& asianDates = averaging.dates;
    const std::size_t nA = asianDates.size();
    const std::size_t paths = s.sums.size();
    std::size_t next = averaging.nPast;  // the next averaging date still to be matched
    for (std::size_t k = 1; k < dates.size(); ++k) {
        generator.step();
        const Numerics::LinearAlgebra::Matrix& state = generator.state(0);
        ZUR_REQUIRE(state.size1() == paths,
                    "The path generator holds " << state.size1() << " paths, expected " << paths);
        // The simple money-market rate of exactly this period.
        const double rate = discountFactors[k - 1] / discountFactors[k] - 1.0;
        const boost::gregorian::date day = dates[k].date();
        // Averaging dates on days no stepped date falls on take the level
        // before this step; those on this step's day the level after it.
        std::size_t missed = 0, matched = 0;
        while (next + missed < nA && asianDates[next + missed].date() < day) ++missed;
        while (next + missed + matched < nA && asianDates[next + missed + matched].date() == day) ++matched;
        for (std::size_t p = 0; p < paths; ++p) {
            const double spot = state(p, 0);
            s.sums[p] += static_cast<double>(missed) * s.levels[p];
            const double r = std::log(spot / s.previousSpots[p]);
            s.buffers[p].push_back(r * r);
            strategy.update(s.levels[p], s.weights[p], s.buffers[p], spot, s.previousSpots[p], rate);
            s.previousSpots[p] = spot;
            s.sums[p] += static_cast<double>(matched) * s.levels[p];
        }
        next += missed + matched;
    }
    ZUR_ASSERT(next == nA, "Averaging dates left unmatched after the expiry: " << nA - next);
}

}  // namespace

std::unique_ptr<BasePricer> AsianRiskControlMonteCarloPricer::create() const {
    return std::make_unique<AsianRiskControlMonteCarloPricer>();
}

std::vector<ptime> AsianRiskControlMonteCarloPricer::simulationDates(const ptime& valDate, const ptime& expiry) {
    std::vector<ptime> dates;
    ptime day(valDate.date(), kAsianRiskControlCloseTime);
    if (valDate > day) day += boost::gregorian::days(1);
    for (; !(day > expiry); day += boost::gregorian::days(1)) dates.push_back(day);
    if (dates.empty() || dates.back() != expiry) dates.push_back(expiry);
    return dates;
}

std::shared_ptr<BasePricingData> AsianRiskControlMonteCarloPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& parameters,
    const std::shared_ptr<const PricingRequest>& request) const {
    ZUR_ASSERT(spec, "spec must not be null!");
    auto arc = std::dynamic_pointer_cast<const AsianRiskControlSpecification>(spec);
    if (!arc)
        ZUR_THROW("AsianRiskControlMonteCarloPricer::getPricingData(): " << spec->getObjectId() << " is a "
                                                                         << spec->getClassName()
                                                                         << ", not an AsianRiskControlSpecification.");
    ZUR_REQUIRE(!arc->getUdlIds().empty(), "AsianRiskControlMonteCarloPricer::getPricingData(): "
                                               << arc->getObjectId() << " has no underlying.");
    ZUR_REQUIRE(arc->getRiskControlStrategy(), "AsianRiskControlMonteCarloPricer::getPricingData(): "
                                                   << arc->getObjectId() << " has no risk-control strategy.");
    const std::string& indexId = riskControlIndexOf(*arc);

    auto data = std::make_shared<AsianRiskControlPricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    data->spec = arc;
    const std::string& udl = arc->getUdlIds().begin()->first;
    data->vol = marketData.getVolatilitySurface(udl);
    const Currency instrumentCurrency(arc->getCurrencyText());
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(arc->getSecuritizationLevel()));
    data->dsc = marketData.getDiscountCurve(arc->getIssuer(), instrumentCurrency, secLvl);
    gatherRiskControlQuanto(*data, marketData, udl, instrumentCurrency);
    data->param = std::dynamic_pointer_cast<const MonteCarloPricingParameter>(
        parameters.getPricingParameter(getClassName(), arc->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to MonteCarloPricingParameter.");

    const RiskControlStrategy& strategy = *arc->getRiskControlStrategy();
    const std::uint64_t longest = longestRiskControlWindow(strategy, arc->getObjectId());
    gatherRiskControlSpotFixings(*data, marketData, udl, valDate, longest);
    gatherRiskControlIndexFixings(*data, *arc, marketData, indexId, valDate);
    data->lastWeight = riskControlWeight(strategy, data->spotFixings, udl);
    return data;
}

void AsianRiskControlMonteCarloPricer::priceImpl(PricingResults& results,
                                                 const std::shared_ptr<const BasePricingData>& data) const {
    const auto d = std::dynamic_pointer_cast<const AsianRiskControlPricingData>(data);
    if (!d) ZUR_THROW("Pricing data does not have correct type.");
    ZUR_REQUIRE(d->pricingRequest, "pricingRequest must not be null!");
    ZUR_REQUIRE(d->param, "param must not be null!");
    price(results, d->valDate, d->spec, d->vol, d->dsc, d->model, *d->pricingRequest, *d->param, d->fxVol,
          d->spotFixings, d->indexFixings, d->lastWeight, d->currentRCI, d->qtoCorr);
}

void AsianRiskControlMonteCarloPricer::price(PricingResults& results, const ptime& valDate,
                                             const std::shared_ptr<const AsianRiskControlSpecification>& spec,
                                             const std::shared_ptr<const VolatilitySurface>& vol,
                                             const std::shared_ptr<const DiscountCurve>& dsc,
                                             const std::shared_ptr<const BaseModel>& model,
                                             const PricingRequest& /*request*/, const MonteCarloPricingParameter& param,
                                             const std::shared_ptr<const VolatilitySurface>& fxVol,
                                             const std::vector<double>& spotFixings,
                                             const std::vector<double>& indexFixings, double lastWeight,
                                             double currentRCI, double qtoCorr) const {
    if (model && fxVol)
        ZUR_THROW("Quanto-feature not yet implementd for general models, use the local vol model instead.");
    if (spotFixings.empty()) ZUR_THROW("No fixings given.");
    ZUR_REQUIRE(spec, "spec must not be null!");
    ZUR_REQUIRE(vol, "vol must not be null!");
    ZUR_REQUIRE(dsc, "dsc must not be null!");
    ZUR_REQUIRE(spec->getRiskControlStrategy(), "The specification " << spec->getObjectId()
                                                                     << " has no risk-control strategy.");
    ZUR_REQUIRE(!spec->getUdlIds().empty(), "The specification " << spec->getObjectId() << " has no underlying.");
    ZUR_LOG(INFO) << "Start pricing asian risk control spec " << spec->getObjectId();

    // ---- inputs the simulation cannot do without ----
    const RiskControlStrategy& strategy = *spec->getRiskControlStrategy();
    const std::size_t m = spotFixings.size();
    const std::uint64_t N = param.mcParam.numberOfSimulations;
    checkRiskControlState(*spec, model, spotFixings, lastWeight, currentRCI, qtoCorr, N);
    const ptime& expiry = spec->getExpiry();
    const RiskControlAveraging averaging = riskControlAveraging(*spec, valDate, indexFixings);
    const std::size_t nA = averaging.dates.size();
    ZUR_LOG(DEBUG) << "Risc control index lastWeight: " << lastWeight << "  currentRCI " << currentRCI;
    const double phi = OptionType::fromString(spec->getOptionTypeText()) == OptionType::Call ? 1.0 : -1.0;
    if (!(expiry > valDate)) {
        asianRiskControlSettleKnown(results, averaging.pastSum, nA, phi, spec->getStrike());
        return;
    }

    const double fxVolatility = fxVol ? fxVol->calcImpliedVol(valDate, expiry, 1.0) : 0.0;

    // ---- the scenario: one process and its generator ----
    const PathGeneration::Scenario scenario =
        riskControlScenario(valDate, spec->getUdlIds().begin()->first, vol, model, qtoCorr, fxVolatility,
                            kAsianRiskControlSeed + param.mcParam.rngSeed);
    // Every path keeps four values and a buffer of m - 1 squared returns in
    // a heap block of its own, beside the path generator's state; refused
    // before the simulation rather than after days of it. Both are held at
    // once and checked together.
    const Utilities::MemoryLimit::Scope needs;
    const double buffer = Utilities::MemoryLimit::heapBlockBytes(static_cast<double>((m - 1) * sizeof(double)));
    Utilities::MemoryLimit::Need averages{
        static_cast<double>(N), 4.0 * sizeof(double) + sizeof(RiskControlStrategy::Buffer) + buffer,
        "AsianRiskControlMonteCarloPricer: " + spec->getObjectId() + ": the averages of " + std::to_string(N) +
            " paths (numberOfSimulations) with " + std::to_string(m - 1) + " squared returns each (spot fixings)"};
    averages.blocks = {{static_cast<double>(N), buffer}};
    Utilities::MemoryLimit::require(averages);
    ZUR_LOG(DEBUG) << "Setting up pathgenerator.";
    const std::vector<PathGeneration::Scenario> scenarios(1, scenario);

    // ---- dates: the valuation date, then every daily date and the expiry ----
    std::vector<ptime> dates = simulationDates(valDate, expiry);
    if (dates.front() > valDate) dates.insert(dates.begin(), valDate);
    std::vector<double> times;
    vol->getDayCounter()->yf(times, valDate, dates);
    PathGeneration::PathGenerator generator(scenarios, times, param.mcParam);
    ZUR_LOG(DEBUG) << "Finished setting up PathGenerator.";
    std::vector<double> discountFactors;
    dsc->value(discountFactors, valDate, dates);

    // ---- per path: sum, index level, weight, previous spot, squared returns ----
    RiskControlPaths paths =
        startRiskControlPaths(static_cast<std::size_t>(N), averaging.pastSum, currentRCI, lastWeight, spotFixings);
    rollRiskControlPaths(generator, dates, discountFactors, strategy, averaging, paths);

    // ---- the option on the average ----
    asianRiskControlSettle(results, paths.sums, nA, phi, spec->getStrike(), discountFactors.back());
    ZUR_LOG(INFO) << "Finished pricing asian risk control spec " << spec->getObjectId();
}

}  // namespace Finance
}  // namespace Zureduzad
