#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/DepositPricer.h"
#include "Finance/Pricing/InterestRateFuturePricer.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/InterestRateFutureSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DepositPricerTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

const ptime kVal(date(2024, 1, 15));

ptime day(int n) { return kVal + boost::posix_time::hours(24 * n); }

// Discount factors given at a few days after kVal, log-linear between them.
std::shared_ptr<F::DiscountCurve> curve(double scale = 1.0) {
    return std::make_shared<F::DiscountCurve>(
        "C", kVal, std::vector<ptime>{kVal, day(90), day(180), day(400)},
        std::vector<double>{1.0, std::pow(0.99, scale), std::pow(0.975, scale), std::pow(0.95, scale)},
        F::DayCounter::Act365Fixed);
}

std::shared_ptr<F::DepositSpecification> deposit(const ptime& start, const ptime& end) {
    return std::make_shared<F::DepositSpecification>("DEP", "", F::SecuritizationLevel::NONE, F::Currency("EUR"), start,
                                                     start, end, 1e6, 0.03, F::DayCounter::Act360);
}

std::shared_ptr<F::InterestRateFutureSpecification> future(const ptime& start, const ptime& end) {
    return std::make_shared<F::InterestRateFutureSpecification>("FUT", "", F::SecuritizationLevel::NONE,
                                                                F::Currency("EUR"), "EUR3M", start, 1e6, start, end,
                                                                F::DayCounter::Act360);
}

TEST(MoneyMarketRates, SimpleRatesFromDiscountFactorsByHand) {
    // Node dates: the discount factors are read off directly. Act/360 year fractions.
    struct Case {
        int start, end;
        double dfStart, dfEnd;
    };
    for (const Case& c : {Case{0, 90, 1.0, 0.99}, Case{0, 180, 1.0, 0.975}, Case{90, 180, 0.99, 0.975},
                          Case{180, 400, 0.975, 0.95}}) {
        const double tau = (c.end - c.start) / 360.0;
        const double expected = (c.dfStart / c.dfEnd - 1.0) / tau;
        EXPECT_NEAR(F::DepositPricer::impliedSimplyCompoundedRate(kVal, curve(), nullptr, deposit(day(c.start), day(c.end))),
                    expected, 1e-14);
        EXPECT_NEAR(F::InterestRateFuturePricer::impliedSimplyCompoundedRate(kVal, curve(), nullptr,
                                                                             future(day(c.start), day(c.end))),
                    expected, 1e-14);
        // A second curve multiplies its forward discount factor in.
        const double both = (c.dfStart * c.dfStart / (c.dfEnd * c.dfEnd) - 1.0) / tau;
        EXPECT_NEAR(F::DepositPricer::impliedSimplyCompoundedRate(kVal, curve(), curve(), deposit(day(c.start), day(c.end))),
                    both, 1e-13);
        EXPECT_NEAR(F::InterestRateFuturePricer::impliedSimplyCompoundedRate(kVal, curve(), curve(),
                                                                             future(day(c.start), day(c.end))),
                    both, 1e-13);
    }
    // A second curve of discount factor 1 changes nothing.
    const auto one = std::make_shared<F::DiscountCurve>("ONE", kVal, 0.0, F::DayCounter::Act365Fixed);
    EXPECT_DOUBLE_EQ(F::DepositPricer::impliedSimplyCompoundedRate(kVal, curve(), one, deposit(day(0), day(90))),
                     F::DepositPricer::impliedSimplyCompoundedRate(kVal, curve(), nullptr, deposit(day(0), day(90))));
}

TEST(MoneyMarketRates, RefusedPeriods) {
    EXPECT_RAISES(F::DepositPricer::impliedSimplyCompoundedRate(kVal, curve(), nullptr, deposit(day(-1), day(90))),
                  "Assertion failed valDate <= startDate required!");
    // The future's period is not checked against the valuation date; only the curve decides.
    const auto seasoned = std::make_shared<F::DiscountCurve>(
        "S", day(-30), std::vector<ptime>{day(-30), day(400)}, std::vector<double>{1.0, 0.95}, F::DayCounter::Act365Fixed);
    EXPECT_TRUE(std::isfinite(
        F::InterestRateFuturePricer::impliedSimplyCompoundedRate(day(-30), seasoned, nullptr, future(day(-20), day(70)))));
}

}  // namespace DepositPricerTestUnit
}  // namespace
