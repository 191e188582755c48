// A fitted local-correlation model priced through the local-volatility Monte
// Carlo pricer meets the product's underlyings by the names it was fitted
// on, whatever order the fit took them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "support/GuyonBasketTestProcess.h"
#include "support/LogCapture.h"
#include "support/MonteCarloCallPrice.h"
#include "support/TerminalPayoff.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalCorrelationFittedModelNamesTestUnit {

using boost::posix_time::ptime;
using namespace Zureduzad::Finance;
using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Zureduzad::Finance::PathGeneration::PathGenerator;
using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;
using Zureduzad::Finance::PathGeneration::Scenario;
typedef UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;
typedef Calibration::Grid1D Grid1D;
typedef std::shared_ptr<const VolatilitySurface> Surface;

const ptime kVal(boost::gregorian::date(2024, 1, 15));
const DayCounter kAct365(DayCounter::Act365Fixed);

// A name of constant volatility without dividends.
struct Name {
    std::string id;
    double spot, vol, weight;
};
const Name kA{"A", 200.0, 0.2, 0.25}, kB{"B", 50.0, 0.4, 1.0}, kC{"C", 100.0, 0.3, 0.5};

Surface flatSurface(const std::string& id, double spot, double vol) {
    auto curve = std::make_shared<EquityForwardCurve>(kVal, spot, nullptr, nullptr, nullptr, nullptr, false);
    return std::make_shared<VolatilitySurface>(id, kVal, curve, DayCounter::Act365Fixed, vol);
}

struct FitCase {
    const char* name;
    std::vector<Name> names;  // in the order the fit takes them
    std::vector<double> sliceVols;  // of the index at 3, 6 and 12 months
};

double indexSpot(const FitCase& c) {
    double level = 0.0;
    for (const Name& n : c.names) level += n.weight * n.spot;
    return level;
}

// The basket's processes in the fit's order with the model's generator.
Scenario basketScenario(const FitCase& c, std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> rng) {
    Scenario scenario;
    scenario.name = "basket";
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        auto process = std::make_shared<TessrinTest::GuyonBasketTestProcess>(c.names[i].spot, c.names[i].vol, 0.0);
        process->setRank(i);
        const std::string& id = c.names[i].id;
        process->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
        scenario.processes.push_back(process);
    }
    scenario.rng = rng;
    return scenario;
}

void simulate(const Scenario& scenario, const std::vector<double>& dates, std::size_t paths,
              const std::shared_ptr<PathGeneration::PricingFunction>& f) {
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.numberOfTimeStepsPerYear = 12;
    param.maxNumThreads = 2;
    std::vector<double> means;
    Matrix moments;
    PathGenerator({scenario}, dates, param).evaluate(means, moments, {f});
}

// The case fitted as a user fits it: its names in its order under the flat
// slices of its index, base correlation 0.3, 10,000 paths at 12 steps a
// year on the slice dates, a coarse strike grid.
std::shared_ptr<CorrelationModelLocalPairwise> fitted(const FitCase& c, const std::vector<double>& dates) {
    std::vector<std::string> ids;
    std::vector<double> weights, spots;
    std::vector<Surface> surfaces;
    for (const Name& n : c.names) {
        ids.push_back(n.id);
        weights.push_back(n.weight);
        spots.push_back(n.spot);
        surfaces.push_back(flatSurface(n.id, n.spot, n.vol));
    }
    std::vector<ptime> expiries;
    for (std::size_t i = 1; i < dates.size(); ++i) expiries.push_back(kAct365.date(kVal, dates[i]));
    auto curve = std::make_shared<EquityForwardCurve>(kVal, indexSpot(c), nullptr, nullptr, nullptr, nullptr, false);
    const Surface index =
        std::make_shared<VolatilitySurface>("IDX", kVal, curve, DayCounter::Act365Fixed, expiries, c.sliceVols);
    Calibration::Parameters params;
    params.numStrikePoints = 100;
    Matrix correlation(ids.size(), ids.size(), 0.3);
    for (std::size_t i = 0; i < ids.size(); ++i) correlation(i, i) = 1.0;
    const std::size_t paths = 10000;
    auto calibration = std::make_shared<Calibration>(kVal, std::make_shared<const DayCounter>(kAct365), "IDX", ids,
                                                     weights, false, 0.0, index, surfaces, params, correlation, spots,
                                                     paths);
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    simulate(basketScenario(c, calibration->generator()), dates, paths, calibration);
    return calibration->fittedModel();
}

// The call on the index struck at its spot less kHedge times the index's
// move, paid at the expiry: the move is worth nothing (no rates, no
// dividends), so the product is worth the call, with a third of its
// variance. As the pricer takes it: the basket of the names at their weights.
const double kHedge = 0.6;
double hedgedCall(double level, double strike) { return std::max(level - strike, 0.0) - kHedge * (level - strike); }

std::shared_ptr<const RainbowSpecification> indexCall(const FitCase& c, const ptime& expiry) {
    std::vector<std::string> ids;
    std::vector<double> weights;
    for (const Name& n : c.names) {
        ids.push_back(n.id);
        weights.push_back(n.weight);
    }
    const double strike = indexSpot(c), max = std::numeric_limits<double>::max();
    const std::vector<double> levels{strike - 1.0, strike, strike + 1.0};
    std::vector<double> payoffs;
    for (const double level : levels) payoffs.push_back(hedgedCall(level, strike));
    auto payoff = std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Grid1D(levels), payoffs, Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::LINEAR);
    auto barrier = std::make_shared<RainbowBarrierSpec>(expiry, expiry, std::vector<ptime>(), -max, max, 0,
                                                        RainbowBarrierSpec::Activations(), true, payoff, nullptr,
                                                        expiry, ptime(), 0.0);
    return std::make_shared<RainbowSpecification>(
        "INDEX-CALL", "ISS", "SENIOR_UNSECURED", "EUR", expiry, RainbowSpecification::Barriers{barrier},
        RainbowSpecification::Underlyings{
            RainbowUnderlyingSpec::createAsian(ids, weights, {expiry}, RainbowUnderlyingSpec::PastFixings())});
}

struct Estimate {
    double value, error;
};

// The call through the pricer: the surfaces in the ascending order of the
// ids, as the pricer takes them, the model as it was fitted.
Estimate throughThePricer(const FitCase& c, const ptime& expiry,
                          const std::shared_ptr<const CorrelationModel>& model, std::size_t paths) {
    const auto spec = indexCall(c, expiry);
    LocalVolMonteCarloPricer::Surfaces surfaces;
    for (const std::string& id : LocalVolMonteCarloPricer::underlyingIdsOf(*spec))
        for (const Name& n : c.names)
            if (n.id == id) surfaces.push_back(flatSurface(id, n.spot, n.vol));
    MonteCarloPricingParameter param;
    param.mcParam.numberOfSimulations = paths;
    param.mcParam.maxNumThreads = 2;
    param.mcParam.rngSeed = 17;
    PricingResults results;
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    LocalVolMonteCarloPricer::price(results, kVal, spec, surfaces, std::vector<double>(surfaces.size(), 0.0),
                                    LocalVolMonteCarloPricer::Surfaces(surfaces.size(), nullptr),
                                    std::make_shared<DiscountCurve>("DSC", kVal, 0.0, DayCounter::Act365Fixed), model,
                                    PricingRequest(), param);
    return {results.getPrice(), results.getPriceStdError()};
}

class LocalCorrelationFittedModelNames : public testing::TestWithParam<FitCase> {};

// The fitted model's index call at a year through the pricer against the
// same model on fresh paths of its own grid, its names in the fit's order
// (no pricer, no matching): within 0.1 volatility points and three standard
// errors of the difference (0.32 to 0.36 points in all; measured 0.06 to
// 0.09 off), in whatever order the fit took the names. Read by position,
// the rows and moneyness scales of a fit in another order than the ids'
// moved the call by 1.5 points on two names and 0.4 to 0.55 on three,
// beyond that band: the model relabelled in the ids' order shows it.
TEST_P(LocalCorrelationFittedModelNames, PricedAsOnTheFitsOwnGrid) {
    const FitCase& c = GetParam();
    std::vector<double> dates{0.0};
    for (const double t : {0.25, 0.5, 1.0}) dates.push_back(kAct365.yf(kVal, kAct365.date(kVal, t)));
    const auto model = fitted(c, dates);
    ASSERT_TRUE(model);

    const std::size_t paths = 100000;
    auto terminal = std::make_shared<TessrinTest::TerminalPayoff>([&c](const std::vector<double>& spots) {
        double level = 0.0;
        for (std::size_t i = 0; i < spots.size(); ++i) level += c.names[i].weight * spots[i];
        return hedgedCall(level, indexSpot(c));
    });
    simulate(basketScenario(c, model->createProcessRandomNumberGenerator(5)), dates, paths, terminal);
    // The mean of the payoffs and its standard error: the call above 0 of
    // the payoffs shifted by their lowest value.
    std::vector<double> payoffs = terminal->results();
    const double lowest = *std::min_element(payoffs.begin(), payoffs.end());
    const auto [shifted, ownError] = TessrinTest::monteCarloCallPrice(payoffs, lowest);
    const double ownPrice = shifted + lowest;

    const double T = dates.back(), S = indexSpot(c);
    const double vega = BlackScholes::calcEuropeanPrice(S, T, 1.0, S, c.sliceVols.back() + 0.005, OptionType::Call) -
                        BlackScholes::calcEuropeanPrice(S, T, 1.0, S, c.sliceVols.back() - 0.005, OptionType::Call);
    const ptime expiry = kAct365.date(kVal, 1.0);
    const Estimate priced = throughThePricer(c, expiry, model, paths);
    const double tolerance = 0.1 * vega + 3.0 * std::hypot(priced.error, ownError);
    EXPECT_LT(std::fabs(priced.value - ownPrice), tolerance)
        << (priced.value - ownPrice) / vega << " points off the fit's own grid (errors " << priced.error / vega
        << " and " << ownError / vega << ")";

    // The same rows read by position, where the fit's order is not the ids'.
    const std::vector<std::string> fitOrder = model->constituentNames();
    std::vector<std::string> ascending = fitOrder;
    std::sort(ascending.begin(), ascending.end());
    if (fitOrder == ascending) return;
    auto byPosition = std::make_shared<CorrelationModelLocalPairwise>(*model);
    byPosition->constituentsForBaseCorrelationMatrix = ascending;
    const Estimate misread = throughThePricer(c, expiry, byPosition, paths);
    EXPECT_GT(std::fabs(misread.value - ownPrice), tolerance)
        << "read by position: " << (misread.value - ownPrice) / vega << " points off";
}

INSTANTIATE_TEST_SUITE_P(
    FitOrders, LocalCorrelationFittedModelNames,
    testing::Values(FitCase{"TwoNamesDescending", {kB, kA}, {0.28, 0.27, 0.26}},
                    FitCase{"TwoNamesAscending", {kA, kB}, {0.28, 0.27, 0.26}},
                    FitCase{"ThreeNamesDescending", {kC, kB, kA}, {0.24, 0.23, 0.22}},
                    FitCase{"ThreeNamesMixed", {kB, kA, kC}, {0.24, 0.23, 0.22}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace LocalCorrelationFittedModelNamesTestUnit
}  // namespace
