#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/CorrelationObject.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/ProductPricingInformationMapping.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/MultiMemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolMonteCarloPricerTestUnit {

using namespace Zureduzad::Finance;
using Matrix = Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kVal = time_from_string("2024-01-02 00:00:00");
const ptime kOneYear = kVal + boost::gregorian::days(365);
// The bias, in volatility points, that the default steps keep short
// expiries within on steep skews (stated in docs/numerics.md).
constexpr double kShortExpiryBiasBound = 0.3;

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Black-Scholes call on a spot S with forward F = S exp(mu T), discounted
// with D: price and its derivatives in S and sigma, in closed form.
struct BlackCall {
    double price, delta, gamma, vega;
    BlackCall(double S, double K, double T, double mu, double sigma, double D) {
        const double F = S * std::exp(mu * T), sd = sigma * std::sqrt(T);
        const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
        price = D * (F * normCdf(d1) - K * normCdf(d2));
        delta = D * F / S * normCdf(d1);
        gamma = D * F / S * normPdf(d1) / (S * sd);
        vega = D * F * normPdf(d1) * std::sqrt(T);
    }
};

std::shared_ptr<const VolatilitySurface> flatSurface(const std::string& id, double spot, double rate, double sigma) {
    auto ir = std::make_shared<DiscountCurve>(id + "-IR", kVal, rate, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kVal, spot, ir, nullptr, nullptr, nullptr, true);
    return std::make_shared<VolatilitySurface>(id, kVal, fwd, DayCounter::Act365Fixed, sigma);
}

std::shared_ptr<const VolatilitySurface> flatFxSurface(double sigma) {
    auto placeholder = std::make_shared<FxForwardCurve>(kVal, 1.0, nullptr, nullptr, nullptr);
    return std::make_shared<VolatilitySurface>("FX-VOL", kVal, placeholder, DayCounter::Act365Fixed, sigma);
}

std::shared_ptr<const EuropeanVanillaSpecification> call(double strike, double shareRatio = 1.0,
                                                         const std::string& udl = "UDL", const ptime& expiry = kOneYear) {
    return std::make_shared<EuropeanVanillaSpecification>("CALL", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                          Currency("EUR"), udl, OptionType::Call, expiry, strike,
                                                          shareRatio, "", 0, 0, BaseSpecification::StringMap(),
                                                          "EUROPEAN_PV");
}

std::shared_ptr<MonteCarloPricingParameter> mcParameter(std::uint64_t paths, std::uint64_t threads = 1,
                                                        std::uint64_t seed = 7) {
    auto p = std::make_shared<MonteCarloPricingParameter>();
    p->mcParam.numberOfSimulations = paths;
    p->mcParam.maxNumThreads = threads;
    p->mcParam.rngSeed = seed;
    return p;
}

std::shared_ptr<const Matrix> correlation(std::size_t n, double rho) {
    auto m = std::make_shared<Matrix>(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) (*m)(i, i) = 1.0;
    return m;
}

// Pricing data gathered by hand: one flat surface per id (spot 100, rate
// 3%, volatility 25%), no quanto, discounting at 3%.
std::shared_ptr<LocalVolMonteCarloPricingData> handData(const std::shared_ptr<const LocalVolMonteCarloSpecification>& spec,
                                                        const std::vector<std::string>& ids, double rho,
                                                        const std::shared_ptr<const MonteCarloPricingParameter>& param,
                                                        const PricingRequest& request) {
    auto d = std::make_shared<LocalVolMonteCarloPricingData>();
    d->valDate = kVal;
    d->pricingRequest = std::make_shared<PricingRequest>(request);
    d->spec = spec;
    for (const auto& id : ids) d->vols.push_back(flatSurface(id, 100.0, 0.03, 0.25));
    d->qtoCorrs.assign(ids.size(), 0.0);
    d->fxVols.assign(ids.size(), nullptr);
    d->dsc = std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.03, DayCounter::Act365Fixed);
    d->corr = correlation(ids.size(), rho);
    d->param = param;
    return d;
}

PricingResults priced(const std::shared_ptr<const BasePricingData>& data) {
    PricingResults results;
    LocalVolMonteCarloPricer().priceImpl(results, data);
    return results;
}

PricingResults::ValueError entry(const PricingResults& r, PricingResults::ResultType type, const std::string& f1,
                                 const std::string& f2 = "") {
    const auto found = r.getResults().find(PricingResults::makeKey(type, f1, f2));
    EXPECT_NE(found, r.getResults().end()) << PricingResults::makeKey(type, f1, f2);
    return found == r.getResults().end() ? PricingResults::ValueError(NAN, NAN) : found->second;
}

// |value - expected| within three standard errors (and the error is positive).
::testing::AssertionResult withinThreeErrors(const PricingResults::ValueError& v, double expected) {
    if (v.second > 0.0 && std::fabs(v.first - expected) <= 3.0 * v.second) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "value " << v.first << " +- " << v.second << ", expected " << expected
                                         << " (" << (v.first - expected) / v.second << " errors)";
}

PricingRequest allSensitivities() {
    PricingRequest r;
    r.delta_ = r.crossGamma_ = r.vega_ = r.crossVolga_ = true;
    return r;
}

// A worst-of autocallable on A, B and C (spots 100): on each of four quarterly
// dates it redeems at 100 plus the coupons due when the worst performance is
// at least 1, pays a coupon of 2 per date (with memory) when it is at least
// 0.8, and at expiry pays 100, or the worst performance times 100 below 0.6.
std::shared_ptr<MultiMemoryExpressSpecification> worstOfAutocallable(const std::vector<ptime>& couponDates,
                                                                     const std::vector<ptime>& payDates,
                                                                     const ptime& expiry,
                                                                     const std::vector<std::string>& basket = {"A", "B",
                                                                                                               "C"}) {
    using Kind = MultiMemoryExpressSpecification::UnderlyingType;
    const auto finalPayoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 0.6, 0.6000001, 1e6},
                                                               std::vector<double>{0.0, 60.0, 100.0, 100.0});
    const std::size_t n = couponDates.size();
    return std::make_shared<MultiMemoryExpressSpecification>(
        "WOA", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), basket,
        std::vector<double>(basket.size(), 0.01), Kind::WorstOf, expiry, finalPayoff, 100.0, std::vector<double>(n, 1.0),
        true, 2.0, std::vector<double>(n, 0.8), true, couponDates, payDates, 1.0, "", 0, 0,
        BaseSpecification::StringMap());
}

std::shared_ptr<MultiMemoryExpressSpecification> quarterlyAutocallable() {
    std::vector<ptime> dates, pays;
    for (int q = 1; q <= 4; ++q) {
        dates.push_back(kVal + boost::gregorian::days(91 * q));
        pays.push_back(dates.back() + boost::gregorian::days(2));
    }
    return worstOfAutocallable(dates, pays, dates.back());
}

}  // namespace

// ---- gathering the pricing data ----

namespace {
class LvmcSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override {
        return udl == "A" || udl == "B" || udl == "Q" ? 100.0 : -1.0;
    }
};

// A store with equities A and B in EUR and Q in USD, each on its own flat
// surface, the USD/EUR volatility and the discount curve of the issuer.
struct LvmcStores {
    std::shared_ptr<InMemoryInterface> mkt = std::make_shared<InMemoryInterface>(false);
    std::shared_ptr<InMemoryInterface> env = std::make_shared<InMemoryInterface>(false);
    LvmcStores() {
        auto placeholder = std::make_shared<FxForwardCurve>(kVal, 1.0, nullptr, nullptr, nullptr);
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-IR", kVal, 0.02, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("USD-IR", kVal, 0.04, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.025, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<VolatilitySurface>("USDEUR-VOL", kVal, placeholder, DayCounter::Act365Fixed, 0.12));
        const std::tuple<const char*, const char*, double> equities[] = {
            {"A", "EUR", 0.2}, {"B", "EUR", 0.3}, {"Q", "USD", 0.25}};
        for (const auto& e : equities) {
            const std::string id = std::get<0>(e), ccy = std::get<1>(e);
            mkt->addObject(std::make_shared<VolatilitySurface>(id + "-VOL", kVal, placeholder, DayCounter::Act365Fixed,
                                                               std::get<2>(e)));
            auto equity = std::make_shared<EquityUnderlying>(id);
            equity->setCurrency(ccy);
            equity->irKey = ccy + "-IR";
            equity->volKey = id + "-VOL";
            env->addObject(equity);
        }
        auto fx = std::make_shared<FxUnderlying>("USDEUR");
        fx->setCurrency("EUR");
        fx->setBaseCurrency("USD");
        fx->volKey = "USDEUR-VOL";
        env->addObject(fx);
        env->addObject(std::make_shared<CurrencyFxUnderlyingMapping>("USD:EUR", "USDEUR"));
        env->addObject(std::make_shared<IssuerDiscountMapping>("ISS:EUR:SENIOR_UNSECURED", "EUR-DSC", ""));
    }
    MarketDataManager manager() const { return MarketDataManager(mkt, env, std::make_shared<LvmcSpots>(), kVal, false); }
};

std::shared_ptr<MultiMemoryExpressSpecification> basketOf(const std::vector<std::string>& basket) {
    using Kind = MultiMemoryExpressSpecification::UnderlyingType;
    return std::make_shared<MultiMemoryExpressSpecification>(
        "MME", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), basket,
        std::vector<double>(basket.size(), 0.01), Kind::WorstOf, kOneYear, std::make_shared<PayoffStructure>(100.0),
        100.0, std::vector<double>{1.0}, true, 2.0, std::vector<double>{0.8}, true,
        std::vector<ptime>{kVal + boost::gregorian::days(180)}, std::vector<ptime>{kVal + boost::gregorian::days(182)},
        1.0, "", 0, 0, BaseSpecification::StringMap());
}

std::shared_ptr<const LocalVolMonteCarloPricingData> gather(const MarketDataManager& mdm, const ParameterManager& pm,
                                                            const std::shared_ptr<const BaseSpecification>& spec) {
    CalibrationStorage storage;
    const auto data = LocalVolMonteCarloPricer().getPricingData(storage, kVal, spec, mdm, pm,
                                                                std::make_shared<PricingRequest>());
    return std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(data);
}
}  // namespace

TEST(LocalVolMonteCarloPricer, RegisteredUnderItsName) {
    const auto pricer = BasePricer::PricerFactory::Instance().get("LocalVolMonteCarloPricer");
    ASSERT_TRUE(pricer);
    EXPECT_EQ(pricer->getClassName(), "LocalVolMonteCarloPricer");
    EXPECT_TRUE(dynamic_cast<LocalVolMonteCarloPricer*>(pricer->create().get()));
    const ParameterManager pm;
    EXPECT_EQ(pm.getPricerType("MULTI_MEMORY_EXPRESS"), "LocalVolMonteCarloPricer");
}

// A basket in EUR of two EUR underlyings and one in USD: surfaces in id
// order, the quanto inputs only for the USD member, the correlation matrix
// of the manager (its fallback 0.7), the issuer's discount curve and the
// product type's Monte Carlo parameter. The empty id that the basket product
// carries among its underlying ids names no underlying and is skipped.
TEST(LocalVolMonteCarloPricer, PricingDataFromTheManagers) {
    const LvmcStores stores;
    const MarketDataManager mdm = stores.manager();
    const ParameterManager pm;
    const auto spec = basketOf({"Q", "A", "B"});
    ASSERT_EQ(spec->getUdlIds().count(""), 1u);
    std::shared_ptr<const LocalVolMonteCarloPricingData> data;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        data = gather(mdm, pm, spec);
    }
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pricer, "LocalVolMonteCarloPricer");
    EXPECT_EQ(data->valDate, kVal);
    EXPECT_TRUE(data->pricingRequest);
    EXPECT_EQ(std::dynamic_pointer_cast<const BaseSpecification>(data->spec), spec);
    ASSERT_EQ(data->vols.size(), 3u);
    const double sigmas[] = {0.2, 0.3, 0.25};  // A, B, Q
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(data->vols[i]);
        EXPECT_DOUBLE_EQ(data->vols[i]->calcImpliedVol(kVal, kOneYear, 1.0), sigmas[i]) << i;
    }
    EXPECT_EQ(data->qtoCorrs, (std::vector<double>{0.0, 0.0, -0.3}));
    ASSERT_EQ(data->fxVols.size(), 3u);
    EXPECT_FALSE(data->fxVols[0]);
    EXPECT_FALSE(data->fxVols[1]);
    ASSERT_TRUE(data->fxVols[2]);
    EXPECT_DOUBLE_EQ(data->fxVols[2]->calcImpliedVol(kVal, kOneYear, 1.0), 0.12);
    ASSERT_TRUE(data->dsc);
    EXPECT_EQ(data->dsc->getObjectId(), "EUR-DSC");
    ASSERT_TRUE(data->corr);
    ASSERT_EQ(data->corr->size1(), 3u);
    ASSERT_EQ(data->corr->size2(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ((*data->corr)(i, j), i == j ? 1.0 : 0.7);
    ASSERT_TRUE(data->param);
    EXPECT_EQ(data->param->getObjectId(), "MonteCarloPricingParameter_LVMC_MultiMemoryExpress");
    EXPECT_FALSE(data->correlationModel);
    EXPECT_NO_THROW(data->validate());
}

// One underlying gets the 1 x 1 matrix without asking for correlations: a
// stored correlation object, whose queries fail, is not asked then.
TEST(LocalVolMonteCarloPricer, OneUnderlyingAsksForNoCorrelation) {
    const LvmcStores stores;
    stores.mkt->addObject(std::make_shared<CorrelationObject>("DEFAULT_CORRELATION", kVal));
    const MarketDataManager mdm = stores.manager();
    const ParameterManager pm;
    const auto data = gather(mdm, pm, basketOf({"A"}));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->corr->size1(), 1u);
    ASSERT_EQ(data->corr->size2(), 1u);
    EXPECT_EQ((*data->corr)(0, 0), 1.0);
    EXPECT_EQ(data->qtoCorrs, std::vector<double>{0.0});
    EXPECT_RAISES(gather(mdm, pm, basketOf({"A", "B"})), "Exception Not yet implemented!");
}

TEST(LocalVolMonteCarloPricer, PricingDataRefusals) {
    const LvmcStores stores;
    const MarketDataManager mdm = stores.manager();
    const ParameterManager pm;
    // A product that does not convert into the rainbow description, and none.
    const auto barrier = std::make_shared<BarrierSpecification>(
        "BAR", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "A", kOneYear, nullptr,
        std::make_shared<PayoffStructure>(OptionType::Call, 100.0), 1.0, nullptr, "", 0, 0,
        BarrierSpecification::StringMap(), "MULTI_MEMORY_EXPRESS");
    for (const std::shared_ptr<const BaseSpecification>& spec : {std::shared_ptr<const BaseSpecification>(barrier),
                                                                 std::shared_ptr<const BaseSpecification>()}) {
        EXPECT_RAISES(gather(mdm, pm, spec),
                      "Exception LocalVolMonteCarloPricer::price(): Unable to cast specification into rainbow "
                      "specification!");
    }
    // The parameter found for the pricer and product type is of another class.
    pm.getParameterInterface()->addObject(std::make_shared<ProductPricingInformationMapping>(
        "PricingParameter_DEFAULT", "LocalVolMonteCarloPricer", "EUROPEAN_PV"));
    EXPECT_RAISES(gather(mdm, pm, call(100.0, 1.0, "A")), "Exception Cannot cast parameter to MonteCarloPricingParameter.");
    // An unknown underlying: the store's error passes through.
    EXPECT_RAISES_STARTING(gather(mdm, pm, basketOf({"A", "NOPE"})), "Exception");
}

// ---- pricing ----

TEST(LocalVolMonteCarloPricer, PricingRefusals) {
    auto pde = std::make_shared<LocalVolPdePricingData>();
    pde->pricingRequest = std::make_shared<PricingRequest>();
    EXPECT_RAISES(priced(pde), "Exception Cannot cast pricing data to LocalVolMonteCarloPricingData.");
    EXPECT_RAISES(priced(nullptr), "Exception Cannot cast pricing data to LocalVolMonteCarloPricingData.");
    // Stochastic-volatility data would have its Heston models left out: refused, naming its class.
    auto sv = std::make_shared<StochasticVolMonteCarloPricingData>();
    static_cast<LocalVolMonteCarloPricingData&>(*sv) = *handData(call(100.0), {"UDL"}, 0.0, mcParameter(100), PricingRequest());
    sv->pricer = "StochasticVolMonteCarloPricer";
    EXPECT_RAISES(priced(sv), "Exception LocalVolMonteCarloPricer: pricing data of class StochasticVolMonteCarloPricingData "
                              "carries inputs that LocalVolMonteCarloPricer does not read; it takes "
                              "LocalVolMonteCarloPricingData only (the data names the pricer "
                              "StochasticVolMonteCarloPricer)");
    // Surfaces for another number of underlyings than the product has: the
    // one no underlying takes is named.
    auto data = handData(call(100.0), {"UDL", "OTHER"}, 0.0, mcParameter(100), PricingRequest());
    PricingResults results;
    EXPECT_RAISES(priced(data), "Exception LocalVolMonteCarloPricingData: the volatility surface for 'OTHER' belongs "
                                "to no underlying of CALL");
    // Quanto inputs of another length: the scenario builder refuses them.
    data = handData(call(100.0), {"UDL"}, 0.0, mcParameter(100), PricingRequest());
    data->qtoCorrs = {0.0, 0.0};
    EXPECT_RAISES(priced(data),
                  "Exception Number of quanto correlations (2) must equal the number of fx vols (1): give "
                  "qtoCorrs and fxVols one entry per volatility surface each (1), in the order of vols (0.0 and "
                  "None for an underlying in the product's currency), or leave both empty");
}

// Inputs that the simulation cannot use are refused before a path is drawn:
// quanto correlations that are not finite or outside [-1, 1], a correlation
// matrix that is not symmetric or holds a value outside [-1, 1], no paths.
TEST(LocalVolMonteCarloPricer, RefusesQuantoCorrelationsCorrelationsAndPathsItCannotUse) {
    struct Case {
        const char* name;
        std::function<void(LocalVolMonteCarloPricingData&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"infinite quanto correlation", [](LocalVolMonteCarloPricingData& d) { d.qtoCorrs[1] = INFINITY; },
         "Exception Quanto correlation 1 must be a finite number in [-1, 1], is inf"},
        {"quanto correlation that is no number", [](LocalVolMonteCarloPricingData& d) { d.qtoCorrs[0] = NAN; },
         "Exception Quanto correlation 0 must be a finite number in [-1, 1], is nan"},
        {"quanto correlation above 1", [](LocalVolMonteCarloPricingData& d) { d.qtoCorrs[0] = 5.0; },
         "Exception Quanto correlation 0 must be a finite number in [-1, 1], is 5"},
        {"one FX volatility for two underlyings",
         [](LocalVolMonteCarloPricingData& d) {
             d.qtoCorrs.pop_back();
             d.fxVols.pop_back();
         },
         "Exception Number of fxVols (1) must equal number of underlyings (2) or equal to zero: give "
         "qtoCorrs and fxVols one entry per volatility surface each (2), in the order of vols (0.0 and "
         "None for an underlying in the product's currency), or leave both empty"},
        {"correlation matrix that is not symmetric",
         [](LocalVolMonteCarloPricingData& d) {
             auto m = std::make_shared<Matrix>(*d.corr);
             (*m)(1, 0) = -0.9;
             (*m)(0, 1) = 0.9;
             d.corr = m;
         },
         "Exception Correlation matrix must be symmetric, but (1, 0) is -0.9 and (0, 1) is 0.9"},
        {"correlation outside [-1, 1]", [](LocalVolMonteCarloPricingData& d) { d.corr = correlation(2, 1.5); },
         "Exception Correlation (0, 1) must be a finite number in [-1, 1], is 1.5"},
        {"no paths", [](LocalVolMonteCarloPricingData& d) { d.param = mcParameter(0); },
         "Exception numberOfSimulations is 0: no path to average a price over."},
        // One path gives a mean but no standard error (its variance is 0 / 0).
        {"one path", [](LocalVolMonteCarloPricingData& d) { d.param = mcParameter(1); },
         "Exception numberOfSimulations is 1: one path has no standard error; at least 2 paths are needed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = handData(basketOf({"A", "B"}), {"A", "B"}, 0.3, mcParameter(200), PricingRequest());
        c.change(*d);
        PricingResults results;
        EXPECT_RAISES(LocalVolMonteCarloPricer().priceImpl(results, d), c.error);
        EXPECT_EQ(results.getResults().count(PricingResults::makeKey(PricingResults::PRICE, "", "")), 0u);
    }
}

// The same refusals hold for a saved pricing file whose numbers were changed
// before it was read back: a quanto correlation of 5, a matrix whose lower
// triangle disagrees with its upper one.
TEST(LocalVolMonteCarloPricer, RefusesEditedSavedData) {
    const std::shared_ptr<const BasePricingData> saved =
        handData(basketOf({"A", "B"})->convertIntoRainbowSpecification(nullptr), {"A", "B"}, 0.3, mcParameter(200),
                 PricingRequest());
    const std::string text = TessrinTest::jsonText(saved);
    PricingResults results;
    ASSERT_NO_THROW(LocalVolMonteCarloPricer().priceImpl(results, TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(text)));
    const auto edited = [&](const std::function<void(rapidjson::Value&, rapidjson::Document::AllocatorType&)>& edit) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        edit(doc["v"]["ptr_wrapper"]["data"], doc.GetAllocator());
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        return TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(out.GetString());
    };
    EXPECT_RAISES(LocalVolMonteCarloPricer().priceImpl(
                      results, edited([](rapidjson::Value& d, rapidjson::Document::AllocatorType&) { d["qtoCorrs"][0] = 5.0; })),
                  "Exception Quanto correlation 0 must be a finite number in [-1, 1], is 5");
    EXPECT_RAISES(LocalVolMonteCarloPricer().priceImpl(
                      results, edited([](rapidjson::Value& d, rapidjson::Document::AllocatorType&) { d["corr"][1][0] = -0.9; })),
                  "Exception Correlation matrix must be symmetric, but (1, 0) is -0.9 and (0, 1) is 0.3");
}

namespace {
// A product that converts into the rainbow description of another product.
class ConvertsInto : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    explicit ConvertsInto(std::shared_ptr<RainbowSpecification> into) : into_(std::move(into)) {
        objId_ = "ODD";
        udlIds_["UDL"] = "";
    }
    std::string getClassName() const override { return "ConvertsInto"; }
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>&) const override {
        return into_;
    }

private:
    std::shared_ptr<RainbowSpecification> into_;
};
}  // namespace

// A conversion that gives no description, or one on other underlyings, is
// refused before anything is simulated.
TEST(LocalVolMonteCarloPricer, ConversionsThatCannotBePriced) {
    auto data = handData(std::make_shared<ConvertsInto>(nullptr), {"UDL"}, 0.0, mcParameter(100), PricingRequest());
    EXPECT_RAISES(priced(data), "Exception LocalVolMonteCarloPricer::priceImpl(): the conversion of ODD into a rainbow "
                                "specification gave none");
    data->spec = std::make_shared<ConvertsInto>(call(100.0, 1.0, "OTHER")->convertIntoRainbowSpecification(nullptr));
    EXPECT_RAISES(priced(data), "Exception LocalVolMonteCarloPricer::priceImpl(): the rainbow specification of ODD is "
                                "on other underlyings than the product");
    data->spec = std::make_shared<ConvertsInto>(call(100.0)->convertIntoRainbowSpecification(nullptr));
    EXPECT_GT(priced(data).getPrice(), 0.0);
}

// A European call under a flat volatility: the price, delta, gamma and vega
// agree with the Black-Scholes closed form within three standard errors; the
// results carry spot and forward, and PRICE equals CLEAN_PRICE.
TEST(LocalVolMonteCarloPricer, EuropeanCallAgreesWithBlackScholes) {
    PricingRequest request;
    request.delta_ = request.vega_ = true;
    const auto param = mcParameter(60000, 2, 11);
    param->spotShift = 0.02;
    param->volShift = 0.01;
    const auto data = handData(call(105.0), {"UDL"}, 0.0, param, request);
    const PricingResults r = priced(data);
    const BlackCall exact(100.0, 105.0, 1.0, 0.03, 0.25, std::exp(-0.03));
    EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::PRICE, ""), exact.price));
    EXPECT_EQ(entry(r, PricingResults::CLEAN_PRICE, ""), entry(r, PricingResults::PRICE, ""));
    EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::DELTA, "UDL"), exact.delta));
    EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::GAMMA, "UDL", "UDL"), exact.gamma));
    EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::VEGA, "UDL"), 0.01 * exact.vega));
    // The errors are those of a 60,000-path estimate, not of a degenerate one.
    EXPECT_LT(entry(r, PricingResults::PRICE, "").second, 0.01 * exact.price);
    EXPECT_LT(entry(r, PricingResults::DELTA, "UDL").second, 0.02 * exact.delta);
    EXPECT_EQ(entry(r, PricingResults::SPOT, "UDL"), PricingResults::ValueError(100.0, 0.0));
    EXPECT_NEAR(entry(r, PricingResults::FORWARD, "UDL").first, 100.0 * std::exp(0.03), 1e-9);
    EXPECT_EQ(entry(r, PricingResults::FORWARD, "UDL").second, 0.0);
    // No cross sensitivities and no volga beyond the one underlying's.
    for (const auto& e : r.getResults()) EXPECT_EQ(e.first.find("OTHER"), std::string::npos);
    EXPECT_FALSE(r.cashflowSlices_);
}

// A basket may hold a member short: the call struck at 0 on the spread
// basket A - B is the option to exchange B for A, whose value Margrabe's
// formula gives for lognormal forwards: D (F_A N(d1) - F_B N(d2)) with
// d1,2 = (ln(F_A / F_B) +- s^2 T / 2) / (s sqrt(T)) and
// s^2 = s_A^2 + s_B^2 - 2 rho s_A s_B.
TEST(LocalVolMonteCarloPricer, SpreadBasketAgreesWithMargrabe) {
    using U = RainbowUnderlyingSpec;
    constexpr double max = std::numeric_limits<double>::max();
    const double sA = 0.25, sB = 0.35, rho = 0.4, T = 1.0;
    auto spread = std::make_shared<U>(std::vector<std::string>{"A", "B"}, std::vector<double>{1.0, -1.0},
                                      std::vector<double>(), std::vector<double>(), std::vector<double>{1, 1},
                                      std::vector<double>{1, 1}, max, -max, 0.0, U::ReferenceValueType::None,
                                      U::TimeAggregationType::None, U::Dates(), 0.0, U::TimeAggregationType::None,
                                      U::Dates(), U::PastFixings(), U::AggregationType::Basket);
    // Paid at expiry when the spread is at least 0: the spread itself.
    auto payoff = std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.0, 1.0}), std::vector<double>{0.0, 1.0},
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR);
    auto barrier = std::make_shared<RainbowBarrierSpec>(kOneYear, kOneYear, std::vector<ptime>(), 0.0, max, 0,
                                                        RainbowBarrierSpec::Activations(), true, payoff, nullptr,
                                                        kOneYear, ptime(), 0.0);
    const auto exchange = std::make_shared<RainbowSpecification>(
        "EXCH", "ISS", "SENIOR_UNSECURED", "EUR", kOneYear, RainbowSpecification::Barriers{barrier},
        RainbowSpecification::Underlyings{spread});
    const auto data = handData(exchange, {"A", "B"}, rho, mcParameter(100000, 2), PricingRequest());
    data->vols = {flatSurface("A", 100.0, 0.03, sA), flatSurface("B", 95.0, 0.01, sB)};
    const PricingResults r = priced(data);

    const double FA = 100.0 * std::exp(0.03 * T), FB = 95.0 * std::exp(0.01 * T);
    const double s = std::sqrt(sA * sA + sB * sB - 2.0 * rho * sA * sB) * std::sqrt(T);
    const double d1 = std::log(FA / FB) / s + 0.5 * s, d2 = d1 - s;
    const double exact = std::exp(-0.03 * T) * (FA * normCdf(d1) - FB * normCdf(d2));
    const auto price = entry(r, PricingResults::PRICE, "");
    EXPECT_TRUE(withinThreeErrors(price, exact));
    EXPECT_LT(price.second, 0.01 * exact);
}

// Flat volatilities of 300 % and 400 %, above the old cap of the local
// variance (250 %, at which both priced the same without a word): a put
// (whose payoff is bounded, so that its standard error is a fair one) agrees
// with Black at the volatility of the surface.
TEST(LocalVolMonteCarloPricer, VeryHighFlatVolatilitiesAgreeWithBlack) {
    const auto put = std::make_shared<EuropeanVanillaSpecification>(
        "PUT", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Put, kOneYear, 100.0,
        1.0, "", 0, 0, BaseSpecification::StringMap(), "EUROPEAN_PV");
    for (double sigma : {3.0, 4.0}) {
        auto d = handData(put, {"UDL"}, 0.0, mcParameter(20000, 2, 5), PricingRequest());
        d->vols[0] = flatSurface("UDL", 100.0, 0.03, sigma);
        const PricingResults r = priced(d);
        // Put from call by parity: D (K - F) + call.
        const BlackCall c(100.0, 100.0, 1.0, 0.03, sigma, std::exp(-0.03));
        const double exact = c.price - std::exp(-0.03) * (100.0 * std::exp(0.03) - 100.0);
        EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::PRICE, ""), exact)) << sigma;
    }
}

// An underlying in USD paid in EUR: the quanto drift moves the forward by
// exp(-rho sigma sigmaFx T); the price agrees with Black on that forward,
// discounted in EUR.
TEST(LocalVolMonteCarloPricer, QuantoCallAgreesWithTheQuantoClosedForm) {
    const auto param = mcParameter(60000, 2, 5);
    auto data = handData(call(100.0), {"UDL"}, 0.0, param, PricingRequest());
    data->vols = {flatSurface("UDL", 100.0, 0.04, 0.25)};
    data->dsc = std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.02, DayCounter::Act365Fixed);
    data->fxVols = {flatFxSurface(0.12)};
    struct Case {
        double rho;
    };
    for (const Case& c : {Case{-0.3}, Case{0.6}}) {
        SCOPED_TRACE(c.rho);
        data->qtoCorrs = {c.rho};
        const PricingResults r = priced(data);
        const BlackCall exact(100.0, 100.0, 1.0, 0.04 - c.rho * 0.25 * 0.12, 0.25, std::exp(-0.02));
        EXPECT_TRUE(withinThreeErrors(entry(r, PricingResults::PRICE, ""), exact.price));
        // The adjustment is many errors wide: without it the test would fail.
        const BlackCall plain(100.0, 100.0, 1.0, 0.04, 0.25, std::exp(-0.02));
        EXPECT_GT(std::fabs(exact.price - plain.price), 6.0 * entry(r, PricingResults::PRICE, "").second);
    }
}

// The share ratio scales price, sensitivities and their errors, not spot and
// forward; with cash-flow dates the results carry the base function's
// slices, whose mean is the unscaled price.
TEST(LocalVolMonteCarloPricer, ShareRatioAndCashflowSlices) {
    PricingRequest request;
    request.delta_ = true;
    request.cashflowTimes_ = {kOneYear};
    const auto one = priced(handData(call(100.0, 1.0), {"UDL"}, 0.0, mcParameter(4000), request));
    const auto two = priced(handData(call(100.0, -2.0), {"UDL"}, 0.0, mcParameter(4000), request));
    for (const auto& e : one.getResults()) {
        const auto& other = two.getResults().at(e.first);
        if (e.first.rfind("SPOT", 0) == 0 || e.first.rfind("FORWARD", 0) == 0) {
            EXPECT_EQ(other, e.second) << e.first;
        } else {
            EXPECT_DOUBLE_EQ(other.first, -2.0 * e.second.first) << e.first;
            EXPECT_DOUBLE_EQ(other.second, 2.0 * e.second.second) << e.first;
        }
    }
    ASSERT_TRUE(one.cashflowSlices_);
    ASSERT_EQ(one.cashflowSlices_->cashflowSlices.size(), 1u);
    const auto& slice = one.cashflowSlices_->cashflowSlices[0];
    ASSERT_EQ(slice.size(), 4000u);
    double sum = 0.0;
    for (double x : slice) sum += x;
    EXPECT_NEAR(sum / slice.size(), one.getPrice(), 1e-9 * one.getPrice());
}

// A fixed seed and thread count give bit-identical results, call after call
// and from new objects; another seed gives other paths.
TEST(LocalVolMonteCarloPricer, FixedSeedAndThreadsRepeatBitForBit) {
    for (std::uint64_t threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        const auto param = mcParameter(3000, threads, 42);
        const auto data = handData(quarterlyAutocallable(), {"A", "B", "C"}, 0.5, param, allSensitivities());
        const PricingResults first = priced(data);
        EXPECT_EQ(first.getResults().size(), 2u + 3u + 6u + 3u + 6u + 3u + 3u);
        for (int run = 0; run < 2; ++run) {
            const auto again = handData(quarterlyAutocallable(), {"A", "B", "C"}, 0.5,
                                        mcParameter(3000, threads, 42), allSensitivities());
            EXPECT_EQ(priced(again).getResults(), first.getResults());
        }
        const PricingResults otherSeed = priced(handData(quarterlyAutocallable(), {"A", "B", "C"}, 0.5,
                                                         mcParameter(3000, threads, 43), allSensitivities()));
        EXPECT_NE(otherSeed.getPrice(), first.getPrice());
    }
}

// A span shorter than a year gets at least a year's steps: the density
// asked for is raised to them; a year and longer keep theirs.
TEST(LocalVolMonteCarloPricer, ShortSpansGetAtLeastAYearsSteps) {
    struct Case {
        std::vector<double> times;
        std::uint64_t asked, expected;
    };
    const Case cases[] = {
        {{0.0, 45.0 / 365.0}, 50, 406},       // ceil(50 * 365 / 45)
        {{0.0, 91.0 / 365.0}, 50, 201},       // ceil(50 * 365 / 91)
        {{0.0, 0.25}, 12, 48},                // 12 steps over a quarter
        {{0.25, 0.5}, 200, 800},              // the span counts, not the last time
        {{0.0, 0.5, 1.0}, 50, 50},            // a year keeps its grid
        {{0.0, 3.0}, 50, 50},
        {{0.0, 1e-7}, 50, PathGeneration::PathGeneratorParameter::kMaxTimeStepsPerYear},
    };
    for (const Case& c : cases) {
        PathGeneration::PathGeneratorParameter asked;
        asked.numberOfTimeStepsPerYear = c.asked;
        asked.numberOfSimulations = 1234;
        const auto p = LocalVolMonteCarloPricer::gridParameter(asked, c.times);
        EXPECT_EQ(p.numberOfTimeStepsPerYear, c.expected) << c.times.back();
        EXPECT_EQ(p.numberOfSimulations, 1234u);
        // The path generator's grid asks for span x density points: at least
        // the density asked for when the span is short.
        const double span = c.times.back() - c.times.front();
        if (span < 1.0 && c.expected < PathGeneration::PathGeneratorParameter::kMaxTimeStepsPerYear) {
            EXPECT_GE(static_cast<std::uint64_t>(span * static_cast<double>(p.numberOfTimeStepsPerYear)), c.asked);
        }
    }
}

// SSVI surfaces (gamma 0.5) over a spot of 100 without rates or dividends:
// at the money `atm` at the expiries `days` from the valuation date.
std::shared_ptr<const VolatilitySurface> ssviSurface(const std::vector<int>& days, const std::vector<double>& atm,
                                                     double rho, double eta) {
    auto ir = std::make_shared<DiscountCurve>("UDL-IR", kVal, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, nullptr, nullptr, nullptr, true);
    std::vector<ptime> expiries;
    for (int d : days) expiries.push_back(kVal + boost::gregorian::days(d));
    return std::make_shared<VolatilitySurface>("UDL", kVal, fwd, DayCounter::Act365Fixed, expiries, atm, rho, eta, 0.5);
}

struct ShortSkewCase {
    const char* name;
    std::shared_ptr<const VolatilitySurface> surface;
};

// At the default steps the Euler scheme's bias, of first order in the step,
// stays within kShortExpiryBiasBound volatility points on steep short skews
// from 45 days on: the out-of-the-money options at 70 to 130 reprice the
// surface's own volatilities (Black's price at the surface's volatility)
// within that and three standard errors. The surfaces: rho -0.7, eta 1 at
// 30/22/18/24 % at 3, 6, 12 and 24 months, and a steeper one, rho -0.85,
// eta 1.05 at 35/27/22/20/22 % at 1, 3, 6, 12 and 24 months, whose calls
// at 110 come out 0.21 and 0.24 points high on 400,000 paths at 45 and 91
// days (0.27 at 182 days), beyond the 0.2 once stated. Stepped at 50
// a year, the 45-day put at 70 on the first came out about a point low.
class LocalVolMonteCarloShortExpiries : public testing::TestWithParam<ShortSkewCase> {};

TEST_P(LocalVolMonteCarloShortExpiries, RepriceASteepSkewAtTheDefaultSteps) {
    const auto& surface = GetParam().surface;
    const double bound = kShortExpiryBiasBound;
    for (int days : {45, 91}) {
        const ptime expiry = kVal + boost::gregorian::days(days);
        const double T = days / 365.0;
        for (double K : {70.0, 80.0, 90.0, 100.0, 110.0, 120.0, 130.0}) {
            const bool isCall = K >= 100.0;
            const auto spec = std::make_shared<EuropeanVanillaSpecification>(
                "OTM", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL",
                isCall ? OptionType::Call : OptionType::Put, expiry, K, 1.0, "", 0, 0, BaseSpecification::StringMap(),
                "EUROPEAN_PV");
            auto data = handData(spec, {"UDL"}, 0.0, mcParameter(100000, 2, 23), PricingRequest());
            data->vols = {surface};
            data->dsc = std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.0, DayCounter::Act365Fixed);
            const auto price = entry(priced(data), PricingResults::PRICE, "");
            const double sigma = surface->calcImpliedVol(kVal, expiry, K / 100.0);
            const BlackCall black(100.0, K, T, 0.0, sigma, 1.0);
            const double exact = isCall ? black.price : black.price - (100.0 - K);
            const double vegaPerPoint = 0.01 * black.vega;
            EXPECT_LT(std::fabs(price.first - exact), bound * vegaPerPoint + 3.0 * price.second)
                << days << " days, strike " << K << ": " << (price.first - exact) / vegaPerPoint
                << " points off the surface's " << sigma << " (error " << price.second / vegaPerPoint << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SsviSurfaces, LocalVolMonteCarloShortExpiries,
    testing::Values(ShortSkewCase{"Rho07", ssviSurface({91, 182, 365, 730}, {0.30, 0.22, 0.18, 0.24}, -0.7, 1.0)},
                    ShortSkewCase{"Rho085", ssviSurface({30, 91, 182, 365, 730}, {0.35, 0.27, 0.22, 0.20, 0.22},
                                                        -0.85, 1.05)}),
    [](const testing::TestParamInfo<ShortSkewCase>& info) { return std::string(info.param.name); });

// A correlation model in the data replaces the matrix: a constant model of
// correlation 0.6 over a data matrix of 0 prices as the data matrix 0.6 does.
TEST(LocalVolMonteCarloPricer, CorrelationModelOfTheDataIsUsed) {
    const auto spec = quarterlyAutocallable();
    auto withModel = handData(spec, {"A", "B", "C"}, 0.0, mcParameter(2000), PricingRequest());
    withModel->correlationModel = std::make_shared<CorrelationModelConstant>(*correlation(3, 0.6));
    const auto withMatrix = handData(spec, {"A", "B", "C"}, 0.6, mcParameter(2000), PricingRequest());
    const auto independent = handData(spec, {"A", "B", "C"}, 0.0, mcParameter(2000), PricingRequest());
    EXPECT_EQ(priced(withModel).getResults(), priced(withMatrix).getResults());
    EXPECT_NE(priced(withModel).getPrice(), priced(independent).getPrice());
}

// A pairwise local-correlation model between a base matrix of 0.5 and a
// worst-case matrix of 0 correlates as the constant model of 0.5 when its
// function weighs the base fully and as that of 0 when it weighs the worst
// case fully: price, deltas and vegas agree within three standard errors of
// their difference (the scenario builder bumps the local model for them).
TEST(LocalVolMonteCarloPricer, LocalCorrelationModelOfConstantCorrelation) {
    PricingRequest request;
    request.delta_ = request.vega_ = true;
    const auto param = mcParameter(8000, 2, 21);
    param->spotShift = param->volShift = 0.01;
    const std::vector<std::string> ids{"A", "B", "C"};
    auto agree = [](const PricingResults::ValueError& a, const PricingResults::ValueError& b) {
        return std::fabs(a.first - b.first) <= 3.0 * std::hypot(a.second, b.second);
    };
    std::map<double, double> prices;
    for (double weight : {1.0, 0.0}) {
        SCOPED_TRACE(weight);
        const double rho = 0.5 * weight;
        const auto constant = priced(handData(quarterlyAutocallable(), ids, rho, param, request));
        auto local = std::make_shared<CorrelationModelLocalPairwise>(
            *correlation(3, 0.5), *correlation(3, 0.0), ids,
            Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.5, 1.5}), std::vector<double>(3, 100.0));
        local->addLocalCorrelationFunction(0.0, Matrix(2, 2, weight));
        auto data = handData(quarterlyAutocallable(), ids, 0.5, param, request);
        data->correlationModel = local;
        PricingResults withLocal;
        {
            TessrinTest::LogCapture quiet(Zureduzad::ERROR);
            testing::internal::CaptureStdout();
            withLocal = priced(data);
            testing::internal::GetCapturedStdout();
        }
        prices[weight] = withLocal.getPrice();
        EXPECT_TRUE(agree(entry(withLocal, PricingResults::PRICE, ""), entry(constant, PricingResults::PRICE, "")));
        for (const auto& id : ids) {
            EXPECT_TRUE(agree(entry(withLocal, PricingResults::DELTA, id), entry(constant, PricingResults::DELTA, id)))
                << id;
            EXPECT_TRUE(agree(entry(withLocal, PricingResults::VEGA, id), entry(constant, PricingResults::VEGA, id)))
                << id;
        }
    }
    // The data's matrix (0.5) is not what correlates the paths.
    EXPECT_GT(std::fabs(prices[1.0] - prices[0.0]), 0.1);
}

// The worst-of autocallable with every sensitivity: the keys the request asks
// for (lower triangles only), and for three identical underlyings with equal
// correlations equal deltas, gammas and vegas within their errors. (Its
// delta may be negative: an early redemption ends a coupon of 8% a year.)
TEST(LocalVolMonteCarloPricer, WorstOfAutocallableWithAllSensitivities) {
    const auto param = mcParameter(20000, 2, 3);
    param->spotShift = 0.01;
    param->volShift = 0.01;
    const PricingResults r = priced(handData(quarterlyAutocallable(), {"A", "B", "C"}, 0.5, param, allSensitivities()));
    const std::vector<std::string> ids{"A", "B", "C"};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const auto gammaKey = PricingResults::makeKey(PricingResults::GAMMA, ids[i], ids[j]);
            const auto volgaKey = PricingResults::makeKey(PricingResults::VOLGA, ids[i], ids[j]);
            EXPECT_EQ(r.getResults().count(gammaKey), j <= i ? 1u : 0u) << gammaKey;
            EXPECT_EQ(r.getResults().count(volgaKey), j <= i ? 1u : 0u) << volgaKey;
        }
    const double price = r.getPrice();
    EXPECT_GT(price, 80.0);
    EXPECT_LT(price, 106.0);
    auto sameWithinErrors = [](const PricingResults::ValueError& a, const PricingResults::ValueError& b) {
        return std::fabs(a.first - b.first) <= 3.0 * std::hypot(a.second, b.second);
    };
    for (PricingResults::ResultType type : {PricingResults::DELTA, PricingResults::VEGA}) {
        const auto a = entry(r, type, "A");
        EXPECT_GT(a.second, 0.0);
        for (const char* other : {"B", "C"}) EXPECT_TRUE(sameWithinErrors(a, entry(r, type, other))) << other;
    }
    EXPECT_TRUE(sameWithinErrors(entry(r, PricingResults::GAMMA, "B", "A"), entry(r, PricingResults::GAMMA, "C", "B")));
}

// ---- seasoned products ----

namespace {
// Coupon dates a month ago (paid two days later) and in three and nine
// months, the expiry.
std::shared_ptr<MultiMemoryExpressSpecification> seasonedAutocallable() {
    return worstOfAutocallable({kVal - boost::gregorian::days(30), kVal + boost::gregorian::days(91),
                                kVal + boost::gregorian::days(273)},
                               {kVal - boost::gregorian::days(28), kVal + boost::gregorian::days(93),
                                kVal + boost::gregorian::days(275)},
                               kVal + boost::gregorian::days(273));
}

std::shared_ptr<FixingMap> fixingsOf(const std::vector<std::tuple<std::string, ptime, double>>& rows) {
    FixingMap::Table table;
    for (const auto& r : rows) {
        table[std::get<0>(r)].first.push_back(std::get<1>(r));
        table[std::get<0>(r)].second.push_back(std::get<2>(r));
    }
    return std::make_shared<FixingMap>(table);
}
}  // namespace

// The past fixings of the data reach the conversion. A worst performance of
// 1.04 a month ago redeemed the certificate (and paid it since): nothing is
// left to pay. At 0.9 the coupon was paid, at 0.7 it was missed and the
// memory adds it to every later coupon, so on the same paths the certificate
// is worth more. Without the fixings no barrier of the past date fires, the
// later coupons are never switched on, and the price is neither.
TEST(LocalVolMonteCarloPricer, SeasonedProductUsesThePastFixings) {
    const ptime past = kVal - boost::gregorian::days(30);
    auto data = handData(seasonedAutocallable(), {"A", "B", "C"}, 0.5, mcParameter(4000), PricingRequest());
    auto worstAt = [&](double b) {
        data->fixingMap_ = fixingsOf({{"A", past, 110.0}, {"B", past, b}, {"C", past, 121.0}});
        return priced(data);
    };
    const PricingResults redeemed = worstAt(104.0);
    EXPECT_EQ(redeemed.getPrice(), 0.0);
    EXPECT_EQ(redeemed.getPriceStdError(), 0.0);

    const PricingResults paid = worstAt(90.0), missed = worstAt(70.0);
    EXPECT_GT(paid.getPrice(), 80.0);
    EXPECT_GT(missed.getPrice() - paid.getPrice(), 1.0);
    // Without the fixings the past observation is refused, not dropped (it
    // once priced as if the coupon had been missed).
    data->fixingMap_ = std::make_shared<FixingMap>();
    EXPECT_RAISES_STARTING(priced(data), "Exception WOA: the observation on 2023-12-03 lies before the valuation "
                                         "date 2024-01-02, but no fixing of A, B, C on that date is given; give the "
                                         "fixing");

    // Converting with the same fixings as a table prices the same.
    auto table = std::make_shared<FixingTable>();
    table->add("A", past, 110.0);
    table->add("B", past, 90.0);
    table->add("C", past, 121.0);
    PricingResults byHand;
    LocalVolMonteCarloPricer::price(byHand, kVal, seasonedAutocallable()->convertIntoRainbowSpecification(table),
                                    data->vols, data->qtoCorrs, data->fxVols, data->dsc,
                                    std::make_shared<CorrelationModelConstant>(*data->corr), PricingRequest(),
                                    *data->param);
    EXPECT_EQ(byHand.getResults(), paid.getResults());

    // A member without a fixing on a date another member has is refused.
    data->fixingMap_ = fixingsOf({{"A", past, 110.0}, {"C", past, 121.0}});
    EXPECT_RAISES_STARTING(priced(data), "Assertion failed no fixing of B on ");
}

// Valued at 00:00 on its last payment date, two days after its last
// observation, the certificate is worth what that observation left to pay on
// this day, undiscounted and exactly (no path is simulated, nothing moves
// with the spot): 100 and the coupon of 2 when the worst performance
// redeemed it, the coupon alone at 0.9 (the final 100 was paid on the
// observation day), and at 0.9 after three misses at 0.7 the coupon with
// the three it remembers. The same for one name and for a worst-of of three.
TEST(LocalVolMonteCarloPricer, OnTheLastPaymentDayWhatIsStillOwed) {
    std::vector<ptime> dates, pays;
    for (int q : {275, 184, 93, 2}) {
        dates.push_back(kVal - boost::gregorian::days(q));
        pays.push_back(dates.back() + boost::gregorian::days(2));
    }
    ASSERT_EQ(pays.back(), kVal);
    struct Case {
        const char* name;
        double earlier, last, owed;
    };
    const Case cases[] = {{"redeemed", 90.0, 104.0, 102.0},
                          {"coupon", 90.0, 90.0, 2.0},
                          {"coupon with memory", 70.0, 90.0, 8.0},
                          {"nothing", 90.0, 70.0, 0.0}};
    const std::vector<std::vector<std::string> > baskets{{"A"}, {"A", "B", "C"}};
    PricingRequest request;
    request.delta_ = true;
    for (const auto& basket : baskets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(basket.size()) + " names");
            std::vector<std::tuple<std::string, ptime, double> > rows;
            for (std::size_t d = 0; d < dates.size(); ++d)
                for (std::size_t i = 0; i < basket.size(); ++i) {
                    // The worst member decides; the others stand higher.
                    const double worst = d + 1 == dates.size() ? c.last : c.earlier;
                    rows.emplace_back(basket[i], dates[d], i == 0 ? worst : worst + 15.0);
                }
            auto data = handData(worstOfAutocallable(dates, pays, dates.back(), basket), basket, 0.5,
                                 mcParameter(1000, 2), request);
            data->fixingMap_ = fixingsOf(rows);
            const PricingResults r = priced(data);
            EXPECT_NEAR(r.getPrice(), c.owed, 1e-12);
            EXPECT_EQ(r.getPriceStdError(), 0.0);
            for (const auto& id : basket) EXPECT_NEAR(entry(r, PricingResults::DELTA, id).first, 0.0, 1e-9) << id;
        }
}

// Valued on its expiry date without a fixing of that day, a call is worth
// its payoff on the spot, exactly: the spot decides, so delta is that of the
// payoff (1 in the money, 0 out of it) and gamma 0, all without a path.
TEST(LocalVolMonteCarloPricer, OnItsExpiryACallIsItsPayoffOnTheSpot) {
    PricingRequest request;
    request.delta_ = true;
    const auto param = mcParameter(1000, 2);
    param->spotShift = 0.01;
    for (double strike : {90.0, 110.0}) {
        SCOPED_TRACE(strike);
        const PricingResults r = priced(handData(call(strike, 1.0, "UDL", kVal), {"UDL"}, 0.0, param, request));
        const bool in = strike < 100.0;
        EXPECT_NEAR(r.getPrice(), in ? 100.0 - strike : 0.0, 1e-12);
        EXPECT_EQ(r.getPriceStdError(), 0.0);
        EXPECT_NEAR(entry(r, PricingResults::DELTA, "UDL").first, in ? 1.0 : 0.0, 1e-9);
        EXPECT_NEAR(entry(r, PricingResults::GAMMA, "UDL", "UDL").first, 0.0, 1e-7);
    }
}

TEST(LocalVolMonteCarloPricer, FixingTableOfTheFixingMap) {
    EXPECT_FALSE(LocalVolMonteCarloPricer::fixingTableOf(nullptr));
    EXPECT_FALSE(LocalVolMonteCarloPricer::fixingTableOf(std::make_shared<FixingMap>()));
    const ptime d1 = kVal - boost::gregorian::days(2), d2 = kVal - boost::gregorian::days(1);
    const auto table = LocalVolMonteCarloPricer::fixingTableOf(fixingsOf({{"A", d1, 1.0}, {"A", d2, 2.0}, {"B", d1, 3.0}}));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 3u);
    std::vector<ptime> dates;
    std::vector<double> values;
    table->get(dates, values, "A");
    EXPECT_EQ(dates, (std::vector<ptime>{d1, d2}));
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
    // Dates and values of different lengths are refused.
    FixingMap::Table ragged;
    ragged["A"] = {{d1, d2}, {1.0}};
    EXPECT_RAISES_STARTING(LocalVolMonteCarloPricer::fixingTableOf(std::make_shared<FixingMap>(ragged)),
                           "Exception LocalVolMonteCarloPricer: the fixings of A hold 2 dates and 1 values");
}

// Through the framework: the multi-memory-express is mapped to this pricer,
// whose data prices as the data gathered by hand.
TEST(LocalVolMonteCarloPricer, PricesThroughTheFramework) {
    const LvmcStores stores;
    const MarketDataManager mdm = stores.manager();
    const ParameterManager pm;
    const auto param = std::dynamic_pointer_cast<const MonteCarloPricingParameter>(
        pm.getPricingParameter("LocalVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS"));
    ASSERT_TRUE(param);
    const auto spec = basketOf({"A", "B", "Q"});
    auto request = std::make_shared<PricingRequest>();
    request->delta_ = true;
    PricingResults results;
    CalibrationStorage storage;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        BasePricer::price(results, storage, kVal, spec, mdm, pm, request);
    }
    EXPECT_EQ(results.getInsId(), "MME");
    const auto price = entry(results, PricingResults::PRICE, "");
    EXPECT_GT(price.second, 0.0);
    // Between the final 100 paid in a year and 102 paid in half a year.
    EXPECT_GT(price.first, 100.0 * std::exp(-0.025));
    EXPECT_LT(price.first, 102.0 * std::exp(-0.025 * 182.0 / 365.0));
    for (const char* id : {"A", "B", "Q"}) {
        EXPECT_EQ(entry(results, PricingResults::SPOT, id).first, 100.0) << id;
        EXPECT_GT(entry(results, PricingResults::DELTA, id).first, 0.0) << id;
    }
    std::shared_ptr<const LocalVolMonteCarloPricingData> data;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        data = gather(mdm, pm, spec);
    }
    PricingResults again;
    LocalVolMonteCarloPricer::price(again, kVal, spec->convertIntoRainbowSpecification(nullptr), data->vols,
                                    data->qtoCorrs, data->fxVols, data->dsc,
                                    std::make_shared<CorrelationModelConstant>(*data->corr), *request, *param);
    EXPECT_EQ(again.getPrice(), results.getPrice());
}

// Two cash dividends of 2 going ex 700 ms apart, which the day counter's
// whole seconds give one year fraction, price as one dividend of 4 going ex
// with the later one, on the Monte Carlo road (the same paths) and on
// Black-76, within 1e-7 (2e-9 seen), also with the later one going ex at
// the expiry (flat 25 %, 3 %, a one-year call at 100): the dividends of one
// second read alike on every road (the local-volatility PDE had refused
// them).
TEST(LocalVolMonteCarloPricer, ExDatesUnderASecondApartPriceAsOneDividendOfTheirSum) {
    auto ir = std::make_shared<DiscountCurve>("IR", kVal, 0.03, DayCounter::Act365Fixed);
    auto surface = [&](const std::vector<ptime>& ex, double cash) {
        const std::size_t n = ex.size();
        auto div = std::make_shared<DividendTable>("DIV", kVal, ex, std::vector<double>(n, 0.0),
                                                   std::vector<double>(n, cash), std::vector<double>(n, 1.0), ex);
        auto fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, nullptr, div, nullptr, false);
        return std::make_shared<VolatilitySurface>("UDL", kVal, fwd, DayCounter::Act365Fixed, 0.25);
    };
    auto prices = [&](const std::shared_ptr<const VolatilitySurface>& vol) {
        PricingResults mc, black;
        LocalVolMonteCarloPricer::price(mc, kVal, call(100.0)->convertIntoRainbowSpecification(nullptr), {vol}, {0.0},
                                        {nullptr}, ir, std::make_shared<CorrelationModelConstant>(*correlation(1, 1.0)),
                                        PricingRequest(), *mcParameter(20000));
        Black76Pricer::price(black, kVal, call(100.0), vol, ir, PricingRequest(), PricingParameter());
        return std::make_pair(mc.getPrice(), black.getPrice());
    };
    for (const ptime& last : {kVal + boost::gregorian::days(120) + boost::posix_time::hours(12), kOneYear}) {
        const auto one = prices(surface({last}, 4.0));
        const auto pair = prices(surface({last - boost::posix_time::milliseconds(700), last}, 2.0));
        EXPECT_NEAR(pair.first, one.first, 1e-7) << last;
        EXPECT_NEAR(pair.second, one.second, 1e-7) << last;
    }
}

}  // namespace LocalVolMonteCarloPricerTestUnit
}  // namespace
