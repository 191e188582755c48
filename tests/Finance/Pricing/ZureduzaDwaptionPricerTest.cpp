#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/RateOptionMarket.h"
#include "Finance/Pricing/ZureduzaDwaptionPricer.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ZureduzaDwaptionPricerTestUnit {

using namespace RateOptionTest;
using F::SwaptionSpecification;
using SwapLegs = F::InterestRateSwapSpecification::Legs;

const ptime kExercise = at(2025, 1, 13);
const ptime kSwapStart = at(2025, 1, 15);

std::shared_ptr<const SwaptionSpecification> swaptionOn(
    const SwapLegs& legs, bool longPosition = true, std::size_t exercises = 1,
    SwaptionSpecification::SettlementMethod::Type method = SwaptionSpecification::SettlementMethod::PHYSICAL) {
    const auto swap = std::make_shared<const F::InterestRateSwapSpecification>(
        "SWAP", "", F::SecuritizationLevel::NONE, F::Currency::EUR, at(2030, 1, 15), legs, "", 0, 0);
    std::vector<SwaptionSpecification::Exercise> ex;
    for (std::size_t k = 0; k < exercises; ++k)
        ex.emplace_back(kExercise + boost::gregorian::years(static_cast<int>(k)), kSwapStart, swap, false);
    return std::make_shared<const SwaptionSpecification>("SWPT", "", F::Currency::EUR, F::SecuritizationLevel::NONE,
                                                         ex, std::vector<SwaptionSpecification::Payment>(), method,
                                                         "EUR5Y", "", longPosition);
}

// The holder pays fixed (payer) or receives it, on a 5-year swap from kSwapStart.
std::shared_ptr<const SwaptionSpecification> swaption(bool payer, double strike, double amount = 1.0,
                                                      bool longPosition = true) {
    return swaptionOn({{payer, fixedLeg(kSwapStart, 5, strike, amount)},
                       {!payer, floatLeg(kSwapStart, 6, 10, amount)}},
                      longPosition);
}

class ZureduzaDwaptionPricerTest : public ::testing::Test {
protected:
    std::shared_ptr<const F::AbstractSwaptionVolatilityCube> cube(F::VolatilityType type, double vol,
                                                                   const std::shared_ptr<const F::DiscountCurve>& c) {
        return std::make_shared<F::SwaptionVolatilityCube>(
            "EUR5Y", refDate(), type, act365dc(), swapCurveOn(c),
            std::make_shared<F::RatesVolatilityCubeParametrizationFlat>(vol));
    }
    double price(const std::shared_ptr<const SwaptionSpecification>& spec,
                 const std::shared_ptr<const F::AbstractSwaptionVolatilityCube>& volCube,
                 const ptime& valDate = refDate()) {
        F::PricingResults results;
        F::ZureduzaDwaptionPricer::price(results, valDate, spec, volCube, nullptr, nullptr, nullptr);
        return results.getPrice();
    }
    // Annuity and forward swap rate from the curve's discount factors: the
    // floating leg, each rate over its own period, is worth DF(start) - DF(end).
    static std::pair<double, double> annuityAndRate(const std::function<double(const ptime&)>& df) {
        double annuity = 0.0;
        for (int k = 0; k < 5; ++k)
            annuity += act365(kSwapStart + boost::gregorian::years(k), kSwapStart + boost::gregorian::years(k + 1)) *
                       df(kSwapStart + boost::gregorian::years(k + 1));
        return {annuity, (df(kSwapStart) - df(at(2030, 1, 15))) / annuity};
    }
};

TEST_F(ZureduzaDwaptionPricerTest, AgreesWithTheClosedFormsOnTheCurvesAnnuityAndSwapRate) {
    const auto byHand = annuityAndRate(expectedDf);
    const double A = byHand.first, S = byHand.second, T = act365(refDate(), kExercise);
    struct Case {
        F::VolatilityType type;
        double vol;
        bool payer;
        double strike;
    };
    for (const Case& c : {Case{F::VolatilityType::LOGNORMAL, 0.2, true, 0.03},
                          Case{F::VolatilityType::LOGNORMAL, 0.35, false, 0.04},
                          Case{F::VolatilityType::NORMAL, 0.008, true, 0.035},
                          Case{F::VolatilityType::NORMAL, 0.012, false, 0.02}}) {
        const double sign = c.payer ? 1.0 : -1.0;
        const double expected = A * (c.type == F::VolatilityType::LOGNORMAL ? blackByHand(sign, S, c.strike, c.vol, T)
                                                                            : bachelierByHand(sign, S, c.strike, c.vol, T));
        const double got = price(swaption(c.payer, c.strike), cube(c.type, c.vol, discountCurve()));
        EXPECT_NEAR(got, expected, 1e-12) << c.type.toString() << " payer " << c.payer << " strike " << c.strike;
        EXPECT_GT(got, 0.0);
    }
    // Payer less receiver is the forward swap: A (S - K), for either model.
    for (const auto type : {F::VolatilityType::LOGNORMAL, F::VolatilityType::NORMAL}) {
        const auto volCube = cube(type, type == F::VolatilityType::LOGNORMAL ? 0.25 : 0.01, discountCurve());
        EXPECT_NEAR(price(swaption(true, 0.033), volCube) - price(swaption(false, 0.033), volCube), A * (S - 0.033),
                    1e-12);
    }
}

TEST_F(ZureduzaDwaptionPricerTest, NotionalSideAndLegOrder) {
    const auto volCube = cube(F::VolatilityType::LOGNORMAL, 0.2, discountCurve());
    const double unit = price(swaption(true, 0.03), volCube);
    EXPECT_NEAR(price(swaption(true, 0.03, 2e6), volCube), 2e6 * unit, 1e-12 * 2e6);
    // A short position is priced short.
    EXPECT_DOUBLE_EQ(price(swaption(true, 0.03, 1.0, false), volCube), -unit);
    // The order of the legs in the swap does not matter.
    EXPECT_DOUBLE_EQ(price(swaptionOn({{false, floatLeg(kSwapStart, 6, 10)}, {true, fixedLeg(kSwapStart, 5, 0.03)}}),
                           volCube),
                     unit);
    // Exactly two entries, PRICE and CLEAN_PRICE.
    F::PricingResults results;
    F::ZureduzaDwaptionPricer::price(results, refDate(), swaption(true, 0.03), volCube, discountCurve(),
                                     std::make_shared<F::PricingRequest>(), nullptr);
    EXPECT_DOUBLE_EQ(results.get(F::PricingResults::CLEAN_PRICE, "", ""), unit);
    EXPECT_EQ(results.getResults().size(), 2u);
}

TEST_F(ZureduzaDwaptionPricerTest, OnlyVanillaEuropeanSwaptionsArePriced) {
    const auto volCube = cube(F::VolatilityType::LOGNORMAL, 0.2, discountCurve());
    const auto fixed = fixedLeg(kSwapStart, 5, 0.03);
    const auto floating = floatLeg(kSwapStart, 6, 10);
    const std::vector<std::shared_ptr<const SwaptionSpecification>> refused = {
        swaptionOn({{true, fixed}, {false, floating}}, true, 2),                                 // Bermudan
        swaptionOn({{true, fixed}, {false, floating}, {false, floating}}),                       // three legs
        swaptionOn({{true, fixed}, {true, floating}}),                                           // both paid
        swaptionOn({{true, fixed}, {false, fixedLeg(kSwapStart, 5, 0.02)}}),                     // two fixed legs
        swaptionOn({{true, fixed}, {false, floatLeg(kSwapStart, 6, 10, 1.0, 1e-4)}}),            // a spread
        swaptionOn({{true, fixedLeg(kSwapStart, 5, 0.03, 1.0 + 1e-12)}, {false, floating}}),     // notionals differ
        swaptionOn({{true, fixed}, {false, floatLeg(at(2025, 1, 16), 6, 10)}}),                  // starts differ
        swaptionOn({{true, fixed},
                    {false, floatLeg(kSwapStart, 6, 10, 1.0, 0.0,
                                     std::make_shared<const F::VariableNotionalStructure>(std::vector<double>(10, 1.0)))}}),
    };
    for (std::size_t k = 0; k < refused.size(); ++k)
        EXPECT_RAISES(price(refused[k], volCube), "Exception Not a vanilla European swaption!") << "case " << k;
}

TEST_F(ZureduzaDwaptionPricerTest, VolatilityTypeChoosesTheFormula) {
    // A curve with negative rates gives a negative forward swap rate: the
    // normal formula prices it, the lognormal one refuses it.
    const auto negative = flatCurve(-0.01);
    const auto byHand = annuityAndRate([&negative](const ptime& d) { return negative->value(refDate(), d); });
    ASSERT_LT(byHand.second, 0.0);
    EXPECT_NEAR(price(swaption(false, -0.005), cube(F::VolatilityType::NORMAL, 0.01, negative)),
                byHand.first * bachelierByHand(-1.0, byHand.second, -0.005, 0.01, act365(refDate(), kExercise)),
                1e-12);
    EXPECT_RAISES_STARTING(price(swaption(false, 0.01), cube(F::VolatilityType::LOGNORMAL, 0.2, negative)),
                           "Exception Error: forward must be > 0");
    EXPECT_RAISES(price(swaption(true, 0.03), cube(F::VolatilityType::UNDEFINED, 0.2, discountCurve())),
                  "Exception Unknown volatility type: UNDEFINED");
}

// At its exercise instant a swaption is worth what exercising gives: the
// payer its forward swap's value, the receiver out of the money nothing.
// After that instant it has expired, later that day as on the days after:
// 0, with the expiry message and its next steps (the full road and
// price(data) say the same through the specification's expiry).
TEST_F(ZureduzaDwaptionPricerTest, AtItsExerciseInstantTheSwaptionIsWorthItsIntrinsicValueAndExpiredAfterIt) {
    const auto curve = discountCurve();
    const auto volCube = cube(F::VolatilityType::NORMAL, 0.01, curve);
    const auto byHand = annuityAndRate([&](const ptime& d) { return curve->value(kExercise, d); });
    EXPECT_NEAR(price(swaption(true, 0.03), volCube, kExercise), byHand.first * (byHand.second - 0.03), 1e-12);
    EXPECT_EQ(price(swaption(false, 0.03), volCube, kExercise), 0.0);
    struct After {
        ptime valDate;
        std::string hint;
    };
    const std::string sameDay =
        " It expired earlier on the valuation day: a date given without a time of day is 00:00; give the expiry its "
        "time of day to value the trade up to that instant.";
    for (const After& after : {After{kExercise + boost::posix_time::hours(10), sameDay}, After{at(2025, 1, 14), ""}}) {
        F::PricingResults results;
        F::ZureduzaDwaptionPricer::price(results, after.valDate, swaption(true, 0.03), volCube, nullptr, nullptr,
                                         nullptr);
        EXPECT_EQ(results.getPrice(), 0.0);
        EXPECT_EQ(results.message_, "Valuation Date after the instrument expiry! SWPT expired on 2025-Jan-13 00:00:00, "
                                    "before the valuation date " +
                                        boost::posix_time::to_simple_string(after.valDate) + "; priced at 0." +
                                        after.hint + " An exercised swaption is valued as the swap it exercised into.");
    }
}

// A cash-settled swaption pays at the swap's start the swap's value computed
// from the settlement rate alone: Black on the forward swap rate times the
// cash annuity at that rate, discounted from the start. The annuities are
// computed here from their formulas; the unadjusted par yield in its closed
// form (1 - (1 + S/m)^-n) / S.
TEST_F(ZureduzaDwaptionPricerTest, EachCashSettlementMethodPaysAgainstItsOwnAnnuity) {
    using Method = SwaptionSpecification::SettlementMethod;
    const auto byHand = annuityAndRate(expectedDf);
    const double S = byHand.second, T = act365(refDate(), kExercise), dfStart = expectedDf(kSwapStart);
    double cash = 0.0, adjusted = 0.0, compounded = 1.0;
    for (int k = 0; k < 5; ++k) {
        const ptime begin = kSwapStart + boost::gregorian::years(k), end = kSwapStart + boost::gregorian::years(k + 1);
        const double tau = act365(begin, end);
        cash += tau * std::pow(1.0 + S, -act365(kSwapStart, end));
        compounded *= 1.0 + tau * S;
        adjusted += tau / compounded;
    }
    const double unadjusted = (1.0 - std::pow(1.0 + S, -5.0)) / S;
    struct Case {
        Method::Type method;
        double annuity;
    };
    const auto volCube = cube(F::VolatilityType::LOGNORMAL, 0.3, discountCurve());
    const auto fixed = fixedLeg(kSwapStart, 5, 0.0295, 1e7);
    const auto floating = floatLeg(kSwapStart, 6, 10, 1e7);
    for (const Case& c : {Case{Method::PHYSICAL, byHand.first}, Case{Method::CASH, cash * dfStart},
                          Case{Method::PAR_YIELD_ADJUSTED, adjusted * dfStart},
                          Case{Method::PAR_YIELD_UNADJUSTED, unadjusted * dfStart}}) {
        for (const bool payer : {true, false}) {
            const double expected = 1e7 * c.annuity * blackByHand(payer ? 1.0 : -1.0, S, 0.0295, 0.3, T);
            const SwapLegs legs = {{payer, fixed}, {!payer, floating}};
            const double bought = price(swaptionOn(legs, true, 1, c.method), volCube);
            EXPECT_NEAR(bought, expected, 1e-9 * expected) << Method::toString(c.method) << " payer " << payer;
            EXPECT_EQ(price(swaptionOn(legs, false, 1, c.method), volCube), -bought) << Method::toString(c.method);
        }
    }
    // The cash annuities are not the curve's: on this rising curve each one
    // differs from it by more than the tolerance above.
    for (const double a : {cash, adjusted, unadjusted}) EXPECT_GT(std::fabs(a * dfStart / byHand.first - 1.0), 1e-5);
}

TEST_F(ZureduzaDwaptionPricerTest, TheUnadjustedParYieldCountsPeriodsAYearAndOtherMethodsAreRefused) {
    using Method = SwaptionSpecification::SettlementMethod;
    const auto volCube = cube(F::VolatilityType::NORMAL, 0.01, discountCurve());
    // A semi-annual fixed leg: m = 2 over 10 periods.
    const auto semiAnnual = [](int months, int periods) {
        const Dates d = schedule(kSwapStart, months, periods);
        return std::make_shared<const F::IrFixedLegSpecification>(0.03, notional(1.0), head(d), tail(d), tail(d),
                                                                  F::Currency::EUR, F::DayCounter::Act365Fixed);
    };
    const auto semi = semiAnnual(6, 10);
    double physical = 0.0;
    for (int k = 1; k <= 10; ++k) {
        const ptime end = kSwapStart + boost::gregorian::months(6 * k);
        physical += act365(end - boost::gregorian::months(6), end) * expectedDf(end);
    }
    const double S = (expectedDf(kSwapStart) - expectedDf(at(2030, 1, 15))) / physical;
    const double option = bachelierByHand(1.0, S, 0.03, 0.01, act365(refDate(), kExercise));
    const SwapLegs legs = {{true, semi}, {false, floatLeg(kSwapStart, 6, 10)}};
    EXPECT_NEAR(price(swaptionOn(legs, true, 1, Method::PAR_YIELD_UNADJUSTED), volCube),
                (1.0 - std::pow(1.0 + S / 2.0, -10.0)) / S * expectedDf(kSwapStart) * option, 1e-12);
    EXPECT_NEAR(price(swaptionOn(legs, true, 1, Method::PHYSICAL), volCube), physical * option, 1e-12);
    // Five-month periods are no whole part of a year.
    const auto odd = swaptionOn({{true, semiAnnual(5, 12)}, {false, floatLeg(kSwapStart, 5, 12)}}, true, 1,
                                Method::PAR_YIELD_UNADJUSTED);
    EXPECT_RAISES(price(odd, volCube),
                  "Exception Swaption SWPT: the settlement method PAR_YIELD_UNADJUSTED counts the fixed periods in "
                  "whole parts of a year, but the fixed leg's 12 periods from 2025-Jan-15 to 2030-Jan-15 are not of "
                  "1, 2, 3, 4, 6 or 12 months each; give the swaption the settlement method PAR_YIELD_ADJUSTED, "
                  "which reads each period's own length");
    // Methods settled on dealers' quotes, or a value no method has, are refused by name, on either side.
    const std::string tail =
        " is not priced: its cash amount rests on dealers' quotes of the swap, which the pricer does not have; the "
        "pricer prices PHYSICAL, CASH, PAR_YIELD_ADJUSTED and PAR_YIELD_UNADJUSTED (docs/rates.md says what each "
        "pays): give the swaption the one whose amount its terms match";
    for (const auto method : {Method::CASH_ALTERNATE, Method::ZERO_YIELD_ADJUSTED, static_cast<Method::Type>(7)})
        for (const bool bought : {true, false})
            EXPECT_RAISES(price(swaptionOn(legs, bought, 1, method), volCube),
                          "Exception Swaption SWPT: the settlement method " +
                              (method == 7 ? std::string("of value 7") : Method::toString(method)) + tail);
}

TEST_F(ZureduzaDwaptionPricerTest, RefusesMissingInputsWithClearErrors) {
    const auto volCube = cube(F::VolatilityType::LOGNORMAL, 0.2, discountCurve());
    EXPECT_RAISES(price(nullptr, volCube),
                  "Exception Null Pointer for SwaptionSpecification - don't know what to calculate!");
    EXPECT_RAISES(price(swaption(true, 0.03), nullptr), "Exception Swaption SWPT: no swaption volatility cube given");

    auto data = std::make_shared<F::ZureduzaDwaptionPricingData>();
    data->pricer = "ZureduzaDwaptionPricer";
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    F::PricingResults results;
    EXPECT_RAISES(F::BasePricer::price(results, data), "Assertion failed spec must not be null!");
    data->spec = swaption(true, 0.03);
    EXPECT_RAISES(F::BasePricer::price(results, data), "Assertion failed volCube must not be null!");
    EXPECT_TRUE(results.getResults().empty());

    EXPECT_RAISES(F::ZureduzaDwaptionPricer().priceImpl(results, std::make_shared<F::ZureduzaDwaptionPricingData>()),
                  "Exception Null Pointer for SwaptionSpecification - don't know what to calculate!");
    EXPECT_RAISES(F::ZureduzaDwaptionPricer().priceImpl(results, nullptr),
                  "Exception Cannot cast pricing data to analytic swaption pricing data.");
}

TEST_F(ZureduzaDwaptionPricerTest, PricesThroughTheFrameworkAndFromItsDump) {
    const RateOptionMarket market(F::VolatilityType::LOGNORMAL, 0.3, 0.2);
    const auto mdm = market.manager(refDate());
    const F::ParameterManager parameters;
    F::CalibrationStorage storage;
    auto request = std::make_shared<F::PricingRequest>();
    request->setPricingData(false);

    F::PricingResults results;
    F::BasePricer::price(results, storage, refDate(), swaption(true, 0.03), mdm, parameters, request);
    const auto byHand = annuityAndRate(expectedDf);
    EXPECT_NEAR(results.getPrice(),
                byHand.first * blackByHand(1.0, byHand.second, 0.03, 0.2, act365(refDate(), kExercise)), 1e-12);

    const auto data = F::BasePricer::get(storage, refDate(), swaption(true, 0.03), mdm, parameters, request);
    const auto swaptionData = std::dynamic_pointer_cast<const F::ZureduzaDwaptionPricingData>(data);
    ASSERT_TRUE(swaptionData);
    EXPECT_EQ(swaptionData->pricer, "ZureduzaDwaptionPricer");
    EXPECT_EQ(swaptionData->dscCurve->getObjectId(), "EUR-OIS");
    EXPECT_FALSE(swaptionData->param);

    const std::string text = Zureduzad::Utilities::JsonArchive::toText(std::shared_ptr<const F::BasePricingData>(data));
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::ZureduzaDwaptionPricingData\""), std::string::npos);
    EXPECT_NE(text.find("\"param\": {\n"), std::string::npos);
    const auto replayed = Zureduzad::Utilities::JsonArchive::fromText<F::BasePricingData>(text);
    F::PricingResults again;
    F::BasePricer::price(again, replayed);
    EXPECT_EQ(again.getPrice(), results.getPrice());

    F::ZureduzaDwaptionPricer pricer;
    EXPECT_RAISES(pricer.getPricingData(storage, refDate(), nullptr, mdm, parameters, request),
                  "Exception Cannot cast spec to swaption spec!");
    EXPECT_RAISES(pricer.getPricingData(storage, refDate(),
                                        swaptionOn({{true, fixedLeg(kSwapStart, 5, 0.03)},
                                                    {false, floatLeg(kSwapStart, 6, 10)}},
                                                   true, 2),
                                        mdm, parameters, request),
                  "Exception Can only price European swaption with ZureduzaDwaptionPricer!");
}

}  // namespace ZureduzaDwaptionPricerTestUnit
}  // namespace
