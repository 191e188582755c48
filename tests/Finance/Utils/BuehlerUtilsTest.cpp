// Strike, price and volatility transforms between real options and options on
// the pure process of the affine dividend model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BuehlerUtilsTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using TessrinTest::day;

namespace {

typedef std::shared_ptr<const DiscountCurve> Curve;

const ptime kRef = day(2024, 1, 2), kExpiry = day(2024, 7, 1);

Curve flat(const std::string& id, double rate) {
    return std::make_shared<DiscountCurve>(id, kRef, rate, DayCounter::Act365Fixed);
}

// A forward with cash dividends before and after the expiry and a credit spread.
struct BuehlerTransforms : public ::testing::Test {
    Curve ir = flat("IR", 0.03);
    std::shared_ptr<const DividendTable> divs = std::make_shared<DividendTable>(
        "DIVS", kRef, std::vector<ptime>{day(2024, 4, 2), day(2024, 10, 1)}, std::vector<double>{0.0, 0.0},
        std::vector<double>{2.0, 2.5}, std::vector<double>{}, std::vector<ptime>{});
    std::shared_ptr<const ForwardCurve> withDivs =
        std::make_shared<EquityForwardCurve>("FWD", kRef, 100.0, ir, nullptr, divs, flat("SC", 0.01), false);
    std::shared_ptr<const ForwardCurve> plain =
        std::make_shared<EquityForwardCurve>("PLAIN", kRef, 100.0, ir, nullptr, nullptr, nullptr, false);
    std::shared_ptr<const DayCounter> act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
};

}  // namespace

TEST(BuehlerStrikes, XStrikeAndRealStrike) {
    EXPECT_DOUBLE_EQ(Buehler::computeXStrike(100.0, 110.0, 10.0), 0.9);
    EXPECT_DOUBLE_EQ(Buehler::computeRealStrike(0.9, 110.0, 10.0), 100.0);
    EXPECT_DOUBLE_EQ(Buehler::computeXStrike(90.0, 120.0, 0.0), 0.75);  // no dividends: K/F
    EXPECT_LT(Buehler::computeXStrike(5.0, 110.0, 10.0), 0.0);
    EXPECT_EQ(Buehler::computeXStrike(10.0, 110.0, 10.0), 0.0);
    EXPECT_TRUE(std::isinf(Buehler::computeXStrike(100.0, 10.0, 10.0)));  // F = D
    // Results that are not numbers are refused.
    const double nan = std::nan("");
    EXPECT_RAISES_STARTING(Buehler::computeXStrike(nan, 110.0, 10.0), "Exception computeXStrike(): no x-strike for strike nan");
    EXPECT_RAISES_STARTING(Buehler::computeXStrike(10.0, 10.0, 10.0), "Exception computeXStrike(): no x-strike");
    EXPECT_RAISES_STARTING(Buehler::computeRealStrike(0.9, 110.0, nan), "Exception computeRealStrike(): no real strike");
}

TEST_F(BuehlerTransforms, PriceTransformsUndoEachOther) {
    const double F = withDivs->value(kRef, kExpiry), D = withDivs->discountedFutureCashDivs(kRef, kExpiry);
    const double SV = withDivs->SV(kRef, kExpiry), DF = ir->value(kRef, kExpiry);
    ASSERT_GT(D, 2.0);
    ASSERT_LT(SV, 1.0);
    double xPrice = 0, xStrike = 0, realPrice = 0, realStrike = 0;
    Buehler::transformToXCallPrice(kRef, kExpiry, withDivs, ir, 7.5, 95.0, xPrice, xStrike);
    EXPECT_NEAR(xPrice, 7.5 / ((F - D) * DF * SV), 1e-15);
    EXPECT_NEAR(xStrike, (95.0 - D) / (F - D), 1e-15);
    Buehler::transformToRealCallPrice(kRef, kExpiry, withDivs, ir, xPrice, xStrike, realPrice, realStrike);
    EXPECT_NEAR(realPrice, 7.5, 1e-13);
    EXPECT_NEAR(realStrike, 95.0, 1e-13);
    // An empty discount curve counts as a discount factor of 1.
    Buehler::transformToRealCallPrice(kRef, kExpiry, withDivs, nullptr, 0.1, 1.0, realPrice, realStrike);
    EXPECT_NEAR(realPrice, SV * (F - D) * 0.1, 1e-14);
    Buehler::transformToXCallPrice(kRef, kExpiry, withDivs, nullptr, 7.5, 95.0, xPrice, xStrike);
    EXPECT_NEAR(xPrice, 7.5 / ((F - D) * SV), 1e-15);
}

TEST_F(BuehlerTransforms, VolatilityConversions) {
    // Without dividends and credit the pure-process option is the real one scaled by F DF.
    for (double k : {80.0, 100.0, 125.0})
        EXPECT_NEAR(Buehler::computeBuehlerImpliedVolfromBS(kRef, kExpiry, k, act365, plain, ir, 0.25), 0.25, 1e-3);
    // With dividends the two conversions undo each other.
    for (double k : {80.0, 100.0, 125.0}) {
        const double F = withDivs->value(kRef, kExpiry), D = withDivs->discountedFutureCashDivs(kRef, kExpiry);
        const double xVol = Buehler::computeBuehlerImpliedVolfromBS(kRef, kExpiry, k, act365, withDivs, ir, 0.25);
        EXPECT_GT(xVol, 0.25);  // the dividends are carried by fewer pure-process options
        const double x = Buehler::computeXStrike(k, F, D);
        EXPECT_NEAR(Buehler::computeBSImpliedVolfromBuehler(kRef, kExpiry, x, act365, withDivs, ir, xVol), 0.25,
                    2e-3);
    }
}

TEST_F(BuehlerTransforms, MissingInputsAreReported) {
    EXPECT_RAISES(Buehler::computeBuehlerImpliedVolfromBS(kRef, kExpiry, 100.0, act365, plain, nullptr, 0.2),
                  "Assertion failed computeBuehlerImpliedVolfromBS(): discount curve must be given");
    EXPECT_RAISES(Buehler::computeBSImpliedVolfromBuehler(kRef, kExpiry, 1.0, act365, nullptr, ir, 0.2),
                  "Assertion failed computeBSImpliedVolfromBuehler(): forward curve must be given");
    EXPECT_RAISES(Buehler::computeBSImpliedVolfromBuehler(kRef, kExpiry, 1.0, nullptr, plain, ir, 0.2),
                  "Assertion failed computeBSImpliedVolfromBuehler(): day counter must be given");
    double price = -1, strike = -1;
    EXPECT_RAISES(Buehler::transformToXCallPrice(kRef, kExpiry, nullptr, ir, 1.0, 1.0, price, strike),
                  "Assertion failed transformToXCallPrice(): forward curve must be given");
    EXPECT_EQ(price, -1.0);  // nothing written before the error
    EXPECT_EQ(strike, -1.0);
    EXPECT_RAISES_STARTING(Buehler::transformToRealCallPrice(kRef, kExpiry, plain, ir, std::nan(""), 1.0, price, strike),
                           "Exception transformToRealCallPrice(): no real call price for x call price nan");
    EXPECT_RAISES_STARTING(Buehler::transformToXCallPrice(kRef, kExpiry, plain, ir, 1.0, std::nan(""), price, strike),
                           "Exception computeXStrike(): no x-strike");
    EXPECT_EQ(price, -1.0);
}

}  // namespace BuehlerUtilsTestUnit
}  // namespace
