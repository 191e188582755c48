#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/ForwardRateAgreementPricer.h"
#include "Finance/Pricing/ForwardRateAgreementPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ForwardRateAgreementPricerTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;

const ptime kVal(date(2024, 1, 15));

ptime day(int n) { return kVal + boost::posix_time::hours(24 * n); }

std::shared_ptr<F::DiscountCurve> flat(const std::string& id, double rate) {
    return std::make_shared<F::DiscountCurve>(id, kVal, rate, F::DayCounter::Act365Fixed);
}

std::shared_ptr<F::ForwardRateAgreementSpecification> fra(double rate, bool buyer, int start = 90, int end = 270,
                                                          int rateStart = 90, int rateEnd = 270,
                                                          F::DayCounter::Type rateDc = F::DayCounter::Act360) {
    return std::make_shared<F::ForwardRateAgreementSpecification>(
        "FRA1", "ISS", F::SecuritizationLevel::NONE, F::Currency("EUR"), 1e6, rate, buyer, day(start), day(end),
        day(rateStart), day(rateEnd), F::DayCounter::Act360, rateDc, "EUR6M");
}

class EurSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override { return udl == "USDEUR" ? 0.9 : -1.0; }
    double getReferenceFxSpot(const std::string&, const std::string&, const ptime&) const override { return -1.0; }
};

// A market of two EUR curves (discounting and the 6M index) and a USD curve,
// the index with its Libor mapping for issuer ISS, and the USD/EUR spot.
struct Market {
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::DiscountCurve> eur = flat("EUR-OIS", 0.03), eur6m = flat("EUR-6M", 0.035), usd = flat("USD-OIS", 0.05);

    Market() {
        mkt->addObject(eur);
        mkt->addObject(eur6m);
        mkt->addObject(usd);
        env->addObject(std::make_shared<F::DefaultCurrencyMapping>(
            "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}, {"USD", "USD-OIS"}}));
        env->addObject(std::make_shared<F::IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
        env->addObject(std::make_shared<F::IrUnderlying>("USD-OIS", "USD-OIS", "A", "Act360", "ModifiedFollowing"));
        auto cal = std::make_shared<F::SimpleHolidayCalendar>("WEEKENDS");
        env->addObject(std::make_shared<F::LiborIndex>("LiborIndex:EUR6M", Zureduzad::Utilities::Period(0, 6, 0),
                                                       F::DayCounter::Act360,
                                                       F::RollConvention(F::RollConvention::ModifiedFollowing), 2, cal));
        env->addObject(std::make_shared<F::IssuerLiborCurveMapping>("ISS:EUR6M:", "EUR-6M"));
        auto usdeur = std::make_shared<F::FxUnderlying>("USDEUR");
        usdeur->setCurrency("EUR");
        usdeur->setBaseCurrency("USD");
        env->addObject(usdeur);
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("USD:EUR", "USDEUR"));
    }
    F::MarketDataManager manager() const { return F::MarketDataManager(mkt, env, std::make_shared<EurSpots>(), kVal); }
};

// ---- the FRA ----

TEST(ForwardRateAgreementPricer, FairRateAndValueFromDiscountFactorsByHand) {
    const auto dsc = flat("D", 0.03), fwd = flat("F", 0.035);
    const auto DF = [](const std::shared_ptr<F::DiscountCurve>& c, int n) { return c->value(kVal, day(n)); };
    const double tau = 180.0 / 360.0;
    const double fair = (DF(fwd, 90) / DF(fwd, 270) - 1.0) / tau;
    EXPECT_NEAR(F::ForwardRateAgreementPricer::computeFairRate(kVal, fra(0.0, true), fwd), fair, 1e-14);
    // The rate day counter is not read: only the FRA's own.
    EXPECT_NEAR(F::ForwardRateAgreementPricer::computeFairRate(kVal, fra(0.0, true, 90, 270, 90, 270,
                                                                         F::DayCounter::Act365Fixed), fwd),
                fair, 1e-14);

    const double rate = 0.03;
    const double byHand = 1e6 * (fair - rate) * tau / (1.0 + fair * tau) * DF(dsc, 90);
    EXPECT_NEAR(F::ForwardRateAgreementPricer::price(kVal, dsc, fwd, fra(rate, true)), byHand, 1e-12 * 1e6);
    EXPECT_NEAR(F::ForwardRateAgreementPricer::price(kVal, dsc, fwd, fra(rate, false)), -byHand, 1e-12 * 1e6);
    EXPECT_NEAR(F::ForwardRateAgreementPricer::price(kVal, dsc, fwd, fra(fair, true)), 0.0, 1e-12 * 1e6);
    // One curve for both: notional x (F - K) x tau x DF(end).
    EXPECT_NEAR(F::ForwardRateAgreementPricer::price(kVal, fwd, fwd, fra(rate, true)),
                1e6 * (fair - rate) * tau * DF(fwd, 270), 1e-12 * 1e6);
    // A rate period of no length has no fair rate.
    EXPECT_RAISES_STARTING(F::ForwardRateAgreementPricer::computeFairRate(kVal, fra(0.0, true, 90, 270, 90, 90), fwd),
                           "Exception The rate period of the FRA FRA1 has a year fraction of 0");
}

TEST(ForwardRateAgreementPricer, PricesThroughTheFrameworkFromTheIndexCurve) {
    const Market m;
    const auto mdm = m.manager();
    // The default environment maps no pricer to FRAs: the data is gathered by the pricer itself.
    F::ParameterManager defaults;
    F::CalibrationStorage storage;
    const auto request = std::make_shared<F::PricingRequest>();
    F::ForwardRateAgreementPricer pricer;
    const auto data = std::dynamic_pointer_cast<F::ForwardRateAgreementPricingData>(
        pricer.getPricingData(storage, kVal, fra(0.03, true), mdm, defaults, request));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->discountCurve->getObjectId(), m.eur->getObjectId());
    EXPECT_EQ(data->forwardCurve->getObjectId(), m.eur6m->getObjectId());
    EXPECT_TRUE(data->pricer.empty());
    data->valDate = kVal;
    data->pricingRequest = request;
    data->pricer = "ForwardRateAgreementPricer";
    F::PricingResults results;
    F::BasePricer::price(results, data);
    EXPECT_NEAR(results.getPrice(), F::ForwardRateAgreementPricer::price(kVal, m.eur, m.eur6m, fra(0.03, true)), 1e-9);
    EXPECT_NEAR(results.getForward("EUR6M"), F::ForwardRateAgreementPricer::computeFairRate(kVal, fra(0.03, true), m.eur6m),
                1e-15);

    // Refusals.
    EXPECT_RAISES(pricer.getPricingData(storage, kVal, nullptr, mdm, defaults, request),
                  "Exception Cast of spec into ForwardRateAgreementSpecification failed!");
    auto noForward = std::make_shared<F::ForwardRateAgreementPricingData>(*data);
    noForward->forwardCurve = nullptr;
    EXPECT_RAISES(F::BasePricer::price(results, noForward), "Assertion failed forwardCurve must not be null!");
}

// ---- the swap's pricing data from the managers ----

std::shared_ptr<F::InterestRateSwapSpecification> swapOf(const F::InterestRateSwapSpecification::Legs& legs) {
    return std::make_shared<F::InterestRateSwapSpecification>("SWAP1", "ISS", F::SecuritizationLevel::NONE,
                                                              F::Currency("EUR"), day(720), legs, "", 0, 0);
}

TEST(InterestRateSwapPricingData, GatheredPerLegWithCurvesSignsAndFxFactors) {
    const Market m;
    const auto mdm = m.manager();
    const Dates starts{day(0), day(180)}, ends{day(180), day(360)};
    const auto notional = std::make_shared<F::ConstNotionalStructure>(1e6);
    const auto fixedLeg =
        std::make_shared<F::IrFixedLegSpecification>(0.03, notional, starts, ends, ends, F::Currency("EUR"),
                                                     F::DayCounter::ThirtyU360);
    const auto resetting = std::make_shared<F::ResettingNotionalStructure>(F::Currency("USD"), "FX", std::vector<double>(2, 1e6),
                                                                           starts, ends, starts);
    const auto usdFloat = std::make_shared<F::IrFloatLegSpecification>(
        notional, starts, starts, ends, starts, ends, ends, F::Currency("USD"), "EUR6M", "", F::DayCounter::Act360,
        F::DayCounter::Act360, 0.0);
    const auto eurResetting = std::make_shared<F::IrFloatLegSpecification>(
        resetting, starts, starts, ends, starts, ends, ends, F::Currency("EUR"), "EUR6M", "", F::DayCounter::Act360,
        F::DayCounter::Act360, 0.0);
    const auto spec = swapOf({{false, usdFloat}, {true, fixedLeg}, {false, eurResetting}});

    F::ParameterManager params;
    F::CalibrationStorage storage;
    const auto request = std::make_shared<F::PricingRequest>();
    const auto data = std::dynamic_pointer_cast<F::InterestRateSwapPricingData>(
        F::InterestRateSwapPricer().getPricingData(storage, kVal, spec, mdm, params, request));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->swapCurr.toString(), "EUR");
    EXPECT_EQ(data->getClassName(), "BasePricingData");
    ASSERT_EQ(data->legPricingData.size(), 3u);
    const auto& usd = data->legPricingData[0];
    const auto& fixed = data->legPricingData[1];
    const auto& reset = data->legPricingData[2];
    EXPECT_EQ(usd->weight, 1.0);
    EXPECT_EQ(fixed->weight, -1.0);
    EXPECT_DOUBLE_EQ(usd->fxRate, 0.9);
    EXPECT_EQ(fixed->fxRate, 1.0);
    EXPECT_EQ(usd->discountCurve->getObjectId(), m.usd->getObjectId());
    EXPECT_EQ(fixed->discountCurve->getObjectId(), m.eur->getObjectId());
    EXPECT_FALSE(std::dynamic_pointer_cast<const F::InterestRateSwapFloatLegPricingData>(fixed));
    const auto usdFloatData = std::dynamic_pointer_cast<const F::InterestRateSwapFloatLegPricingData>(usd);
    ASSERT_TRUE(usdFloatData);
    EXPECT_EQ(usdFloatData->fixingCurve->getObjectId(), m.eur6m->getObjectId());
    EXPECT_FALSE(usd->fxForwardCurve);
    EXPECT_FALSE(fixed->fxForwardCurve);
    ASSERT_TRUE(reset->fxForwardCurve);
    // Units of the leg currency (EUR) per unit of the notional's currency (USD).
    EXPECT_DOUBLE_EQ(reset->fxForwardCurve->value(kVal, kVal), 0.9);
    EXPECT_EQ(data->param->getObjectId(), "InterestRateSwapPricingParameter_DEFAULT");

    // The whole road: each leg's value times its weight and FX factor.
    F::PricingResults results;
    F::BasePricer::price(results, storage, kVal, spec, mdm, params, request);
    const auto zero = boost::posix_time::hours(0);
    const double expected =
        0.9 * F::InterestRateSwapPricer::price(kVal, m.usd, m.eur6m, nullptr, usdFloat, nullptr, zero, false, 0.0) -
        F::InterestRateSwapPricer::price(kVal, m.eur, nullptr, nullptr, fixedLeg, nullptr, zero, false, 0.0) +
        F::InterestRateSwapPricer::price(kVal, m.eur, m.eur6m, reset->fxForwardCurve, eurResetting, nullptr, zero, false,
                                         0.0);
    EXPECT_NEAR(results.getPrice(), expected, 1e-9);
    EXPECT_EQ(results.curr_, "EUR");

    // Another product class fails before any market data is read.
    EXPECT_RAISES(F::InterestRateSwapPricer().getPricingData(storage, kVal, fra(0.03, true), mdm, params, request),
                  "Exception Cast of spec into InterestRateSwapSpecification failed!");
}

}  // namespace ForwardRateAgreementPricerTestUnit
}  // namespace
