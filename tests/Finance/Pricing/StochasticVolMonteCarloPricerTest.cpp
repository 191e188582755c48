#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/ProductPricingInformationMapping.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricer.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/MultiMemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace StochasticVolMonteCarloPricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using Zureduzad::Numerics::Functions::GridFunction1D;
using Zureduzad::Numerics::Grid::Grid1D;
using Matrix = StochasticVolMonteCarloPricingData::Matrix;
using U = RainbowUnderlyingSpec;

constexpr double kMax = std::numeric_limits<double>::max();
const ptime kVal(boost::gregorian::date(2025, 1, 2));
const ptime kExpiry = kVal + boost::gregorian::days(365);  // one Act/365 year

struct Heston {
    double v0, theta, kappa, sigma, rho;
};

std::shared_ptr<const BaseModel> hestonModel(const std::string& id, const Heston& h) {
    HestonParameters p;
    p.initialSpot = 1.0;
    p.shortVariance = h.v0;
    p.longVariance = h.theta;
    p.speedOfMeanReversion = h.kappa;
    p.volOfVar = h.sigma;
    p.correlation = h.rho;
    return std::make_shared<HestonModel>(id, kVal, p);
}

// The surface only lends its forward curve to the pricer.
std::shared_ptr<const VolatilitySurface> surface(const std::string& id, double spot, double rate) {
    auto ir = std::make_shared<DiscountCurve>(id + "-IR", kVal, rate, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kVal, spot, ir, nullptr, nullptr, nullptr, true);
    return std::make_shared<VolatilitySurface>(id, kVal, fwd, DayCounter::Act365Fixed, 0.2);
}

std::shared_ptr<U> basket(const std::vector<std::string>& ids, U::AggregationType::Type type = U::AggregationType::Basket) {
    // A basket averages the members; a worst-of takes the lowest performance.
    const bool worst = type == U::AggregationType::WorstOf;
    const std::vector<double> w(ids.size(), worst ? 1.0 : 1.0 / ids.size()), ones(ids.size(), 1.0);
    std::vector<double> afterSort = ones;
    if (worst) afterSort.assign(ids.size(), 0.0), afterSort[0] = 1.0;
    return std::make_shared<U>(ids, w, std::vector<double>(), std::vector<double>(), ones, afterSort, kMax, -kMax, 0.0,
                               U::ReferenceValueType::None, U::TimeAggregationType::None, U::Dates(), 0.0,
                               U::TimeAggregationType::None, U::Dates(), U::PastFixings(), type);
}

// A call struck at k on total underlying `udl`, paid at expiry.
std::shared_ptr<RainbowSpecification> call(double k, const RainbowSpecification::Underlyings& udls,
                                           std::uint64_t udl = 0, double shareRatio = 1.0) {
    auto payoff = std::make_shared<GridFunction1D>(Grid1D(std::vector<double>{k, k + 1.0}),
                                                   std::vector<double>{0.0, 1.0},
                                                   Zureduzad::Numerics::Interpolation::LINEAR,
                                                   Zureduzad::Numerics::Extrapolation::LINEAR);
    auto bar = std::make_shared<RainbowBarrierSpec>(kExpiry, kExpiry, std::vector<ptime>(), k, kMax, udl,
                                                    RainbowBarrierSpec::Activations(), true, payoff, nullptr, kExpiry,
                                                    ptime(), 0.0);
    return std::make_shared<RainbowSpecification>("CALL", "ISS", "SENIOR_UNSECURED", "EUR", kExpiry,
                                                  RainbowSpecification::Barriers{bar}, udls, shareRatio);
}

std::shared_ptr<const Matrix> matrixOf(std::size_t n, const std::vector<double>& values) {
    auto m = std::make_shared<Matrix>(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) (*m)(i, j) = values.at(i * n + j);
    return m;
}

const std::shared_ptr<const DiscountCurve> kDsc =
    std::make_shared<DiscountCurve>("DSC", kVal, 0.02, DayCounter::Act365Fixed);

// Data over the underlyings named in `ids` (ascending), one surface and model each.
std::shared_ptr<StochasticVolMonteCarloPricingData> dataOf(const std::shared_ptr<const LocalVolMonteCarloSpecification>& spec,
                                                           const std::vector<double>& spots,
                                                           const std::vector<Heston>& models, double correlation,
                                                           std::uint64_t paths = 20000, std::uint64_t threads = 2) {
    auto d = std::make_shared<StochasticVolMonteCarloPricingData>();
    d->valDate = kVal;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = spec;
    const std::vector<std::string> ids{"A", "B", "C"};
    const std::size_t n = spots.size();
    std::vector<double> corr(n * n, correlation);
    for (std::size_t i = 0; i < n; ++i) {
        d->vols.push_back(surface(ids[i], spots[i], 0.03 + 0.01 * i));
        d->qtoCorrs.push_back(0.0);
        d->fxVols.push_back(nullptr);
        d->models.push_back(hestonModel("HESTON_" + ids[i], models[i]));
        corr[i * n + i] = 1.0;
    }
    d->corr = matrixOf(n, corr);
    d->dsc = kDsc;
    auto param = std::make_shared<MonteCarloPricingParameter>("MC");
    param->mcParam.numberOfSimulations = paths;
    param->mcParam.maxNumThreads = threads;
    param->mcParam.numberOfTimeStepsPerYear = 100;
    d->param = param;
    return d;
}

PricingResults::ValueError priced(const std::shared_ptr<const BasePricingData>& data) {
    PricingResults results;
    StochasticVolMonteCarloPricer().priceImpl(results, data);
    return results.getFull(PricingResults::PRICE, "", "");
}

// The closed form for a call on underlying `id` of the data: the Buehler
// spot without dividends is F(T) X(T), X a Heston martingale from 1.
double closedForm(const StochasticVolMonteCarloPricingData& d, std::size_t i, double k, const Heston& h) {
    const double F = d.vols[i]->getForwardCurve()->value(kVal, kExpiry);
    const double DF = kDsc->value(kVal, kExpiry);
    return HestonModel::calcEuropeanCall(k, 1.0, DF, DF, F, h.v0, h.kappa, h.theta, h.sigma, h.rho);
}

// The data priced with a copy of its parameter that simulates `paths` paths.
void withPaths(StochasticVolMonteCarloPricingData& d, std::uint64_t paths) {
    auto p = std::make_shared<MonteCarloPricingParameter>(*d.param);
    p->mcParam.numberOfSimulations = paths;
    d.param = p;
}

const Heston kA{0.04, 0.06, 1.5, 0.4, -0.7};
const Heston kB{0.09, 0.05, 2.0, 0.6, -0.2};

TEST(StochasticVolMonteCarloPricer, CallsAgreeWithTheHestonClosedForm) {
    struct Case {
        const char* name;
        double strike;
        std::uint64_t threads;
        bool twoUnderlyings;  // the call on A inside a product that lists B's total underlying first
    };
    const std::vector<Case> cases = {{"at the money", 103.0, 2, false},
                                     {"in the money, one thread", 90.0, 1, false},
                                     {"out of the money, three threads", 115.0, 3, false},
                                     {"A behind B", 103.0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<StochasticVolMonteCarloPricingData> d;
        if (c.twoUnderlyings) {
            // Underlying B (process 1) differs from A in spot, rate and model;
            // pricing A with B's pieces would miss the closed form by far.
            d = dataOf(call(c.strike, {basket({"B"}), basket({"A"})}, 1), {100.0, 50.0}, {kA, kB}, 0.5, 100000,
                       c.threads);
        } else {
            d = dataOf(call(c.strike, {basket({"A"})}), {100.0}, {kA}, 0.0, 100000, c.threads);
        }
        d->validate();
        const auto mc = priced(d);
        const double exact = closedForm(*d, 0, c.strike, kA);
        ASSERT_GT(mc.second, 0.0);
        EXPECT_LT(mc.second, 0.01 * exact);
        EXPECT_NEAR(mc.first, exact, 3.0 * mc.second) << "exact " << exact << " se " << mc.second;
    }
}

// Surfaces, models and every per-name input are matched to the underlyings
// by name: the data listed B, A prices bit for bit as listed A, B, and a
// call on B alone agrees with B's Heston closed form. The cross
// correlations (spot A with variance B -0.3, spot B with variance A -0.2,
// the variances 0.3, the variance matrix filled above its diagonal only)
// follow their surfaces.
TEST(StochasticVolMonteCarloPricer, NamesInAnyOrder) {
    const double strike = 52.0;
    const auto ab = dataOf(call(strike, {basket({"A"}), basket({"B"})}, 1), {100.0, 50.0}, {kA, kB}, 0.5, 100000);
    ab->sVCorrelations = matrixOf(2, {0.0, -0.3, -0.2, 0.0});
    ab->vVCorrelations = matrixOf(2, {0.0, 0.3, 0.0, 0.0});
    auto ba = std::make_shared<StochasticVolMonteCarloPricingData>(*ab);
    ba->vols = {ab->vols[1], ab->vols[0]};
    ba->models = {ab->models[1], ab->models[0]};
    ba->qtoCorrs = {ab->qtoCorrs[1], ab->qtoCorrs[0]};
    ba->fxVols = {ab->fxVols[1], ab->fxVols[0]};
    ba->sVCorrelations = matrixOf(2, {0.0, -0.2, -0.3, 0.0});
    // Named beside surfaces whose ids say nothing.
    auto named = std::make_shared<StochasticVolMonteCarloPricingData>(*ba);
    named->vols = {surface("VOL-1", 50.0, 0.04), surface("VOL-2", 100.0, 0.03)};
    named->underlyings = {"B", "A"};

    const auto inOrder = priced(ab);
    const double exact = closedForm(*ab, 1, strike, kB);
    EXPECT_NEAR(inOrder.first, exact, 3.0 * inOrder.second) << "exact " << exact << " se " << inOrder.second;
    EXPECT_LT(inOrder.second, 0.02 * exact);
    for (const auto& other : {ba, named}) {
        const auto p = priced(other);
        EXPECT_EQ(p.first, inOrder.first);
        EXPECT_EQ(p.second, inOrder.second);
    }
    // The cross correlations do reach the paths: other values, other prices.
    auto otherCross = std::make_shared<StochasticVolMonteCarloPricingData>(*ab);
    otherCross->sVCorrelations = matrixOf(2, {0.0, -0.1, 0.0, 0.0});
    EXPECT_NE(priced(otherCross).first, inOrder.first);
}

TEST(StochasticVolMonteCarloPricer, ConvertedProductAgreesWithTheClosedForm) {
    const auto option = std::make_shared<EuropeanVanillaSpecification>(
        "OPT", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "A", OptionType::Call, kExpiry, 100.0,
        2.0, "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    const auto d = dataOf(option, {100.0}, {kA}, 0.0, 100000);
    const auto mc = priced(d);
    // The share ratio scales the price and its error.
    const double exact = 2.0 * closedForm(*d, 0, 100.0, kA);
    EXPECT_NEAR(mc.first, exact, 3.0 * mc.second) << "exact " << exact << " se " << mc.second;
}

// The same seed and threads give the same price; other seeds other paths,
// and the default seed 0 the paths that the pricer drew before it read the
// seed (the price recorded then), so stored runs replay.
TEST(StochasticVolMonteCarloPricer, SameSeedAndThreadsSamePriceOtherSeedsOtherPaths) {
    const auto spec = call(100.0, {basket({"A", "B"}, U::AggregationType::WorstOf)});
    const auto d = dataOf(spec, {100.0, 100.0}, {kA, kB}, 0.4);
    const auto first = priced(d);
    EXPECT_EQ(priced(d), first);
    EXPECT_EQ(first.first, 4.7874899231932604) << std::setprecision(17) << first.first;
    // Other seeds, on a smaller pricing: other paths, the same price within
    // the errors, and each seed its own paths again.
    const auto small = dataOf(call(100.0, {basket({"A"})}), {100.0}, {kA}, 0.0, 4000, 2);
    std::vector<PricingResults::ValueError> prices;
    for (const std::uint64_t seed : {0u, 1u, 2u, 12345u}) {
        auto reseeded = std::make_shared<StochasticVolMonteCarloPricingData>(*small);
        auto param = std::make_shared<MonteCarloPricingParameter>(*small->param);
        param->mcParam.rngSeed = seed;
        reseeded->param = param;
        const auto price = priced(reseeded);
        for (const auto& other : prices) {
            EXPECT_NE(price.first, other.first) << seed;
            EXPECT_NEAR(price.first, other.first, 3.0 * std::hypot(price.second, other.second)) << seed;
        }
        prices.push_back(price);
        if (seed == 12345u) {
            EXPECT_EQ(priced(reseeded), price);
        }
    }

    // Through the registry by the data's pricer name, and after a JSON round trip.
    PricingResults results;
    BasePricer::price(results, d);
    EXPECT_EQ(results.getFull(PricingResults::PRICE, "", ""), first);
    EXPECT_EQ(results.getFull(PricingResults::CLEAN_PRICE, "", ""), first);
    const std::shared_ptr<const BasePricingData> base = d;
    EXPECT_EQ(priced(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(TessrinTest::jsonText(base))),
              first);

    // Twice the share ratio, twice the price on the same paths.
    const auto doubled = dataOf(call(100.0, {basket({"A", "B"}, U::AggregationType::WorstOf)}, 0, 2.0),
                                {100.0, 100.0}, {kA, kB}, 0.4);
    const auto two = priced(doubled);
    EXPECT_EQ(two.first, 2.0 * first.first);
    EXPECT_EQ(two.second, 2.0 * first.second);
}

TEST(StochasticVolMonteCarloPricer, CrossCorrelationsGivenOrDerived) {
    const auto spec = call(100.0, {basket({"A", "B"})});
    const double c = 0.4;
    const auto derived = dataOf(spec, {100.0, 100.0}, {kA, kB}, c);
    const auto base = priced(derived);
    // Spot i with variance k: the spot correlation times k's own rho; the
    // variances: the spot correlation times both rhos.
    auto explicitMatrices = std::make_shared<StochasticVolMonteCarloPricingData>(*derived);
    explicitMatrices->sVCorrelations = matrixOf(2, {1.0, kB.rho * c, kA.rho * c, 1.0});
    explicitMatrices->vVCorrelations = matrixOf(2, {1.0, kA.rho * kB.rho * c, kA.rho * kB.rho * c, 1.0});
    EXPECT_EQ(priced(explicitMatrices), base);
    // Given entries are used: uncorrelated variances change the price.
    auto other = std::make_shared<StochasticVolMonteCarloPricingData>(*explicitMatrices);
    other->vVCorrelations = matrixOf(2, {1.0, 0.3, 0.3, 1.0});
    EXPECT_NE(priced(other).first, base.first);
    // The two matrices go to their own places: swapping them changes the price.
    auto swapped = std::make_shared<StochasticVolMonteCarloPricingData>(*explicitMatrices);
    swapped->sVCorrelations = explicitMatrices->vVCorrelations;
    swapped->vVCorrelations = explicitMatrices->sVCorrelations;
    EXPECT_NE(priced(swapped).first, base.first);
}

TEST(StochasticVolMonteCarloPricer, OnlyThePriceIsWritten) {
    auto d = dataOf(call(100.0, {basket({"A"})}), {100.0}, {kA}, 0.0, 2000);
    auto request = std::make_shared<PricingRequest>();
    request->vega_ = true;
    request->crossGamma_ = true;
    d->pricingRequest = request;
    d->qtoCorrs = {-0.3};  // not read without an FX volatility
    PricingResults results;
    StochasticVolMonteCarloPricer().priceImpl(results, d);
    std::vector<std::string> keys;
    for (const auto& r : results.getResults()) keys.push_back(r.first);
    EXPECT_EQ(keys, (std::vector<std::string>{PricingResults::makeKey(PricingResults::CLEAN_PRICE, "", ""),
                                              PricingResults::makeKey(PricingResults::PRICE, "", "")}));
}

TEST(StochasticVolMonteCarloPricer, Errors) {
    struct Case {
        const char* name;
        void (*change)(StochasticVolMonteCarloPricingData&);
        std::string error;
    };
    const std::vector<Case> cases = {
        {"quanto", [](StochasticVolMonteCarloPricingData& d) { d.fxVols[1] = surface("FX", 1.1, 0.0); },
         "Exception Quanto feature not yet implemented for Heston model."},
        {"quanto before delta",
         [](StochasticVolMonteCarloPricingData& d) {
             d.fxVols[0] = surface("FX", 1.1, 0.0);
             auto r = std::make_shared<PricingRequest>();
             r->delta_ = true;
             d.pricingRequest = r;
         },
         "Exception Quanto feature not yet implemented for Heston model."},
        {"delta",
         [](StochasticVolMonteCarloPricingData& d) {
             auto r = std::make_shared<PricingRequest>();
             r->delta_ = true;
             d.pricingRequest = r;
         },
         "Exception Greeks not yet implemented for HESTON model."},
        {"model missing", [](StochasticVolMonteCarloPricingData& d) { d.models[1].reset(); },
         "Exception StochasticVolMonteCarloPricer: no stochastic-volatility model for underlying B of CALL; each "
         "model belongs to the surface at its position"},
        {"too few models", [](StochasticVolMonteCarloPricingData& d) { d.models.pop_back(); },
         "Exception StochasticVolMonteCarloPricer: no stochastic-volatility model for underlying B of CALL; each "
         "model belongs to the surface at its position"},
        {"too few models, the surfaces listed B, A",
         [](StochasticVolMonteCarloPricingData& d) {
             std::swap(d.vols[0], d.vols[1]);
             d.models.pop_back();
         },
         "Exception StochasticVolMonteCarloPricer: no stochastic-volatility model for underlying A of CALL; each "
         "model belongs to the surface at its position"},
        {"too many models",
         [](StochasticVolMonteCarloPricingData& d) { d.models.push_back(d.models[0]); },
         "Exception StochasticVolMonteCarloPricer: 3 models for 2 volatility surfaces of CALL; each model belongs "
         "to the surface at its position"},
        {"too many surfaces",
         [](StochasticVolMonteCarloPricingData& d) {
             d.vols.push_back(surface("C", 100.0, 0.03));
             d.fxVols.push_back(nullptr);
         },
         "Exception LocalVolMonteCarloPricingData: the volatility surface for 'C' belongs to no underlying of CALL"},
        {"an underlying named without its surface",
         [](StochasticVolMonteCarloPricingData& d) { d.underlyings = {"A", "ZQX"}; },
         "Exception LocalVolMonteCarloPricingData: no volatility surface for underlying B of CALL; the surfaces "
         "are for 'A', 'ZQX' (as underlyings names them; set underlyings to the underlying of each surface, in "
         "the order of the surfaces)"},
        {"a cross matrix of another size, the surfaces listed B, A",
         [](StochasticVolMonteCarloPricingData& d) {
             std::swap(d.vols[0], d.vols[1]);
             d.sVCorrelations = matrixOf(3, std::vector<double>(9, 0.0));
         },
         "Exception StochasticVolMonteCarloPricer: the spot-variance correlation matrix is 3 x 3 for 2 "
         "underlyings; it follows the order of the surfaces"},
        {"spot correlation of another size", [](StochasticVolMonteCarloPricingData& d) { d.corr = matrixOf(1, {1.0}); },
         "Exception Error dimension mismatch between stock correlation matrix and number of processes 1 2"},
        {"spot correlation that is not symmetric",
         [](StochasticVolMonteCarloPricingData& d) { d.corr = matrixOf(2, {1.0, 0.9, -0.9, 1.0}); },
         "Exception Correlation matrix must be symmetric, but (1, 0) is -0.9 and (0, 1) is 0.9"},
        {"a model the pricer cannot simulate",
         [](StochasticVolMonteCarloPricingData& d) { d.models[1] = std::make_shared<CIRModel>(); },
         "Exception StochasticVolMonteCarloPricer: model 1 of B: cannot simulate a model of type CIR; a HESTON "
         "model is needed."},
        {"a Heston value that is no number",
         [](StochasticVolMonteCarloPricingData& d) {
             std::dynamic_pointer_cast<const HestonModel>(d.models[0])->getHestonParameters()->volOfVar = NAN;
         },
         "Exception StochasticVolMonteCarloPricer: model 0 of A: the Heston volOfVar is not finite: nan"},
        {"a negative variance",
         [](StochasticVolMonteCarloPricingData& d) {
             auto h = std::dynamic_pointer_cast<const HestonModel>(d.models[1]);
             h->getHestonParameters()->longVariance = -0.04;
         },
         "Exception StochasticVolMonteCarloPricer: model 1 of B: the Heston longVariance is negative: -0.04"},
        {"an infinite initial spot",
         [](StochasticVolMonteCarloPricingData& d) {
             std::dynamic_pointer_cast<const HestonModel>(d.models[0])->getHestonParameters()->initialSpot = INFINITY;
         },
         "Exception StochasticVolMonteCarloPricer: model 0 of A: the Heston initialSpot is not finite: inf"},
        {"quanto correlations of another length than the FX volatilities",
         [](StochasticVolMonteCarloPricingData& d) { d.qtoCorrs.pop_back(); },
         "Exception Number of quanto correlations (1) must equal the number of fx vols (2): give "
         "qtoCorrs and fxVols one entry per volatility surface each (2), in the order of vols (0.0 and "
         "None for an underlying in the product's currency), or leave both empty"},
        {"a quanto correlation that is no number",
         [](StochasticVolMonteCarloPricingData& d) { d.qtoCorrs[1] = NAN; },
         "Exception Quanto correlation 1 must be a finite number in [-1, 1], is nan"},
        {"no paths", [](StochasticVolMonteCarloPricingData& d) { withPaths(d, 0); },
         "Exception numberOfSimulations is 0: no path to average a price over."},
        {"one path, which has no standard error", [](StochasticVolMonteCarloPricingData& d) { withPaths(d, 1); },
         "Exception numberOfSimulations is 1: one path has no standard error; at least 2 paths are needed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = dataOf(call(100.0, {basket({"A", "B"})}), {100.0, 100.0}, {kA, kB}, 0.3, 100);
        c.change(*d);
        PricingResults results;
        EXPECT_RAISES(StochasticVolMonteCarloPricer().priceImpl(results, d), c.error);
        EXPECT_TRUE(results.getResults().empty());
    }
    PricingResults results;
    const std::shared_ptr<const BasePricingData> other = std::make_shared<Black76PricingData>();
    EXPECT_RAISES(StochasticVolMonteCarloPricer().priceImpl(results, other),
                  "Exception Cannot cast pricing data to specific heston mc pricing data.");
    EXPECT_RAISES(StochasticVolMonteCarloPricer().priceImpl(results, nullptr),
                  "Exception Cannot cast pricing data to specific heston mc pricing data.");
    // A plain local-volatility data object is not this pricer's either.
    EXPECT_RAISES(StochasticVolMonteCarloPricer().priceImpl(results, std::make_shared<LocalVolMonteCarloPricingData>()),
                  "Exception Cannot cast pricing data to specific heston mc pricing data.");
}

TEST(StochasticVolMonteCarloPricer, RegisteredUnderItsName) {
    const auto pricer = BasePricer::PricerFactory::Instance().get("StochasticVolMonteCarloPricer");
    ASSERT_TRUE(pricer);
    EXPECT_EQ(pricer->getClassName(), "StochasticVolMonteCarloPricer");
    EXPECT_TRUE(dynamic_cast<StochasticVolMonteCarloPricer*>(pricer->create().get()));
}

// ---- gathering the pricing data from the managers ----

class SvmcSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override {
        return udl == "A" || udl == "B" ? 100.0 : -1.0;
    }
};

// Equities A and B in EUR on flat surfaces, the issuer's discount curve, and
// a calibration storage with a Heston model for each.
struct SvmcStores {
    std::shared_ptr<InMemoryInterface> mkt = std::make_shared<InMemoryInterface>(false);
    std::shared_ptr<InMemoryInterface> env = std::make_shared<InMemoryInterface>(false);
    std::shared_ptr<InMemoryInterface> models = std::make_shared<InMemoryInterface>(false);
    SvmcStores() {
        auto placeholder = std::make_shared<FxForwardCurve>(kVal, 1.0, nullptr, nullptr, nullptr);
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-IR", kVal, 0.02, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.025, DayCounter::Act365Fixed));
        for (const char* id : {"A", "B"}) {
            mkt->addObject(std::make_shared<VolatilitySurface>(std::string(id) + "-VOL", kVal, placeholder,
                                                               DayCounter::Act365Fixed, 0.2));
            auto equity = std::make_shared<EquityUnderlying>(id);
            equity->setCurrency("EUR");
            equity->irKey = "EUR-IR";
            equity->volKey = std::string(id) + "-VOL";
            env->addObject(equity);
        }
        env->addObject(std::make_shared<IssuerDiscountMapping>("ISS:EUR:SENIOR_UNSECURED", "EUR-DSC", ""));
    }
    MarketDataManager manager() const { return MarketDataManager(mkt, env, std::make_shared<SvmcSpots>(), kVal, false); }
    CalibrationStorage storage(bool withB = true) const {
        CalibrationStorage s(kVal, models);
        s.add("A", std::const_pointer_cast<BaseModel>(hestonModel("", kA)));
        if (withB) s.add("B", std::const_pointer_cast<BaseModel>(hestonModel("", kB)));
        return s;
    }
};

// A worst-of on the basket: 100 at expiry after a coupon chance in half a year.
std::shared_ptr<MultiMemoryExpressSpecification> basketOf(const std::vector<std::string>& basket) {
    using Kind = MultiMemoryExpressSpecification::UnderlyingType;
    return std::make_shared<MultiMemoryExpressSpecification>(
        "MME", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), basket,
        std::vector<double>(basket.size(), 0.01), Kind::WorstOf, kExpiry, std::make_shared<PayoffStructure>(100.0),
        100.0, std::vector<double>{1.0}, true, 2.0, std::vector<double>{0.8}, true,
        std::vector<ptime>{kVal + boost::gregorian::days(180)}, std::vector<ptime>{kVal + boost::gregorian::days(182)},
        1.0, "", 0, 0, BaseSpecification::StringMap());
}

std::shared_ptr<const StochasticVolMonteCarloPricingData> gather(CalibrationStorage& storage,
                                                                 const ParameterManager& pm,
                                                                 const std::shared_ptr<const BaseSpecification>& spec,
                                                                 const std::shared_ptr<const PricingRequest>& request) {
    const SvmcStores stores;
    const MarketDataManager mdm = stores.manager();
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    return std::dynamic_pointer_cast<const StochasticVolMonteCarloPricingData>(
        StochasticVolMonteCarloPricer().getPricingData(storage, kVal, spec, mdm, pm, request));
}

// The models come from the storage in the order of the surfaces (ids
// ascending, whatever the basket's order), with the pricer's own parameter,
// the valuation date and the request, so the data validates and prices.
TEST(StochasticVolMonteCarloPricer, PricingDataFromTheManagers) {
    const SvmcStores stores;
    CalibrationStorage storage = stores.storage();
    const ParameterManager pm;
    const auto spec = basketOf({"B", "A"});
    const auto request = std::make_shared<PricingRequest>();
    const auto data = gather(storage, pm, spec, request);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pricer, "StochasticVolMonteCarloPricer");
    EXPECT_EQ(data->valDate, kVal);
    EXPECT_EQ(data->pricingRequest, request);
    EXPECT_EQ(std::dynamic_pointer_cast<const BaseSpecification>(data->spec), spec);
    ASSERT_EQ(data->vols.size(), 2u);
    EXPECT_EQ(data->vols[0]->getObjectId(), "A-VOL");
    EXPECT_EQ(data->vols[1]->getObjectId(), "B-VOL");
    ASSERT_EQ(data->models.size(), 2u);
    EXPECT_EQ(data->models[0]->getObjectId(), "HESTON_A");
    EXPECT_EQ(data->models[1]->getObjectId(), "HESTON_B");
    EXPECT_EQ(data->qtoCorrs, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(data->fxVols.size(), 2u);
    ASSERT_TRUE(data->dsc);
    EXPECT_EQ(data->dsc->getObjectId(), "EUR-DSC");
    ASSERT_TRUE(data->corr);
    EXPECT_EQ((*data->corr)(0, 1), 0.7);
    ASSERT_TRUE(data->param);
    EXPECT_EQ(data->param->getObjectId(), "MonteCarloPricingParameter_HESTON_MultiMemoryExpress");
    EXPECT_EQ(data->sVCorrelations->size1(), 0u);
    EXPECT_EQ(data->vVCorrelations->size1(), 0u);
    EXPECT_FALSE(data->correlationModel);
    EXPECT_NO_THROW(data->validate());
}

TEST(StochasticVolMonteCarloPricer, PricingDataRefusals) {
    const SvmcStores stores;
    const ParameterManager pm;
    const auto request = std::make_shared<PricingRequest>();
    CalibrationStorage storage = stores.storage();
    // A product that does not convert into the rainbow description, and none.
    const auto option = std::make_shared<EuropeanVanillaSpecification>(
        "OPT", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "A", OptionType::Call, kExpiry, 100.0,
        1.0, "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    EXPECT_RAISES(gather(storage, pm, nullptr, request),
                  "Exception LocalVolMonteCarloPricer::price(): Unable to cast specification into rainbow "
                  "specification!");
    // No model for B in the storage: the storage's error passes through.
    const SvmcStores fresh;
    CalibrationStorage onlyA = fresh.storage(false);
    EXPECT_RAISES_STARTING(gather(onlyA, pm, basketOf({"A", "B"}), request), "Exception");
    // The parameter found for this pricer and product type is of another class.
    pm.getParameterInterface()->addObject(std::make_shared<ProductPricingInformationMapping>(
        "MonteCarloPricingParameter_DEFAULT", "LocalVolMonteCarloPricer", "EUROPEAN_PV"));
    pm.getParameterInterface()->addObject(std::make_shared<ProductPricingInformationMapping>(
        "PricingParameter_DEFAULT", "StochasticVolMonteCarloPricer", "EUROPEAN_PV"));
    EXPECT_RAISES(gather(storage, pm, option, request), "Exception Cannot cast parameter to MonteCarloPricingParameter.");
}

// Through the framework once the product type is mapped to this pricer: the
// price is that of the gathered data priced directly.
TEST(StochasticVolMonteCarloPricer, PricesThroughTheFramework) {
    const SvmcStores stores;
    const MarketDataManager mdm = stores.manager();
    ParameterManager pm;
    pm.setPricerType("MULTI_MEMORY_EXPRESS", "StochasticVolMonteCarloPricer");
    CalibrationStorage storage = stores.storage();
    const auto spec = basketOf({"A", "B"});
    const auto request = std::make_shared<PricingRequest>();
    PricingResults results;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        BasePricer::price(results, storage, kVal, spec, mdm, pm, request);
    }
    EXPECT_EQ(results.getInsId(), "MME");
    const auto price = results.getFull(PricingResults::PRICE, "", "");
    EXPECT_GT(price.second, 0.0);
    // Between the final 100 paid in a year and 102 paid in half a year.
    EXPECT_GT(price.first, 100.0 * std::exp(-0.025));
    EXPECT_LT(price.first, 102.0 * std::exp(-0.025 * 182.0 / 365.0));
    EXPECT_EQ(priced(gather(storage, pm, spec, request)), price);
}

// The data's past fixings reach the conversion. A worst performance of 1.04
// on a date a month ago redeemed the certificate: nothing is left to pay.
// Without the fixings the past date fires no barrier and the certificate
// still pays.
TEST(StochasticVolMonteCarloPricer, SeasonedProductUsesThePastFixings) {
    using Kind = MultiMemoryExpressSpecification::UnderlyingType;
    const ptime past = kVal - boost::gregorian::days(30);
    const auto spec = std::make_shared<MultiMemoryExpressSpecification>(
        "MME", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), std::vector<std::string>{"A", "B"},
        std::vector<double>{0.01, 0.01}, Kind::WorstOf, kExpiry, std::make_shared<PayoffStructure>(100.0), 100.0,
        std::vector<double>{1.0, 1.0}, true, 2.0, std::vector<double>{0.8, 0.8}, true,
        std::vector<ptime>{past, kVal + boost::gregorian::days(180)},
        std::vector<ptime>{past + boost::gregorian::days(2), kVal + boost::gregorian::days(182)}, 1.0, "", 0, 0,
        BaseSpecification::StringMap());
    auto d = dataOf(spec, {100.0, 100.0}, {kA, kB}, 0.5, 2000);
    const auto worstAt = [&](double b) {
        FixingMap::Table table;
        table["A"] = {{past}, {110.0}};
        table["B"] = {{past}, {b}};
        d->fixingMap_ = std::make_shared<FixingMap>(table);
        return priced(d);
    };
    EXPECT_EQ(worstAt(104.0), PricingResults::ValueError(0.0, 0.0));
    const auto paid = worstAt(90.0);
    EXPECT_GT(paid.first, 90.0);
    // Without the fixing the past observation is not guessed.
    d->fixingMap_ = std::make_shared<FixingMap>();
    EXPECT_RAISES_STARTING(priced(d), "Exception MME: the observation on " +
                                          boost::gregorian::to_iso_extended_string(past.date()) +
                                          " lies before the valuation date " +
                                          boost::gregorian::to_iso_extended_string(kVal.date()) +
                                          ", but no fixing of A, B on that date is given; give the fixing");
}

// Valued at 00:00 on its last payment date, two days after its last
// observation (its expiry), the certificate is worth exactly what that
// observation left to pay today, with no path simulated: 100 and the coupon
// of 2 when the worst performance redeemed it; the coupon and the one it
// remembers after a miss. One name and a worst-of of two.
TEST(StochasticVolMonteCarloPricer, OnTheLastPaymentDayWhatIsStillOwed) {
    using Kind = MultiMemoryExpressSpecification::UnderlyingType;
    const ptime first = kVal - boost::gregorian::days(184), last = kVal - boost::gregorian::days(2);
    struct Case {
        std::vector<std::string> names;
        double first, last, owed;
    };
    const Case cases[] = {{{"A"}, 90.0, 104.0, 102.0}, {{"A", "B"}, 70.0, 90.0, 4.0}, {{"A", "B"}, 90.0, 70.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names.size()) + " names, owed " + std::to_string(c.owed));
        const std::size_t n = c.names.size();
        const auto spec = std::make_shared<MultiMemoryExpressSpecification>(
            "MME", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), c.names,
            std::vector<double>(n, 0.01), Kind::WorstOf, last, std::make_shared<PayoffStructure>(100.0), 100.0,
            std::vector<double>{1.0, 1.0}, true, 2.0, std::vector<double>{0.8, 0.8}, true,
            std::vector<ptime>{first, last},
            std::vector<ptime>{first + boost::gregorian::days(2), last + boost::gregorian::days(2)}, 1.0, "", 0, 0,
            BaseSpecification::StringMap());
        ASSERT_EQ(spec->getLastPaymentDate(), kVal);
        auto d = dataOf(spec, std::vector<double>(n, 100.0), {kA, kB}, 0.5, 2000);
        FixingMap::Table table;
        // The first name is the worst; a second stands 20 higher.
        for (std::size_t i = 0; i < n; ++i) table[c.names[i]] = {{first, last}, {c.first + 20.0 * i, c.last + 20.0 * i}};
        d->fixingMap_ = std::make_shared<FixingMap>(table);
        const auto price = priced(d);
        EXPECT_NEAR(price.first, c.owed, 1e-12);
        EXPECT_EQ(price.second, 0.0);
    }
}

}  // namespace StochasticVolMonteCarloPricerTestUnit
}  // namespace
