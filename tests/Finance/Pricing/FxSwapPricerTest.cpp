#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/FxSwapPricer.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/RateOptionMarket.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace FxSwapPricerTestUnit {

using namespace RatesVolatilityTest;

const ptime kFarDate = at(2026, 1, 15);

std::shared_ptr<const F::FxSwapSpecification> fxSwap(double notional, double spotRate, double forwardRate) {
    return std::make_shared<const F::FxSwapSpecification>("FXS", "", F::SecuritizationLevel::NONE, F::Currency::EUR,
                                                          "EURUSD", refDate(), refDate(), kFarDate, notional,
                                                          spotRate, forwardRate);
}

double value(const std::shared_ptr<const F::DiscountCurve>& ins, const std::shared_ptr<const F::DiscountCurve>& other,
             double fxSpot, const std::shared_ptr<const F::FxSwapSpecification>& spec) {
    F::PricingResults results;
    F::FxSwapPricer::price(results, refDate(), ins, other, fxSpot, spec, nullptr);
    EXPECT_EQ(results.getResults().size(), 2u);
    EXPECT_EQ(results.getCleanPrice(), results.getPrice());
    return results.getPrice();
}

TEST(FxSwapPricerTest, ForwardPointsSatisfyCoveredInterestParity) {
    const auto eur = discountCurve("EUR");
    const auto usd = flatCurve(0.05, "USD");
    const double dfEur = expectedDf(kFarDate), dfUsd = std::exp(-0.05 * act365(refDate(), kFarDate));
    const double spot = 1.085;
    // Outright = spot x DF_other / DF_ins: the currency of the higher rate trades at a discount forward.
    const double points = F::FxSwapPricer::computeFxSwapSpread(refDate(), eur, usd, fxSwap(1.0, spot, 0.0));
    EXPECT_NEAR(points, spot * dfUsd / dfEur - spot, 1e-14);
    EXPECT_LT(points, 0.0);
    // The points scale with the swap's spot rate; the market spot plays no part in them.
    EXPECT_NEAR(F::FxSwapPricer::computeFxSwapSpread(refDate(), eur, usd, fxSwap(1.0, 2 * spot, 0.0)), 2 * points,
                1e-14);
    // Exchanging at the implied outright is worth nothing; one point more is worth its discounted value.
    EXPECT_NEAR(value(eur, usd, spot, fxSwap(1.0, spot, spot + points)), 0.0, 1e-15);
    const double outright = spot + points + 1e-4;
    EXPECT_NEAR(value(eur, usd, spot, fxSwap(1e6, spot, outright)), 1e6 * (dfEur - dfUsd * spot / outright), 1e-8);
    // Equal curves: no points, and an exchange at the spot is worth nothing.
    EXPECT_EQ(F::FxSwapPricer::computeFxSwapSpread(refDate(), eur, eur, fxSwap(1.0, spot, 0.0)), 0.0);
    EXPECT_NEAR(value(eur, eur, spot, fxSwap(1.0, spot, spot)), 0.0, 1e-15);
}

TEST(FxSwapPricerTest, RefusesWhatItCannotPrice) {
    const auto eur = discountCurve("EUR");
    F::PricingResults results;
    auto data = std::make_shared<F::FxSwapPricingData>();
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    data->valDate = refDate();
    // Validation names the first missing member.
    EXPECT_RAISES(data->validate(), "Assertion failed spec must not be null!");
    data->spec = fxSwap(1.0, 1.1, 1.1);
    EXPECT_RAISES(data->validate(), "Assertion failed insDiscountCurve must not be null!");
    data->insDiscountCurve = eur;
    EXPECT_RAISES(data->validate(), "Assertion failed forDiscountCurve must not be null!");
    data->forDiscountCurve = eur;
    EXPECT_RAISES(data->validate(), "Assertion failed fxSpot must be a positive finite number but is 0");
    data->fxSpot = std::nan("");
    EXPECT_RAISES(data->validate(), "Assertion failed fxSpot must be a positive finite number but is nan");
    data->fxSpot = 1.1;
    data->validate();
    F::FxSwapPricer().priceImpl(results, data);
    EXPECT_NEAR(results.getPrice(), 0.0, 1e-15);

    EXPECT_RAISES(F::FxSwapPricer().priceImpl(results, nullptr),
                  "Exception Cast of pricing data  into fx swap pricing data failed!");
    EXPECT_RAISES(value(eur, eur, 1.1, fxSwap(1.0, 1.1, 0.0)),
                  "Exception FX swap FXS: the forward rate must be a finite number other than 0 but is 0");
    EXPECT_RAISES(value(eur, nullptr, 1.1, fxSwap(1.0, 1.1, 1.1)),
                  "Exception FX swap FXS: both discount curves must be given");

    const RateOptionTest::RateOptionMarket market(F::VolatilityType::NORMAL, 0.01, 0.01);
    F::CalibrationStorage storage;
    EXPECT_RAISES(F::FxSwapPricer().getPricingData(storage, refDate(), nullptr, market.manager(refDate()),
                                                   F::ParameterManager(), nullptr),
                  "Exception FxSwap::price: Cast of spec into FxSwapSpecification failed!");
    EXPECT_EQ(F::FxSwapPricer().getClassName(), "FxSwapPricer");
    EXPECT_EQ(F::FxSwapPricer().create()->getClassName(), "FxSwapPricer");
}

// The spot of EURUSD, 1.085.
class EurUsdSpot : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override {
        return udl == "EURUSD" ? 1.085 : -1.0;
    }
};

TEST(FxSwapPricerTest, GathersBothCurvesAndTheSpotOfThePair) {
    const RateOptionTest::RateOptionMarket market(F::VolatilityType::NORMAL, 0.01, 0.01);
    market.mkt->addObject(std::const_pointer_cast<F::DiscountCurve>(flatCurve(0.05, "USD-OIS")));
    market.env->addObject(std::make_shared<F::DefaultCurrencyMapping>(
        "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}, {"USD", "USD-OIS"}}));
    auto fx = std::make_shared<F::FxUnderlying>("EURUSD");
    fx->setCurrency("USD");
    fx->setBaseCurrency("EUR");
    market.env->addObject(fx);
    market.env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("EUR:USD", "EURUSD"));
    const F::MarketDataManager mdm(market.mkt, market.env, std::make_shared<EurUsdSpot>(), refDate());
    F::CalibrationStorage storage;

    const auto data = std::dynamic_pointer_cast<F::FxSwapPricingData>(F::FxSwapPricer().getPricingData(
        storage, refDate(), fxSwap(1.0, 1.085, 1.1), mdm, F::ParameterManager(), nullptr));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->insDiscountCurve->getObjectId(), "EUR-OIS");
    EXPECT_EQ(data->forDiscountCurve->getObjectId(), "USD-OIS");
    EXPECT_EQ(data->fxSpot, 1.085);
    EXPECT_EQ(data->pricer, "");
    EXPECT_TRUE(data->valDate.is_not_a_date_time());
}

}  // namespace FxSwapPricerTestUnit
}  // namespace
