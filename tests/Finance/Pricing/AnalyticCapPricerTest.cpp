#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Finance/Pricing/AnalyticCapPricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/RateOptionMarket.h"
#include "Finance/Specification/CapSpecification.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace AnalyticCapPricerTestUnit {

using namespace RateOptionTest;
using F::CapSpecification;
using F::OptionType;

std::shared_ptr<const CapSpecification> capOn(const std::shared_ptr<const F::IrFloatLegSpecification>& leg,
                                              OptionType::Type type, double strike, bool longPosition = true) {
    return std::make_shared<const CapSpecification>("CAP", "", F::SecuritizationLevel::NONE, leg, type, strike, "", 0,
                                                    0, longPosition);
}

// Semi-annual caplets from 15 July 2024, each fixed two days before its start.
std::shared_ptr<const F::IrFloatLegSpecification> capLeg(
    int periods = 8, const std::shared_ptr<const F::NotionalStructure>& notionalStructure = nullptr) {
    return floatLeg(at(2024, 7, 15), 6, periods, 1.0, 0.0, notionalStructure, boost::posix_time::hours(48));
}

class AnalyticCapPricerTest : public ::testing::Test {
protected:
    std::shared_ptr<const F::DiscountCurve> curve = discountCurve();

    std::shared_ptr<const F::AbstractCapletVolatilitySurface> surface(F::VolatilityType type, double vol) const {
        return std::make_shared<F::CapletVolatilitySurface>(
            "EURIBOR6M", refDate(), type, act365dc(), liborCurveOn(curve),
            std::make_shared<F::RatesVolatilitySurfaceParametrizationFlat>(vol));
    }
    double price(const std::shared_ptr<const CapSpecification>& cap,
                 const std::shared_ptr<const F::AbstractCapletVolatilitySurface>& volSurface,
                 const ptime& valDate = refDate(), const std::shared_ptr<const F::FixingMap>& fixings = nullptr) const {
        F::PricingResults results;
        F::AnalyticCapPricer::price(results, valDate, cap, volSurface, curve, nullptr, nullptr, fixings);
        return results.getPrice();
    }
    // Caplet i of a leg by hand: forward, accrual and discount factor from the
    // curve's discount factors at valDate.
    struct Caplet {
        double forward, accrual, df, expiry, notional;
    };
    Caplet caplet(const F::IrFloatLegSpecification& leg, std::size_t i, const ptime& valDate) const {
        const ptime s = leg.getStartDates()[i], e = leg.getEndDates()[i];
        const double a = act360(s.date(), e.date());
        const double ds = curve->value(valDate, s), de = curve->value(valDate, e);
        return Caplet{(ds / de - 1.0) / a, a, de, act365(valDate, leg.getResetDates()[i]),
                      leg.getNotionalStructure()->getAmount(i)};
    }
};

TEST_F(AnalyticCapPricerTest, AgreesWithTheClosedFormsCapletByCaplet) {
    struct Case {
        F::VolatilityType type;
        double vol;
        OptionType::Type option;
        double strike;
    };
    const auto leg = capLeg();
    for (const Case& c : {Case{F::VolatilityType::LOGNORMAL, 0.3, OptionType::Call, 0.035},
                          Case{F::VolatilityType::LOGNORMAL, 0.2, OptionType::Put, 0.03},
                          Case{F::VolatilityType::NORMAL, 0.009, OptionType::Call, 0.04},
                          Case{F::VolatilityType::NORMAL, 0.006, OptionType::Put, 0.025}}) {
        const double sign = c.option == OptionType::Call ? 1.0 : -1.0;
        double expected = 0.0;
        for (std::size_t i = 0; i < 8; ++i) {
            const Caplet k = caplet(*leg, i, refDate());
            ASSERT_NEAR(k.df, expectedDf(leg->getEndDates()[i]), 1e-15);
            expected += k.notional * k.accrual * k.df *
                        (c.type == F::VolatilityType::LOGNORMAL ? blackByHand(sign, k.forward, c.strike, c.vol, k.expiry)
                                                                : bachelierByHand(sign, k.forward, c.strike, c.vol, k.expiry));
        }
        EXPECT_NEAR(price(capOn(leg, c.option, c.strike), surface(c.type, c.vol)), expected, 1e-12)
            << c.type.toString() << " " << OptionType::toString(c.option);
    }
    // Cap less floor is the floating leg less the fixed one at the strike.
    double swap = 0.0;
    for (std::size_t i = 0; i < 8; ++i) {
        const Caplet k = caplet(*leg, i, refDate());
        swap += k.accrual * k.df * (k.forward - 0.032);
    }
    const auto vol = surface(F::VolatilityType::LOGNORMAL, 0.25);
    EXPECT_NEAR(price(capOn(leg, OptionType::Call, 0.032), vol) - price(capOn(leg, OptionType::Put, 0.032), vol),
                swap, 1e-12);
}

TEST_F(AnalyticCapPricerTest, NotionalsSideAndSingleCaplet) {
    const auto vol = surface(F::VolatilityType::NORMAL, 0.008);
    // Each caplet is weighted by its own period's notional.
    const std::vector<double> amounts{1.0, 2.0, 3.0, 4.0};
    const auto variable = capLeg(4, std::make_shared<const F::VariableNotionalStructure>(amounts));
    double weighted = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto single = floatLeg(variable->getStartDates()[i], 6, 1, 1.0, 0.0, nullptr, boost::posix_time::hours(48));
        ASSERT_EQ(capOn(single, OptionType::Call, 0.03)->getNumCaplets(), 1u);
        weighted += amounts[i] * price(capOn(single, OptionType::Call, 0.03), vol);
    }
    EXPECT_NEAR(price(capOn(variable, OptionType::Call, 0.03), vol), weighted, 1e-12);
    // A short cap is priced short.
    EXPECT_DOUBLE_EQ(price(capOn(capLeg(), OptionType::Call, 0.03, false), vol),
                     -price(capOn(capLeg(), OptionType::Call, 0.03), vol));
    // Exactly PRICE and CLEAN_PRICE.
    F::PricingResults results;
    F::AnalyticCapPricer::price(results, refDate(), capOn(capLeg(), OptionType::Call, 0.03), vol, curve,
                                std::make_shared<F::PricingRequest>(), std::make_shared<F::PricingParameter>("P"));
    EXPECT_EQ(results.getResults().size(), 2u);
    EXPECT_EQ(results.getCleanPrice(), results.getPrice());
}

TEST_F(AnalyticCapPricerTest, FixedCapletsAreValuedFromTheirFixingsAndPaidOnesNotAtAll) {
    // From 15 July 2023: caplet 0 is paid, caplet 1 fixed in January and paid
    // today (paid: a flow on the valuation date counts as paid), caplet 2
    // fixes today, the others later.
    const ptime valDate = at(2024, 7, 15);
    const auto leg = floatLeg(at(2023, 7, 15), 6, 6);
    const double K = 0.015;
    const auto cap = capOn(leg, OptionType::Call, K);
    const auto vol = surface(F::VolatilityType::LOGNORMAL, 0.25);
    const auto fixings = [](std::vector<ptime> dates, std::vector<double> values) {
        return std::make_shared<const F::FixingMap>(F::FixingMap::Table{{"EURIBOR6M", {dates, values}}});
    };
    double later = 0.0;
    for (std::size_t i = 3; i < 6; ++i) {
        const Caplet k = caplet(*leg, i, valDate);
        later += k.accrual * k.df * blackByHand(1.0, k.forward, K, 0.25, k.expiry);
    }
    const Caplet k2 = caplet(*leg, 2, valDate);
    const double a2 = k2.accrual;
    ASSERT_GT(k2.forward, K);
    // Both fixings known: today's payoff on its fixing, whatever the curve says; caplet 1 is worth nothing.
    EXPECT_NEAR(price(cap, vol, valDate, fixings({at(2024, 1, 15), valDate}, {0.045, 0.02})),
                a2 * k2.df * (0.02 - K) + later, 1e-12);
    // Today's fixing not yet there: the intrinsic value on the forward. Caplet 1
    // needs no fixing.
    const double withoutToday = a2 * k2.df * (k2.forward - K) + later;
    EXPECT_NEAR(price(cap, vol, valDate, fixings({at(2024, 1, 15)}, {0.045})), withoutToday, 1e-12);
    EXPECT_NEAR(price(cap, vol, valDate), withoutToday, 1e-12);
    // A rate fixed on an earlier day without its fixing is refused: the next day, caplet 2's.
    const ptime nextDay = at(2024, 7, 16);
    EXPECT_RAISES(price(cap, vol, nextDay, fixings({at(2024, 1, 15)}, {0.045})),
                  "Exception Cap CAP: caplet 2 was fixed on 2024-Jul-15 00:00:00 but no fixing of EURIBOR6M is given "
                  "for that date; give it on the pricing data with setFixings(table), the table holding the row "
                  "(\"EURIBOR6M\", that date, the rate)");
    EXPECT_RAISES_STARTING(price(cap, vol, nextDay), "Exception Cap CAP: caplet 2 was fixed on");

    // Fixed at 11:00: a fixing dated later in the valuation day is the day's
    // fixing and is used; without it the caplet is forecast with its time value.
    const auto late = floatLeg(at(2023, 7, 15), 6, 6, 1.0, 0.0, nullptr, -boost::posix_time::hours(11));
    double lateLater = 0.0;
    for (std::size_t i = 3; i < 6; ++i) {
        const Caplet k = caplet(*late, i, valDate);
        lateLater += k.accrual * k.df * blackByHand(1.0, k.forward, K, 0.25, k.expiry);
    }
    const ptime elevenAm = valDate + boost::posix_time::hours(11);
    EXPECT_NEAR(price(capOn(late, OptionType::Call, K), vol, valDate,
                      fixings({at(2024, 1, 15) + boost::posix_time::hours(11), elevenAm}, {0.045, 0.02})),
                a2 * k2.df * (0.02 - K) + lateLater, 1e-12);
    const Caplet late2 = caplet(*late, 2, valDate);
    EXPECT_NEAR(price(capOn(late, OptionType::Call, K), vol, valDate,
                      fixings({at(2024, 1, 15) + boost::posix_time::hours(11)}, {0.045})),
                a2 * k2.df * blackByHand(1.0, late2.forward, K, 0.25, late2.expiry) + lateLater, 1e-12);
}

TEST_F(AnalyticCapPricerTest, VolatilityTypeChoosesTheFormula) {
    const auto leg = capLeg(2);
    EXPECT_RAISES(price(capOn(leg, OptionType::Call, 0.03), surface(F::VolatilityType::UNDEFINED, 0.2)),
                  "Exception Unknown volatility type: UNDEFINED");
    // The volatility type is refused before the option type is read.
    const auto odd = std::make_shared<const CapSpecification>("CAP", "", F::SecuritizationLevel::NONE, leg,
                                                              OptionType::Bonus, 0.03, "", 0, 0);
    EXPECT_RAISES(price(odd, surface(F::VolatilityType::UNDEFINED, 0.2)),
                  "Exception Unknown volatility type: UNDEFINED");
    // Negative forwards: the normal formula prices them, the lognormal refuses.
    curve = flatCurve(-0.01);
    const Caplet k = caplet(*leg, 0, refDate());
    ASSERT_LT(k.forward, 0.0);
    EXPECT_GT(price(capOn(leg, OptionType::Put, 0.0), surface(F::VolatilityType::NORMAL, 0.005)), 0.0);
    EXPECT_RAISES_STARTING(price(capOn(leg, OptionType::Put, 0.0), surface(F::VolatilityType::LOGNORMAL, 0.2)),
                           "Exception Error: forward must be > 0");
}

TEST_F(AnalyticCapPricerTest, RefusesMissingInputsWithClearErrors) {
    const auto vol = surface(F::VolatilityType::LOGNORMAL, 0.2);
    EXPECT_RAISES(price(nullptr, vol), "Exception Null Pointer for CapSpecification - don't know what to calculate!");
    EXPECT_RAISES(price(capOn(capLeg(), OptionType::Call, 0.03), nullptr),
                  "Exception Cap CAP: no caplet volatility surface given");

    auto data = std::make_shared<F::AnalyticCapPricingData>();
    data->pricer = "AnalyticCapPricer";
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    F::PricingResults results;
    EXPECT_RAISES(F::BasePricer::price(results, data), "Assertion failed spec must not be null!");
    data->spec = capOn(capLeg(), OptionType::Call, 0.03);
    EXPECT_RAISES(F::BasePricer::price(results, data), "Assertion failed volSurface must not be null!");
    data->volSurface = vol;
    EXPECT_RAISES(F::BasePricer::price(results, data), "Assertion failed dscCurve must not be null!");
    EXPECT_TRUE(results.getResults().empty());
    EXPECT_RAISES(F::AnalyticCapPricer().priceImpl(results, nullptr),
                  "Exception Cannot cast pricing data to analytic cap pricing data.");
}

TEST_F(AnalyticCapPricerTest, PricesThroughTheFrameworkWithItsFixingsAndFromItsDump) {
    const ptime valDate = at(2024, 7, 15);
    const RateOptionMarket market(F::VolatilityType::NORMAL, 0.008, 0.01, 0.031);
    const auto mdm = market.manager(valDate);
    const F::ParameterManager parameters;
    F::CalibrationStorage storage;
    auto request = std::make_shared<F::PricingRequest>();
    request->setPricingData(false);
    const auto cap = capOn(floatLeg(at(2023, 7, 15), 6, 6), OptionType::Call, 0.03);

    F::PricingResults results;
    F::BasePricer::price(results, storage, valDate, cap, mdm, parameters, request);
    // The caplets fixed in January and today take the stored fixing.
    const auto expected = std::make_shared<const F::FixingMap>(
        F::FixingMap::Table{{"EURIBOR6M", {{at(2024, 1, 15), valDate}, {0.031, 0.031}}}});
    EXPECT_NEAR(results.getPrice(), price(cap, surface(F::VolatilityType::NORMAL, 0.008), valDate, expected), 1e-12);

    const auto data = F::BasePricer::get(storage, valDate, cap, mdm, parameters, request);
    const auto capData = std::dynamic_pointer_cast<const F::AnalyticCapPricingData>(data);
    ASSERT_TRUE(capData);
    EXPECT_EQ(capData->pricer, "AnalyticCapPricer");
    EXPECT_FALSE(capData->param);
    const std::string text = Zureduzad::Utilities::JsonArchive::toText(std::shared_ptr<const F::BasePricingData>(data));
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::AnalyticCapPricingData\""), std::string::npos);
    const auto replayed = Zureduzad::Utilities::JsonArchive::fromText<F::BasePricingData>(text);
    F::PricingResults again;
    F::BasePricer::price(again, replayed);
    EXPECT_EQ(again.getPrice(), results.getPrice());

    EXPECT_RAISES(F::AnalyticCapPricer().getPricingData(storage, valDate, nullptr, mdm, parameters, request),
                  "Exception Cannot cast spec to cap spec!");
}

}  // namespace AnalyticCapPricerTestUnit
}  // namespace
