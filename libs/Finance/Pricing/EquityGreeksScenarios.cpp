#include "Finance/Pricing/EquityGreeksScenarios.h"

#include <cmath>

#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

PricingResults::ValueError EquityGreeksScenarios::differenceQuotient(
    const std::vector<std::pair<std::size_t, double> >& weights, double divisor, const std::vector<double>& prices,
    const Matrix& moments, double numberOfPaths) {
    for (const auto& a : weights) {
        ZUR_REQUIRE(a.first < prices.size() && a.first < moments.size1() && a.first < moments.size2(),
                    "Scenario " << a.first << " has no price: " << prices.size() << " scenario prices given.");
    }
    double sum = 0.0;
    double second = 0.0;
    for (const auto& a : weights) {
        sum += a.second * prices[a.first];
        for (const auto& b : weights) second += a.second * b.second * moments(a.first, b.first);
    }
    const double value = sum / divisor;
    const double variance = (second / (divisor * divisor) - value * value) / numberOfPaths;
    // Rounding may leave a zero or negative estimate; a zero bump leaves NaN.
    const double error = variance > 0.0 ? std::sqrt(variance) : 0.0;
    return PricingResults::ValueError(value, error);
}

namespace {

std::size_t equityGreeksScenarioAt(const EquityGreeksScenarios::ScenarioIndexTable& table, int a, int b,
                                   std::size_t i, std::size_t j) {
    return table.at(a).at(b).at(std::make_pair(i, j));
}

PricingResults::ValueError equityGreeksScaled(const PricingResults::ValueError& entry, double scale) {
    return PricingResults::ValueError(entry.first * scale, entry.second * std::fabs(scale));
}

// Central first difference of underlying i, divisor 2h.
PricingResults::ValueError equityGreeksFirst(const EquityGreeksScenarios::ScenarioIndexTable& table, std::size_t i,
                                             double h, const std::vector<double>& prices,
                                             const EquityGreeksScenarios::Matrix& moments, double paths) {
    return EquityGreeksScenarios::differenceQuotient(
        {{equityGreeksScenarioAt(table, 1, 1, i, i), 1.0}, {equityGreeksScenarioAt(table, 0, 0, i, i), -1.0}},
        2.0 * h, prices, moments, paths);
}

// Second difference on the diagonal (up, base, down; divisor hi^2) and the
// four-corner formula off the diagonal (divisor 4 hi hj).
PricingResults::ValueError equityGreeksSecond(const EquityGreeksScenarios::ScenarioIndexTable& table, std::size_t i,
                                              std::size_t j, double hi, double hj, const std::vector<double>& prices,
                                              const EquityGreeksScenarios::Matrix& moments, double paths) {
    if (i == j) {
        return EquityGreeksScenarios::differenceQuotient({{equityGreeksScenarioAt(table, 1, 1, i, i), 1.0},
                                                          {0, -2.0},
                                                          {equityGreeksScenarioAt(table, 0, 0, i, i), 1.0}},
                                                         hi * hi, prices, moments, paths);
    }
    return EquityGreeksScenarios::differenceQuotient({{equityGreeksScenarioAt(table, 1, 1, i, j), 1.0},
                                                      {equityGreeksScenarioAt(table, 1, 0, i, j), -1.0},
                                                      {equityGreeksScenarioAt(table, 0, 1, i, j), -1.0},
                                                      {equityGreeksScenarioAt(table, 0, 0, i, j), 1.0}},
                                                     4.0 * hi * hj, prices, moments, paths);
}

typedef std::shared_ptr<PathGeneration::DiscretizedProcess> EquityGreeksProcessPtr;

EquityGreeksProcessPtr equityGreeksProcess(const boost::posix_time::ptime& valDate,
                                           const std::shared_ptr<const VolatilitySurface>& surface, double qtoCorr,
                                           double fxVol, std::size_t rank, const std::string& id,
                                           bool simulateDividends) {
    auto params = std::make_shared<const BuehlerLocalVolParameters>(valDate, surface, qtoCorr, fxVol);
    return std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(params, rank, id, 1,
                                                                               simulateDividends);
}

// Appends the four cross scenarios of every pair (i, j), j < i, whose slots
// share the processes of the single-bump scenarios found through the table.
// word is "spot" or "vol"; the directions are entered for (i, j) as [a][b]
// and for (j, i) as [b][a].
void equityGreeksAddCrossScenarios(EquityGreeksScenarios::Scenarios& scenarios,
                                   EquityGreeksScenarios::ScenarioIndexTable& table,
                                   const std::vector<std::string>& udlIds, const std::string& word) {
    const std::size_t n = udlIds.size();
    const auto single = [&](int direction, std::size_t k) -> EquityGreeksProcessPtr {
        return scenarios.at(table[direction][direction].at(std::make_pair(k, k))).processes.at(k);
    };
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const struct {
                int a;
                int b;
                std::string name;
            } corners[4] = {
                {1, 0, word + "Up " + udlIds[i] + ", " + word + " down " + udlIds[j]},
                {0, 1, word + "Down " + udlIds[i] + ", " + word + " Up " + udlIds[j]},
                {1, 1, word + " Up " + udlIds[i] + ", " + word + " Up " + udlIds[j]},
                {0, 0, word + " down " + udlIds[i] + ", " + word + " down " + udlIds[j]},
            };
            for (const auto& corner : corners) {
                PathGeneration::Scenario scenario;
                scenario.name = corner.name;
                scenario.processes.resize(n);
                scenario.processes[i] = single(corner.a, i);
                scenario.processes[j] = single(corner.b, j);
                const std::size_t position = scenarios.size();
                scenarios.push_back(scenario);
                table[corner.a][corner.b][std::make_pair(i, j)] = position;
                table[corner.b][corner.a][std::make_pair(j, i)] = position;
            }
        }
    }
}

void equityGreeksShapeTable(EquityGreeksScenarios::ScenarioIndexTable& table) {
    table.resize(2);
    for (auto& inner : table) inner.resize(2);
}

}  // namespace

void EquityGreeksScenarios::createBuehlerLocalVolScenarios(
    Scenarios& scenarios, ScenarioIndexTable& deltaGammaIndex, std::vector<double>& spotShifts,
    ScenarioIndexTable& vegaVolgaIndex, const PricingRequest& request, const MonteCarloPricingParameter& param,
    const boost::posix_time::ptime& valDate, const std::vector<std::string>& udlIds, const Surfaces& vols,
    const std::vector<double>& qtoCorrs, const Surfaces& fxVols, const boost::posix_time::ptime& expiry,
    const CorrelationModelPtr& givenModel) {
    LocalVolMonteCarloPricingData::checkQuantoInputs(qtoCorrs, fxVols, vols.size());
    ZUR_REQUIRE(givenModel, "The correlation model must not be null.");
    // The bumped scenarios read the model in the processes' order too.
    const CorrelationModelPtr correlationModel = CorrelationModel::inOrderOf(givenModel, udlIds, "the scenarios");
    ZUR_REQUIRE(vols.size() == udlIds.size(),
                "Number of volatility surfaces (" << vols.size() << ") must equal the number of underlyings ("
                                                  << udlIds.size() << ").");
    for (const auto& vol : vols) ZUR_REQUIRE(vol && vol->getForwardCurve(), "Volatility surface without forward curve.");

    const std::size_t n = udlIds.size();
    std::vector<double> quantoCorrelations(n, 0.0);
    std::vector<double> fxVolatilities(n, 0.0);
    for (std::size_t i = 0; i < qtoCorrs.size() && i < n; ++i) {
        if (!fxVols[i]) continue;
        quantoCorrelations[i] = qtoCorrs[i];
        fxVolatilities[i] = fxVols[i]->calcImpliedVol(valDate, expiry, 1.0);
    }

    const bool simulateDividends = correlationModel->simulateDividends();
    PathGeneration::Scenario base;
    base.name = "base";
    base.processes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_LOG(DEBUG) << "Setup local vol for underlying " << i;
        auto params = std::make_shared<const BuehlerLocalVolParameters>(valDate, vols[i], quantoCorrelations[i],
                                                                        fxVolatilities[i]);
        ZUR_LOG(DEBUG) << "Setup discretized process for underlying " << i;
        base.processes[i] = std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(
            params, i, udlIds[i], 1, simulateDividends);
    }
    ZUR_LOG(DEBUG) << "Create Random number generator.";
    base.rng = correlationModel->createProcessRandomNumberGenerator(param.mcParam.rngSeed);

    scenarios.clear();
    scenarios.push_back(base);

    if (request.delta_) {
        addBuehlerLocalVolDeltaGammaScenarios_(scenarios, deltaGammaIndex, spotShifts, param.spotShift,
                                               request.crossGamma_, valDate, udlIds, vols, quantoCorrelations,
                                               fxVolatilities, correlationModel, param.mcParam.rngSeed);
    }
    if (request.vega_) {
        addBuehlerLocalVolVegaVolgaScenarios_(scenarios, vegaVolgaIndex, param.volShift, request.crossVolga_, valDate,
                                              udlIds, vols, quantoCorrelations, fxVolatilities, correlationModel);
    }
    ZUR_LOG(DEBUG) << "#Scenarios " << scenarios.size() << "\n";
}

void EquityGreeksScenarios::addBuehlerLocalVolDeltaGammaScenarios_(
    Scenarios& scenarios, ScenarioIndexTable& deltaGammaIndex, std::vector<double>& spotShifts, double spotShift,
    bool crossGamma, const boost::posix_time::ptime& valDate, const std::vector<std::string>& udlIds,
    const Surfaces& vols, const std::vector<double>& quantoCorrelations, const std::vector<double>& fxVolatilities,
    const CorrelationModelPtr& correlationModel, std::uint64_t seed) {
    ZUR_LOG(DEBUG) << "RainbowInstrument::price: Computing delta and gamma "
                   << " vol stickyness: " << GlobalSettings::volStickyType.toString()
                   << " correlation stickyness: " << GlobalSettings::correlationStickyType.toString();
    const std::size_t n = vols.size();
    std::vector<double> spots(n);
    for (std::size_t i = 0; i < n; ++i) spots[i] = vols[i]->getForwardCurve()->value(valDate, valDate);

    equityGreeksShapeTable(deltaGammaIndex);
    spotShifts.resize(n);
    const bool simulateDividends = correlationModel->simulateDividends();
    for (std::size_t i = 0; i < n; ++i) {
        spotShifts[i] = spots[i] * spotShift;
        for (int up = 1; up >= 0; --up) {
            const double relative = up ? spotShift : -spotShift;
            const double bumpedSpot = (1.0 + relative) * spots[i];
            if (up) {
                ZUR_LOG(DEBUG) << udlIds[i] << " spotShift (rel) = " << spotShift << ",  SpotUp = " << bumpedSpot;
            } else {
                ZUR_LOG(DEBUG) << udlIds[i] << " spotDown = " << bumpedSpot;
            }
            PathGeneration::Scenario scenario;
            scenario.name = (up ? "spotUp " : "spotDown ") + udlIds[i];
            scenario.processes.resize(n);
            // The spot moves at the valuation date, whatever the curve's reference date.
            auto bumpedCurve = SpotBumpedMarket::movedForwardCurve(*vols[i], valDate, bumpedSpot);
            auto bumpedSurface = std::make_shared<const VolatilitySurfaceShiftedFwd>(vols[i], bumpedCurve);
            scenario.processes[i] = equityGreeksProcess(valDate, bumpedSurface, quantoCorrelations.at(i),
                                                        fxVolatilities.at(i), i, udlIds[i], simulateDividends);
            scenario.rng = createRandomNumberGeneratorSpotShift(correlationModel, relative, i, spots, seed);
            deltaGammaIndex[up][up][std::make_pair(i, i)] = scenarios.size();
            scenarios.push_back(scenario);
        }
    }
    if (crossGamma && n >= 2) equityGreeksAddCrossScenarios(scenarios, deltaGammaIndex, udlIds, "spot");
}

void EquityGreeksScenarios::addBuehlerLocalVolVegaVolgaScenarios_(
    Scenarios& scenarios, ScenarioIndexTable& vegaVolgaIndex, double volShift, bool crossVolga,
    const boost::posix_time::ptime& valDate, const std::vector<std::string>& udlIds, const Surfaces& vols,
    const std::vector<double>& quantoCorrelations, const std::vector<double>& fxVolatilities,
    const CorrelationModelPtr& correlationModel) {
    ZUR_LOG(DEBUG) << "RainbowInstrument::price: Computing vega and volga";
    equityGreeksShapeTable(vegaVolgaIndex);
    const std::size_t n = vols.size();
    // The bumped processes read their dividends from the state exactly when
    // the base processes do, or the local-correlation generators would find
    // no dividend state in the volatility scenarios.
    const bool simulateDividends = correlationModel->simulateDividends();
    for (std::size_t i = 0; i < n; ++i) {
        for (int up = 1; up >= 0; --up) {
            if (up) {
                ZUR_LOG(DEBUG) << udlIds[i] << " volShift (abs) = " << volShift;
            } else {
                ZUR_LOG(DEBUG) << udlIds[i] << " volDown";
            }
            PathGeneration::Scenario scenario;
            scenario.name = (up ? "volUp " : "volDown ") + udlIds[i];
            scenario.processes.resize(n);
            auto bumpedSurface = std::make_shared<const VolatilitySurfaceShifted>(vols[i], up ? volShift : -volShift);
            scenario.processes[i] = equityGreeksProcess(valDate, bumpedSurface, quantoCorrelations.at(i),
                                                        fxVolatilities.at(i), i, udlIds[i], simulateDividends);
            vegaVolgaIndex[up][up][std::make_pair(i, i)] = scenarios.size();
            scenarios.push_back(scenario);
        }
    }
    if (crossVolga && n >= 2) equityGreeksAddCrossScenarios(scenarios, vegaVolgaIndex, udlIds, "vol");
}

EquityGreeksScenarios::GeneratorPtr EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(
    const CorrelationModelPtr& correlationModel, double shift, std::size_t index, const std::vector<double>& spots,
    std::uint64_t seed) {
    ZUR_REQUIRE(correlationModel, "The correlation model must not be null.");
    if (std::dynamic_pointer_cast<const CorrelationModelConstant>(correlationModel)) return GeneratorPtr();
    switch (GlobalSettings::correlationStickyType.getType()) {
        case CorrelationStickyType::STICKY_CORRELATIONS:
            return GeneratorPtr();
        case CorrelationStickyType::STICKY_CORRELATION_MODEL:
            return correlationModel->createProcessRandomNumberGenerator(seed);
        case CorrelationStickyType::SHIFTED_CORRELATION_MODEL:
            return shiftedCorrelationModel(correlationModel, shift, index, spots)
                ->createProcessRandomNumberGenerator(seed);
        default:
            break;
    }
    ZUR_THROW("unknown correlation stickiness type ");
}

EquityGreeksScenarios::CorrelationModelPtr EquityGreeksScenarios::shiftedCorrelationModel(
    const CorrelationModelPtr& correlationModel, double shift, std::size_t index, const std::vector<double>& spots) {
    if (auto pairwise = std::dynamic_pointer_cast<const CorrelationModelLocalPairwise>(correlationModel)) {
        auto shifted = std::make_shared<CorrelationModelLocalPairwise>(*pairwise);
        shifted->moneynessScales.at(index) *= 1.0 + shift;
        return shifted;
    }
    if (auto guyon = std::dynamic_pointer_cast<const CorrelationModelLocalGuyon>(correlationModel)) {
        auto shifted = std::make_shared<CorrelationModelLocalGuyon>(*guyon);
        // The index moves by the constituent's move w_i S_i shift, and the
        // levels of the correlation function follow it by as much.
        shifted->shiftIndexLevels(guyon->indexWeights().at(index) * spots.at(index) * shift);
        shifted->setIndexName("shifted index");
        return shifted;
    }
    ZUR_THROW("Error: unknown correlation model");
}

EquityGreeksScenarios::GeneratorPtr EquityGreeksScenarios::createRandomNumberGeneratorParallelVolShift(
    const CorrelationModelPtr& correlationModel, double, std::size_t, std::uint64_t seed) {
    ZUR_REQUIRE(correlationModel, "The correlation model must not be null.");
    if (std::dynamic_pointer_cast<const CorrelationModelConstant>(correlationModel)) return GeneratorPtr();
    return correlationModel->createProcessRandomNumberGenerator(seed);
}

void EquityGreeksScenarios::computeGreeks(PricingResults& results, const std::vector<double>& prices,
                                          const Matrix& moments, std::uint64_t numberOfPaths,
                                          const ScenarioIndexTable& deltaGammaIndex,
                                          const std::vector<double>& spotShifts, const std::vector<double>& spots,
                                          const ScenarioIndexTable& vegaVolgaIndex, double volShift,
                                          const std::vector<std::string>& udlIds, const PricingRequest& request) {
    const double paths = static_cast<double>(numberOfPaths);

    const PricingResults::ValueError price = differenceQuotient({{0, 1.0}}, 1.0, prices, moments, paths);
    results.set(PricingResults::PRICE, "", "", price);
    results.set(PricingResults::CLEAN_PRICE, "", "", price);

    if (request.delta_) {
        for (std::size_t i = 0; i < spots.size(); ++i) {
            const double hi = spotShifts.at(i);
            results.set(PricingResults::DELTA, udlIds.at(i), "",
                        equityGreeksFirst(deltaGammaIndex, i, hi, prices, moments, paths));
            for (std::size_t j = request.crossGamma_ ? 0 : i; j <= i; ++j) {
                results.set(PricingResults::GAMMA, udlIds.at(i), udlIds.at(j),
                            equityGreeksSecond(deltaGammaIndex, i, j, hi, spotShifts.at(j), prices, moments, paths));
            }
        }
    }

    if (request.vega_) {
        const double s = request.vegaScale_;
        for (std::size_t i = 0; i < udlIds.size(); ++i) {
            results.set(PricingResults::VEGA, udlIds[i], "",
                        equityGreeksScaled(equityGreeksFirst(vegaVolgaIndex, i, volShift, prices, moments, paths), s));
            for (std::size_t j = request.crossVolga_ ? 0 : i; j <= i; ++j) {
                results.set(PricingResults::VOLGA, udlIds[i], udlIds[j],
                            equityGreeksScaled(
                                equityGreeksSecond(vegaVolgaIndex, i, j, volShift, volShift, prices, moments, paths),
                                s * s));
            }
        }
    }
}

}  // namespace Finance
}  // namespace Zureduzad
