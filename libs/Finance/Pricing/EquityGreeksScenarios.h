// Equity sensitivities of a Monte Carlo price by bump and reprice inside one
// simulation: the base scenario and every bumped scenario run on the same
// paths, and each sensitivity is a finite difference of scenario means whose
// standard error comes from the pathwise second moments of the same quotient.
//
// A scenario index table maps, per pair of bump directions [a][b] (1 up,
// 0 down), a pair of underlying indices (i, j) to the position of the scenario
// in which underlying i is bumped in direction a and underlying j in
// direction b. Single bumps stand under (i, i): up in [1][1], down in [0][0].
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModel.h"
#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class EquityGreeksScenarios {
public:
    typedef std::map<std::pair<std::size_t, std::size_t>, std::size_t> ScenarioIndexMap;
    typedef std::vector<std::vector<ScenarioIndexMap> > ScenarioIndexTable;
    typedef Numerics::LinearAlgebra::Matrix Matrix;

    typedef std::vector<PathGeneration::Scenario> Scenarios;
    typedef std::vector<std::shared_ptr<const VolatilitySurface> > Surfaces;
    typedef std::shared_ptr<const CorrelationModel> CorrelationModelPtr;
    typedef std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> GeneratorPtr;

    // Replaces the content of scenarios by the base scenario "base" (one
    // Buehler local-volatility process per underlying and the correlation
    // model's generator seeded with the parameter's rngSeed) followed, as the
    // request asks, by the spot-bump and volatility-bump scenarios. Fills the
    // index tables and spotShifts only for the bumps requested; the caller
    // passes them empty. fxVols is empty or has one (possibly empty) surface
    // per underlying; qtoCorrs has as many entries as fxVols. Process i
    // simulates udlIds[i]; a correlation model that names its constituents
    // is matched to the processes by those names.
    static void createBuehlerLocalVolScenarios(Scenarios& scenarios, ScenarioIndexTable& deltaGammaIndex,
                                               std::vector<double>& spotShifts, ScenarioIndexTable& vegaVolgaIndex,
                                               const PricingRequest& request, const MonteCarloPricingParameter& param,
                                               const boost::posix_time::ptime& valDate,
                                               const std::vector<std::string>& udlIds, const Surfaces& vols,
                                               const std::vector<double>& qtoCorrs, const Surfaces& fxVols,
                                               const boost::posix_time::ptime& expiry,
                                               const CorrelationModelPtr& correlationModel);

    // Appends "spotUp"/"spotDown" scenarios per underlying (relative bump
    // spotShift of the spot) and, with crossGamma and two or more
    // underlyings, the four cross scenarios per pair, which share the single
    // scenarios' processes.
    static void addBuehlerLocalVolDeltaGammaScenarios_(
        Scenarios& scenarios, ScenarioIndexTable& deltaGammaIndex, std::vector<double>& spotShifts, double spotShift,
        bool crossGamma, const boost::posix_time::ptime& valDate, const std::vector<std::string>& udlIds,
        const Surfaces& vols, const std::vector<double>& quantoCorrelations,
        const std::vector<double>& fxVolatilities, const CorrelationModelPtr& correlationModel, std::uint64_t seed);

    // Appends "volUp"/"volDown" scenarios per underlying (parallel absolute
    // bump volShift of the implied volatilities) and, with crossVolga, the
    // cross scenarios. The bumped processes simulate dividends exactly when
    // the correlation model asks for it, as the base processes do.
    static void addBuehlerLocalVolVegaVolgaScenarios_(Scenarios& scenarios, ScenarioIndexTable& vegaVolgaIndex,
                                                      double volShift, bool crossVolga,
                                                      const boost::posix_time::ptime& valDate,
                                                      const std::vector<std::string>& udlIds, const Surfaces& vols,
                                                      const std::vector<double>& quantoCorrelations,
                                                      const std::vector<double>& fxVolatilities,
                                                      const CorrelationModelPtr& correlationModel);

    // The generator of a scenario in which the spot of underlying index is
    // multiplied by (1 + shift), by the correlation model and the global
    // correlation stickiness; empty means the base scenario's generator.
    static GeneratorPtr createRandomNumberGeneratorSpotShift(const CorrelationModelPtr& correlationModel,
                                                             double shift, std::size_t index,
                                                             const std::vector<double>& spots, std::uint64_t seed);
    // The copy of a local-correlation model that moves with the spot of
    // underlying index bumped by the relative shift: a pairwise model with
    // that underlying's moneyness scale times (1 + shift), a Guyon model with
    // index grid and auxiliary levels raised by weight * spot * (1 + shift)
    // and the index name "shifted index". Any other model is refused.
    static CorrelationModelPtr shiftedCorrelationModel(const CorrelationModelPtr& correlationModel, double shift,
                                                       std::size_t index, const std::vector<double>& spots);
    // The generator of a volatility-bump scenario: empty for a constant
    // correlation, the model's own generator otherwise.
    static GeneratorPtr createRandomNumberGeneratorParallelVolShift(const CorrelationModelPtr& correlationModel,
                                                                    double shift, std::size_t index,
                                                                    std::uint64_t seed);

    // The difference quotient (sum of weight * prices[scenario]) / divisor
    // over the (scenario, weight) pairs, with its Monte Carlo standard error
    // from the pathwise second moments of the quotient over numberOfPaths
    // paths. A scenario without a price is refused.
    static PricingResults::ValueError differenceQuotient(const std::vector<std::pair<std::size_t, double> >& weights,
                                                         double divisor, const std::vector<double>& prices,
                                                         const Matrix& moments, double numberOfPaths);

    // Writes PRICE and CLEAN_PRICE, and as the request asks DELTA, GAMMA
    // (lower triangle), VEGA and VOLGA (lower triangle), each with its
    // standard error. prices[k] is the mean of scenario k's per-path result,
    // moments(a, b) the mean of the product of scenarios a's and b's results;
    // scenario 0 is the base scenario. Only the length of spots is used: it
    // is the number of underlyings for delta and gamma, that of udlIds for
    // vega and volga. Vega and its error are scaled by the request's
    // vegaScale_, volga and its error by its square.
    static void computeGreeks(PricingResults& results, const std::vector<double>& prices, const Matrix& moments,
                              std::uint64_t numberOfPaths, const ScenarioIndexTable& deltaGammaIndex,
                              const std::vector<double>& spotShifts, const std::vector<double>& spots,
                              const ScenarioIndexTable& vegaVolgaIndex, double volShift,
                              const std::vector<std::string>& udlIds, const PricingRequest& request);
};

}  // namespace Finance
}  // namespace Zureduzad
