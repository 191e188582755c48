#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/RateTableFixture.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Utilities/JsonArchive.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"
#include "InTempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterestRateSwapPricerTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::gregorian::months;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;
using Pricer = F::InterestRateSwapPricer;

const ptime kVal(date(2024, 1, 15));
const double kNaN = std::numeric_limits<double>::quiet_NaN();

ptime addMonths(const ptime& t, int n) { return ptime(t.date() + months(n)); }

// A curve with a hump in its zero rates, on Act/365 Fixed, log-linear between its nodes.
std::shared_ptr<F::DiscountCurve> humpedCurve(const std::string& id = "EUR-OIS", double shift = 0.0) {
    Dates dates;
    std::vector<double> dfs;
    const double rates[] = {0.030, 0.031, 0.034, 0.036, 0.035, 0.033, 0.032, 0.031};
    const int years[] = {0, 1, 2, 3, 5, 10, 20, 40};
    for (int i = 0; i < 8; ++i) {
        const ptime d = addMonths(kVal, 12 * years[i]);
        dates.push_back(d);
        dfs.push_back(std::exp(-(rates[i] + shift) * years[i]));
    }
    return std::make_shared<F::DiscountCurve>(id, kVal, dates, dfs, F::DayCounter::Act365Fixed);
}

// Curve with the given discount factors at kVal + n days.
std::shared_ptr<F::DiscountCurve> nodeCurve(const std::vector<int>& days, const std::vector<double>& dfs) {
    Dates dates;
    for (int d : days) dates.push_back(kVal + boost::posix_time::hours(24 * d));
    return std::make_shared<F::DiscountCurve>("NODES", kVal, dates, dfs, F::DayCounter::Act365Fixed);
}

struct Schedule {
    Dates starts, ends, pays;
};

// n periods of `step` months from `start`, each paid at its end plus `payLag` days.
Schedule schedule(const ptime& start, int n, int step, int payLag = 0) {
    Schedule s;
    for (int i = 0; i < n; ++i) {
        s.starts.push_back(addMonths(start, i * step));
        s.ends.push_back(addMonths(start, (i + 1) * step));
        s.pays.push_back(s.ends.back() + boost::posix_time::hours(24 * payLag));
    }
    return s;
}

std::shared_ptr<const F::NotionalStructure> constant(double n) { return std::make_shared<F::ConstNotionalStructure>(n); }

std::shared_ptr<F::IrFixedLegSpecification> fixedLeg(double rate, const Schedule& s, double notional = 1e6,
                                                     F::DayCounter::Type dc = F::DayCounter::ThirtyU360,
                                                     std::shared_ptr<const F::NotionalStructure> n = nullptr) {
    return std::make_shared<F::IrFixedLegSpecification>(rate, n ? n : constant(notional), s.starts, s.ends, s.pays,
                                                        F::Currency("EUR"), dc);
}

std::shared_ptr<F::IrFloatLegSpecification> floatLeg(const Schedule& s, double spread = 0.0, double notional = 1e6,
                                                     const Dates& resets = {},
                                                     std::shared_ptr<const F::NotionalStructure> n = nullptr,
                                                     F::DayCounter::Type dc = F::DayCounter::Act360) {
    return std::make_shared<F::IrFloatLegSpecification>(n ? n : constant(notional), resets.empty() ? s.starts : resets,
                                                        s.starts, s.ends, s.starts, s.ends, s.pays, F::Currency("EUR"),
                                                        "EUR6M", "EURIBOR6M", dc, dc, spread);
}

std::shared_ptr<F::InterestRateSwapPricingParameter> grace(int days) {
    auto p = std::make_shared<F::InterestRateSwapPricingParameter>();
    p->fixingGracePeriod = boost::posix_time::hours(24 * days);
    return p;
}

std::shared_ptr<F::FixingMap> fixings(const std::string& id, const Dates& dates, const std::vector<double>& values) {
    F::FixingMap::Table t;
    t[id] = {dates, values};
    return std::make_shared<F::FixingMap>(t);
}

double legValue(const std::shared_ptr<const F::IrSwapLegSpecification>& leg,
                const std::shared_ptr<const F::DiscountCurve>& dsc, const std::shared_ptr<const F::DiscountCurve>& fix,
                const std::shared_ptr<const F::FixingMap>& fx = nullptr, int graceDays = 0, bool override = false,
                double value = 0.0) {
    return Pricer::price(kVal, dsc, fix, nullptr, leg, fx, boost::posix_time::hours(24 * graceDays), override, value);
}

// The swap's pricing data as the framework would complete it, legs in order.
std::shared_ptr<F::InterestRateSwapPricingData> swapData(
    const std::vector<std::shared_ptr<F::InterestRateSwapLegPricingData> >& legs) {
    auto data = std::make_shared<F::InterestRateSwapPricingData>();
    for (const auto& leg : legs) data->addLegData(leg);
    data->setCurr("EUR");
    data->param = grace(0);
    data->valDate = kVal;
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    data->pricer = "InterestRateSwapPricer";
    return data;
}

std::shared_ptr<F::InterestRateSwapLegPricingData> legData(const std::shared_ptr<const F::IrSwapLegSpecification>& leg,
                                                           const std::shared_ptr<const F::DiscountCurve>& dsc,
                                                           double weight, double fxRate = 1.0,
                                                           const std::shared_ptr<const F::DiscountCurve>& fix = nullptr) {
    std::shared_ptr<F::InterestRateSwapLegPricingData> d;
    if (fix) {
        auto f = std::make_shared<F::InterestRateSwapFloatLegPricingData>();
        f->fixingCurve = fix;
        d = f;
    } else {
        d = std::make_shared<F::InterestRateSwapLegPricingData>();
    }
    d->spec = leg;
    d->discountCurve = dsc;
    d->weight = weight;
    d->fxRate = fxRate;
    return d;
}

// The error of a floating or overnight coupon whose reset of an earlier day
// has no fixing beyond the grace period: it names the index and the reset
// and says how to give the fixing, on either road.
std::string missingFixing(const std::string& udl, const ptime& reset) {
    return "Exception Fixing for udl " + udl + ", date " + boost::posix_time::to_iso_string(reset) +
           " not provided; give it on the pricing data with setFixings(table), the table holding the row (\"" + udl +
           "\", " + boost::gregorian::to_iso_extended_string(reset.date()) +
           ", the rate), and price the data with price(data): fixings go to the pricing data, so on the full road "
           "take the data from getPricingData first";
}

double framePrice(const std::shared_ptr<const F::BasePricingData>& data) {
    F::PricingResults results;
    F::BasePricer::price(results, data);
    return results.getPrice();
}

// ---- the independent check: a vanilla swap on one curve ----

TEST(InterestRateSwapPricer, VanillaSwapMatchesHandValuesAndIsWorthNothingAtItsParRate) {
    const auto curve = humpedCurve();
    const double N = 1e6;
    const Schedule fixedSchedule = schedule(kVal, 10, 12), floatSchedule = schedule(kVal, 20, 6);
    const F::DayCounter thirty(F::DayCounter::ThirtyU360), act360(F::DayCounter::Act360);
    const auto DF = [&](const ptime& d) { return curve->value(kVal, d); };

    // By hand: annuity, and floating coupons (DF(s) / DF(e) - 1) / tau x tau x DF(e).
    double annuity = 0.0, floating = 0.0;
    for (std::size_t i = 0; i < fixedSchedule.starts.size(); ++i)
        annuity += N * thirty.yf(fixedSchedule.starts[i], fixedSchedule.ends[i]) * DF(fixedSchedule.pays[i]);
    for (std::size_t i = 0; i < floatSchedule.starts.size(); ++i) {
        const double tau = act360.yf(floatSchedule.starts[i], floatSchedule.ends[i]);
        floating += N * (DF(floatSchedule.starts[i]) / DF(floatSchedule.ends[i]) - 1.0) / tau * tau *
                    DF(floatSchedule.pays[i]);
    }
    const double rate = 0.0325;
    EXPECT_NEAR(legValue(fixedLeg(rate, fixedSchedule), curve, nullptr), rate * annuity, 1e-12 * N);
    EXPECT_NEAR(legValue(floatLeg(floatSchedule), curve, curve), floating, 1e-12 * N);
    // On one curve the floating leg is worth DF(start) - DF(end) of its notional.
    EXPECT_NEAR(floating, N * (DF(kVal) - DF(floatSchedule.ends.back())), 1e-12 * N);

    const double par = Pricer::computeSwapRate(kVal, curve, curve, floatLeg(floatSchedule), fixedLeg(0.0, fixedSchedule),
                                               std::make_shared<F::FixingMap>(), grace(0));
    EXPECT_NEAR(par, floating / annuity, 1e-15);

    // Receive float, pay fixed, through the framework and through the static two-leg form.
    const auto fixedAtPar = fixedLeg(par, fixedSchedule);
    const auto data = swapData({legData(fixedAtPar, curve, -1.0), legData(floatLeg(floatSchedule), curve, 1.0, 1.0, curve)});
    EXPECT_NEAR(framePrice(data), 0.0, 1e-12 * N);
    const auto offPar = swapData({legData(fixedLeg(rate, fixedSchedule), curve, -1.0),
                                  legData(floatLeg(floatSchedule), curve, 1.0, 1.0, curve)});
    EXPECT_NEAR(framePrice(offPar), floating - rate * annuity, 1e-12 * N);

    const auto spec = std::make_shared<F::InterestRateSwapSpecification>(
        "SWAP", "", F::SecuritizationLevel::NONE, F::Currency("EUR"), fixedSchedule.pays.back(), fixedLeg(rate, fixedSchedule),
        floatLeg(floatSchedule), "", 0, 0);
    F::PricingResults twoLegs;
    Pricer::price(twoLegs, kVal, curve, curve, nullptr, curve, nullptr, nullptr, spec, F::PricingRequest(), grace(0),
                  nullptr, 1.0, 1.0);
    EXPECT_NEAR(twoLegs.getPrice(), floating - rate * annuity, 1e-12 * N);
}

// ---- cash-flow tables ----

TEST(InterestRateSwapCashFlowTable, FixedRowsDiscountAtThePaymentDateAndNotOnIt) {
    // One period of 365 days on Act/365: year fraction 1, discount factor 0.95.
    const auto curve = nodeCurve({0, 365, 730}, {1.0, 0.95, 0.90});
    Schedule s;
    s.starts = {kVal};
    s.ends = {kVal + boost::posix_time::hours(24 * 365)};
    s.pays = s.ends;
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFix(table, kVal, curve, nullptr, fixedLeg(0.02, s, 100.0, F::DayCounter::Act365Fixed),
                                     nullptr, false, 0.0);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_DOUBLE_EQ(table[0].amount, 2.0);
    EXPECT_DOUBLE_EQ(table[0].yearFraction, 1.0);
    EXPECT_NEAR(table[0].discountFactor, 0.95, 1e-15);
    EXPECT_NEAR(table[0].presentValue, 1.9, 1e-14);

    // Rate 1 gives the annuity; a fixed coupon paid on the valuation date counts as paid.
    EXPECT_NEAR(legValue(fixedLeg(0.02, s, 100.0, F::DayCounter::Act365Fixed), curve, nullptr, nullptr, 0, true, 1.0),
                95.0, 1e-12);
    Schedule onVal;
    onVal.starts = {kVal - boost::posix_time::hours(24 * 180)};
    onVal.ends = {kVal};
    onVal.pays = {kVal};
    Pricer::populateCashFlowTableFix(table, kVal, curve, nullptr, fixedLeg(0.02, onVal), nullptr, false, 0.0);
    EXPECT_EQ(table[0].discountFactor, 0.0);
    EXPECT_EQ(table[0].presentValue, 0.0);
}

TEST(InterestRateSwapCashFlowTable, ExchangesComeAroundTheirCouponAndCountFromTheValuationDate) {
    const auto curve = humpedCurve();
    const ptime yesterday = kVal - boost::posix_time::hours(24);
    const Schedule s = schedule(yesterday, 2, 6);
    // Period 0 exchanges yesterday (not counted) and at its end; period 1 on its start and end.
    const auto notional = std::make_shared<F::VariableNotionalStructure>(
        std::vector<double>{100.0, 80.0}, Dates{yesterday, s.starts[1]}, Dates{s.ends[0], s.ends[1]});
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFix(table, kVal, curve, nullptr, fixedLeg(0.01, s, 0.0, F::DayCounter::ThirtyU360, notional),
                                     nullptr, false, 0.0);
    ASSERT_EQ(table.size(), 6u);
    const double expectedCash[] = {-100.0, kNaN, 100.0, -80.0, kNaN, 80.0};
    for (int i : {0, 2, 3, 5}) {
        EXPECT_EQ(table[i].cashFlow, expectedCash[i]) << i;
        EXPECT_EQ(table[i].yearFraction, 0.0) << i;
        EXPECT_TRUE(table[i].startDate.is_not_a_date_time()) << i;
    }
    EXPECT_EQ(table[0].discountFactor, 0.0);
    EXPECT_EQ(table[0].presentValue, 0.0);
    EXPECT_DOUBLE_EQ(table[2].presentValue, 100.0 * curve->value(kVal, s.ends[0]));
    EXPECT_DOUBLE_EQ(table[1].notional, 100.0);
    EXPECT_DOUBLE_EQ(table[4].notional, 80.0);
}

TEST(InterestRateSwapCashFlowTable, FloatingRatesFromCurvePastFixingsAndGracePeriod) {
    const auto curve = humpedCurve();
    const F::DayCounter act360(F::DayCounter::Act360);
    const ptime yesterday = kVal - boost::posix_time::hours(24);
    const Schedule s = schedule(yesterday, 3, 6);
    const double spread = 0.002;
    Pricer::CashFlowTable table;

    // An infinite stored fixing is refused, naming its reset.
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s, spread),
                                                     fixings("EUR6M", {yesterday},
                                                             {std::numeric_limits<double>::infinity()}),
                                                     boost::posix_time::hours(0), false, 0.0),
                  "Exception The fixing of EUR6M for the reset on " + boost::posix_time::to_iso_string(yesterday) +
                      " is inf; give its row (\"EUR6M\", " + boost::gregorian::to_iso_extended_string(yesterday.date()) +
                      ") of the fixings (setFixings(table), or the saved file) a finite rate, or remove it, then "
                      "price the data");
    // Future resets: the curve's forward over the rate period plus the spread.
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s, spread),
                                       fixings("EUR6M", {yesterday}, {0.05}), boost::posix_time::hours(0), false, 0.0);
    for (std::size_t i = 1; i < 3; ++i) {
        const double fwd = (curve->value(kVal, s.starts[i]) / curve->value(kVal, s.ends[i]) - 1.0) /
                           act360.yf(s.starts[i], s.ends[i]);
        EXPECT_NEAR(table[i].rate, fwd + spread, 1e-14) << i;
    }
    // Reset yesterday with its fixing: fixing + spread.
    EXPECT_DOUBLE_EQ(table[0].rate, 0.05 + spread);

    // Without the fixing and without grace: the error names the fixing.
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s, spread),
                                                     std::make_shared<F::FixingMap>(), boost::posix_time::hours(0),
                                                     false, 0.0),
                  missingFixing("EUR6M", ptime(date(2024, 1, 14))));
    // A missing map is no fixing either.
    EXPECT_RAISES(legValue(floatLeg(s), curve, curve), missingFixing("EUR6M", ptime(date(2024, 1, 14))));

    // Within a grace period of two days: the estimate over a period as long as the accrual period from V.
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s, spread),
                                       std::make_shared<F::FixingMap>(), boost::posix_time::hours(48), false, 0.0);
    const ptime end = kVal + (s.ends[0] - s.starts[0]);
    const double estimate = (curve->value(kVal, kVal) / curve->value(kVal, end) - 1.0) / act360.yf(s.starts[0], s.ends[0]);
    EXPECT_NEAR(table[0].rate, estimate + spread, 1e-14);

    // Overriding the spread with 0 removes it.
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s, spread),
                                       fixings("EUR6M", {yesterday}, {0.05}), boost::posix_time::hours(0), true, 0.0);
    EXPECT_DOUBLE_EQ(table[0].rate, 0.05);
}

TEST(InterestRateSwapCashFlowTable, SeasonedLegNeedsOnlyTheFixingsOfCouponsStillToBePaid) {
    const auto curve = humpedCurve();
    // Started two years ago: four coupons paid, the fifth fixed six months before its payment.
    const Schedule s = schedule(addMonths(kVal, -27), 8, 6);
    const auto fixed = fixings("EUR6M", {s.starts[4]}, {0.041});
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s), fixed,
                                       boost::posix_time::hours(0), false, 0.0);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].presentValue, 0.0) << i;
        EXPECT_EQ(table[i].cashFlow, 0.0) << i;
        EXPECT_TRUE(std::isnan(table[i].rate)) << i;
    }
    EXPECT_DOUBLE_EQ(table[4].rate, 0.041);
    EXPECT_GT(table[4].presentValue, 0.0);
    // The coupon still to be paid without its fixing raises, naming it.
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s),
                                                     std::make_shared<F::FixingMap>(), boost::posix_time::hours(0),
                                                     false, 0.0),
                  missingFixing("EUR6M", s.starts[4]));
}

TEST(InterestRateSwapCashFlowTable, FloatingAmountMovesFromAccrualEndToPayment) {
    const auto curve = humpedCurve();
    const Schedule s = schedule(kVal, 4, 6, 2);
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, floatLeg(s), nullptr,
                                       boost::posix_time::hours(0), false, 0.0);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(table[i].cashFlow, table[i].amount / curve->valueFwd(kVal, s.ends[i], s.pays[i]), 1e-9) << i;
        // On one curve: the amount discounted to the accrual end.
        EXPECT_NEAR(table[i].presentValue, table[i].amount * curve->value(kVal, s.ends[i]), 1e-9) << i;
    }
}

TEST(InterestRateSwapCashFlowTable, OvernightRatesCompoundWithTheSpread) {
    // Two daily rates over half-year "days" on Act/365: year fractions 0.5 each.
    const ptime t0 = kVal - boost::posix_time::hours(24 * 365), t1 = kVal - boost::posix_time::hours(12 * 365),
                t2 = kVal;
    const Dates daily0{t0, t1}, daily1{t1, t2};
    // Accrued up to V and paid the day after.
    const ptime pay = kVal + boost::posix_time::hours(24);
    const auto ois = std::make_shared<F::IrOISLegSpecification>(
        constant(100.0), F::IrOISLegSpecification::DailyDates{daily0}, Dates{t0}, Dates{t2},
        F::IrOISLegSpecification::DailyDates{daily0}, F::IrOISLegSpecification::DailyDates{daily1}, Dates{pay},
        F::Currency("EUR"), "ESTR", "ESTR", F::DayCounter::Act365Fixed, F::DayCounter::Act365Fixed, 0.0);
    const auto curve = humpedCurve();
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableOIS(table, kVal, curve, curve, nullptr, ois, fixings("ESTR", daily0, {0.01, 0.02}),
                                     boost::posix_time::hours(0), false, 0.0);
    ASSERT_EQ(table.size(), 1u);
    const double F = (1.0 + 0.01 * 0.5) * (1.0 + 0.02 * 0.5);
    EXPECT_NEAR(table[0].rate, (F - 1.0) / 1.0, 1e-14);
    EXPECT_NEAR(table[0].presentValue, 100.0 * (F - 1.0) * curve->value(kVal, pay), 1e-12);
    // With a spread of 0.01 (override) every daily rate carries it.
    Pricer::populateCashFlowTableOIS(table, kVal, curve, curve, nullptr, ois, fixings("ESTR", daily0, {0.01, 0.02}),
                                     boost::posix_time::hours(0), true, 0.01);
    EXPECT_NEAR(table[0].rate, (1.0 + 0.02 * 0.5) * (1.0 + 0.03 * 0.5) - 1.0, 1e-14);
    EXPECT_RAISES(Pricer::populateCashFlowTableOIS(table, kVal, curve, curve, nullptr, ois, fixings("ESTR", {t0}, {0.01}),
                                                   boost::posix_time::hours(0), false, 0.0),
                  missingFixing("ESTR", t1));
}

TEST(InterestRateSwapCashFlowTable, OvernightFixingMissingInGraceIsEstimatedFromTheValuationDate) {
    // One week of daily rates from three days before V, paid at its end, on a flat
    // continuously compounded curve that starts at V. The fixings of the first two days
    // are known, yesterday's is missing but within a grace period of two days.
    const double r = 0.03, n = 1e6;
    const auto day = [](int k) { return kVal + boost::posix_time::hours(24 * k); };
    Dates resets, ends;
    for (int k = -3; k < 4; ++k) {
        resets.push_back(day(k));
        ends.push_back(day(k + 1));
    }
    const auto ois = std::make_shared<F::IrOISLegSpecification>(
        constant(n), F::IrOISLegSpecification::DailyDates{resets}, Dates{day(-3)}, Dates{day(4)},
        F::IrOISLegSpecification::DailyDates{resets}, F::IrOISLegSpecification::DailyDates{ends}, Dates{day(4)},
        F::Currency("EUR"), "ESTR", "ESTR", F::DayCounter::Act365Fixed, F::DayCounter::Act365Fixed, 0.0);
    const auto flat = std::make_shared<F::DiscountCurve>("FLAT", kVal, r, F::DayCounter::Act365Fixed);
    const auto known = fixings("ESTR", {day(-3), day(-2)}, {0.031, 0.032});
    // The missing day is a one-day rate from V: its growth is exp(r / 365), like every later day.
    const double growth = (1.0 + 0.031 / 365.0) * (1.0 + 0.032 / 365.0) * std::exp(5.0 * r / 365.0);
    const double expected = n * (growth - 1.0) * std::exp(-r * 4.0 / 365.0);
    EXPECT_NEAR(legValue(ois, flat, flat, known, 2), expected, 1e-9 * n);
    // Beyond the grace period the missing fixing is named.
    EXPECT_RAISES(legValue(ois, flat, flat, known, 0),
                  missingFixing("ESTR", day(-1)));
}

// The rate fixing of the valuation day, at any time of that day: used when
// given, forecast from the curve when not; a reset of an earlier day without
// its fixing stays missing. Floating and overnight legs read it alike.
TEST(InterestRateSwapCashFlowTable, FixingOfTheValuationDayIsUsedWhenGivenAndForecastWhenNot) {
    const double r = 0.03, n = 1e6, spread = 0.002;
    const auto flat = std::make_shared<F::DiscountCurve>("FLAT", kVal, r, F::DayCounter::Act365Fixed);
    const F::DayCounter act360(F::DayCounter::Act360);
    const auto at = [](int hours) { return kVal + boost::posix_time::hours(hours); };
    const Schedule s = schedule(kVal, 2, 6);
    // Simple Act/360 forward of the first rate period on the flat curve.
    const double y0 = act360.yf(s.starts[0], s.ends[0]);
    const double forward0 = (std::exp(r * F::DayCounter::yf_Act365Fixed(s.starts[0], s.ends[0])) - 1.0) / y0;
    struct Case {
        const char* name;
        ptime reset, val;
        std::shared_ptr<F::FixingMap> fixings;
        double rate;  // of the first coupon, spread included
    };
    const Case cases[] = {
        {"reset at V, fixing given", kVal, kVal, fixings("EUR6M", {kVal}, {0.05}), 0.05 + spread},
        {"reset at V, none given", kVal, kVal, std::make_shared<F::FixingMap>(), forward0 + spread},
        {"reset later in V's day, fixing given", at(11), kVal, fixings("EUR6M", {at(11)}, {0.05}), 0.05 + spread},
        {"reset earlier in V's day, none given", kVal, at(17), std::make_shared<F::FixingMap>(), kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pricer::CashFlowTable table;
        Pricer::populateCashFlowTableFloat(table, c.val, flat, flat, nullptr, floatLeg(s, spread, n, {c.reset, s.starts[1]}),
                                           c.fixings, boost::posix_time::hours(0), false, 0.0);
        if (std::isnan(c.rate)) {
            // The period started at 00:00: forecast from V on, over what is left of it.
            const double fwd = (1.0 / flat->value(c.val, s.ends[0]) - 1.0) / act360.yf(c.val, s.ends[0]);
            EXPECT_NEAR(table[0].rate, fwd + spread, 1e-14);
        } else {
            EXPECT_NEAR(table[0].rate, c.rate, 1e-14);
        }
    }
    // A fixing of the day before is no fixing of the valuation day: still missing.
    EXPECT_RAISES(legValue(floatLeg(s, spread, n, {at(-24), s.starts[1]}), flat, flat,
                           fixings("EUR6M", {kVal}, {0.05})),
                  missingFixing("EUR6M", at(-24)));

    // Overnight: one week of daily rates from two days before V, paid at its
    // end; the fixings of those two days are known, V's is given or not.
    Dates resets, ends;
    for (int k = -2; k < 5; ++k) {
        resets.push_back(at(24 * k));
        ends.push_back(at(24 * (k + 1)));
    }
    const auto ois = std::make_shared<F::IrOISLegSpecification>(
        constant(n), F::IrOISLegSpecification::DailyDates{resets}, Dates{at(-48)}, Dates{at(120)},
        F::IrOISLegSpecification::DailyDates{resets}, F::IrOISLegSpecification::DailyDates{ends}, Dates{at(120)},
        F::Currency("EUR"), "ESTR", "ESTR", F::DayCounter::Act365Fixed, F::DayCounter::Act365Fixed, 0.0);
    const double past = (1.0 + 0.031 / 365.0) * (1.0 + 0.032 / 365.0), df = std::exp(-r * 5.0 / 365.0);
    EXPECT_NEAR(legValue(ois, flat, flat, fixings("ESTR", {at(-48), at(-24), kVal}, {0.031, 0.032, 0.05})),
                n * (past * (1.0 + 0.05 / 365.0) * std::exp(4.0 * r / 365.0) - 1.0) * df, 1e-9 * n);
    EXPECT_NEAR(legValue(ois, flat, flat, fixings("ESTR", {at(-48), at(-24)}, {0.031, 0.032})),
                n * (past * std::exp(5.0 * r / 365.0) - 1.0) * df, 1e-9 * n);
    // Valued at 17:00 without V's fixing, V's daily period, started at 00:00,
    // is forecast over its last seven hours and paid over the whole day.
    {
        const double left = 7.0 / (24.0 * 365.0), day = 1.0 / 365.0;
        const double growth0 = 1.0 + (std::exp(r * left) - 1.0) / left * day;
        EXPECT_NEAR(Pricer::price(at(17), flat, flat, nullptr, ois, fixings("ESTR", {at(-48), at(-24)}, {0.031, 0.032}),
                                  boost::posix_time::hours(0), false, 0.0),
                    n * (past * growth0 * std::exp(4.0 * r / 365.0) - 1.0) * std::exp(-r * (4.0 / 365.0 + left)),
                    1e-9 * n);
    }
    // The fixing dates that matter on V take in a reset later in V's day.
    std::set<ptime> seen;
    floatLeg(s, 0.0, n, {at(11), s.starts[1]})->getFixingDates(seen, "EUR6M", kVal);
    EXPECT_EQ(seen, (std::set<ptime>{at(11)}));
}

TEST(InterestRateSwapCashFlowTable, MissingInputsAreNamed) {
    const auto curve = humpedCurve();
    const Schedule s = schedule(kVal, 2, 6);
    const auto fix = fixedLeg(0.01, s);
    const auto flt = floatLeg(s);
    Pricer::CashFlowTable table;
    const auto zero = boost::posix_time::hours(0);
    EXPECT_RAISES(Pricer::populateCashFlowTableFix(table, kVal, nullptr, nullptr, fix, nullptr, false, 0.0),
                  "Exception dscCurve needed for populating a fixed leg cashflow table");
    EXPECT_RAISES(Pricer::populateCashFlowTableFix(table, kVal, curve, nullptr, flt, nullptr, false, 0.0),
                  "Exception Could not cast leg into fixLeg");
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, nullptr, nullptr, flt, nullptr, zero, false, 0.0),
                  "Exception fwdCurve needed for populating a floating leg cashflow table");
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, nullptr, curve, nullptr, flt, nullptr, zero, false, 0.0),
                  "Exception dscCurve needed for populating a floating leg cashflow table");
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, nullptr, fix, nullptr, zero, false, 0.0),
                  "Exception Could not cast leg into floatLeg");
    EXPECT_RAISES(Pricer::populateCashFlowTableOIS(table, kVal, curve, nullptr, nullptr, flt, nullptr, zero, false, 0.0),
                  "Exception fwdCurve needed for populating an ois leg cashflow table");
    EXPECT_RAISES(Pricer::populateCashFlowTableOIS(table, kVal, curve, curve, nullptr, flt, nullptr, zero, false, 0.0),
                  "Exception Could not cast leg into oisLeg");
    EXPECT_RAISES(legValue(nullptr, curve, curve), "Exception SwapLegSpecification must not be NULL");
}

// ---- a flow on the valuation date ----

// Every kind of flow dated on the valuation date counts as paid: no discount
// factor, no present value, and no fixing asked for. One period from six
// months before V to V, paid on V; the exchange case adds a second period
// whose start exchange falls on V.
TEST(InterestRateSwapPaymentDate, EveryFlowOnTheValuationDateCountsAsPaid) {
    const auto curve = humpedCurve();
    const ptime start = addMonths(kVal, -6), end = addMonths(kVal, 6);
    Schedule onVal;
    onVal.starts = {start};
    onVal.ends = onVal.pays = {kVal};
    Dates days;
    for (ptime d = start; d < kVal; d += boost::posix_time::hours(24)) days.push_back(d);
    Dates dayEnds(days.begin() + 1, days.end());
    dayEnds.push_back(kVal);
    const auto ois = std::make_shared<F::IrOISLegSpecification>(
        constant(1e6), F::IrOISLegSpecification::DailyDates{days}, Dates{start}, Dates{kVal},
        F::IrOISLegSpecification::DailyDates{days}, F::IrOISLegSpecification::DailyDates{dayEnds}, Dates{kVal},
        F::Currency("EUR"), "ESTR", "ESTR", F::DayCounter::Act365Fixed, F::DayCounter::Act365Fixed, 0.0);
    Schedule two = onVal;
    two.starts.push_back(kVal);
    two.ends.push_back(end);
    two.pays.push_back(end);
    // 100 exchanged from the start to V, 80 from V (exchanged on V) to the end.
    const auto exchanges = std::make_shared<F::VariableNotionalStructure>(
        std::vector<double>{100.0, 80.0}, Dates{start, kVal}, Dates{kVal, end});
    const double owedExchange = 80.0 * (1.0 + 0.01 * F::DayCounter(F::DayCounter::ThirtyU360).yf(kVal, end)) *
                                curve->value(kVal, end);
    struct Case {
        const char* name;
        std::shared_ptr<const F::IrSwapLegSpecification> leg;
        double owed;  // the value of the flows after V
    };
    // No fixings at all: the floating and overnight coupons of V are paid and need none.
    const Case cases[] = {{"fixed", fixedLeg(0.03, onVal), 0.0},
                          {"floating", floatLeg(onVal, 0.001), 0.0},
                          {"overnight", ois, 0.0},
                          {"exchanges", fixedLeg(0.01, two, 0.0, F::DayCounter::ThirtyU360, exchanges), owedExchange}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pricer::CashFlowTable table;
        EXPECT_NEAR(Pricer::price(table, kVal, curve, curve, nullptr, c.leg, std::make_shared<F::FixingMap>(),
                                  boost::posix_time::hours(0), false, 0.0),
                    c.owed, 1e-12);
        for (const auto& row : table) {
            if (row.payDate != kVal) continue;
            EXPECT_EQ(row.discountFactor, 0.0);
            EXPECT_EQ(row.presentValue, 0.0);
        }
    }
    // The fixing dates that matter on V leave out the reset of the coupon paid on V.
    std::set<ptime> resets;
    floatLeg(two)->getFixingDates(resets, "EUR6M", kVal);
    EXPECT_EQ(resets, (std::set<ptime>{kVal}));
    resets.clear();
    ois->getFixingDates(resets, "ESTR", kVal);
    EXPECT_TRUE(resets.empty());
}

// A receiver of 6-month floating + 0.1 % against 3 % annual on 1e6 from
// 15 January 2024 for two years, valued the day before, on and the day after
// its payment date 15 January 2025, on a flat 2 % (continuous, Act/365)
// curve seen from the valuation date; the coupon fixed on 15 July 2024 at
// 3.7 %, the one fixed on 15 January 2025 at 3.8 % when valued after it (or
// on that day, when `fixedOnTheDay`).
double receiverValue(const ptime& val, bool fixedOnTheDay = false) {
    const auto curve = std::make_shared<F::DiscountCurve>("FLAT2", val, 0.02, F::DayCounter::Act365Fixed);
    const ptime start(date(2024, 1, 15));
    const auto fixed = fixedLeg(0.03, schedule(start, 2, 12), 1e6, F::DayCounter::Act365Fixed);
    const Schedule half = schedule(start, 4, 6);
    const auto floating = floatLeg(half, 0.001);
    const bool second = half.starts[2] < val || fixedOnTheDay;
    const auto past = second ? fixings("EUR6M", {half.starts[1], half.starts[2]}, {0.037, 0.038})
                             : fixings("EUR6M", {half.starts[1]}, {0.037});
    const auto zero = boost::posix_time::hours(0);
    return Pricer::price(val, curve, curve, nullptr, floating, past, zero, false, 0.0) -
           Pricer::price(val, curve, nullptr, nullptr, fixed, past, zero, false, 0.0);
}

TEST(InterestRateSwapPaymentDate, ReceiverSwapAroundItsPaymentDateAgreesWithQuantLib) {
    // QuantLib 1.29 (Python): Swap(FixedRateLeg, IborLeg) with DiscountingSwapEngine on
    // FlatForward(val, 0.02, Actual365Fixed(), Continuous), an IborIndex of 0 fixing days
    // on NullCalendar, unadjusted schedules, the fixings added to the index; flows on
    // the evaluation date left out (includeReferenceDateEvents false, its default).
    struct Case {
        ptime val;
        double quantLib;
    };
    const Case cases[] = {{ptime(date(2025, 1, 14)), -19264.741030},
                          {ptime(date(2025, 1, 15)), -8605.827103},
                          {ptime(date(2025, 1, 16)), 442.415051}};
    for (const auto& c : cases) {
        SCOPED_TRACE(boost::posix_time::to_simple_string(c.val));
        EXPECT_NEAR(receiverValue(c.val), c.quantLib, 1e-5);
    }
    // On the payment date, by hand: the coupons of 15 July 2025 and 15 January 2026,
    // floating N (P(s) - P(e)) + N 0.001 tau P(e) on one curve, less the fixed 3 % for 365 days.
    const auto P = [](int days) { return std::exp(-0.02 * days / 365.0); };
    const double floating = 1e6 * (1.0 - P(365)) + 1e6 * 0.001 * (181.0 / 360.0 * P(181) + 184.0 / 360.0 * P(365));
    EXPECT_NEAR(receiverValue(ptime(date(2025, 1, 15))), floating - 1e6 * 0.03 * P(365), 1e-6);
    // With the fixing of the payment date stored, the coupon of 15 July 2025 pays it, as QuantLib
    // reads a stored fixing of its evaluation date; the later coupon is forecast as before.
    const double fixedThatDay = 1e6 * (0.038 + 0.001) * 181.0 / 360.0 * P(181) + 1e6 * (P(181) - P(365)) +
                                1e6 * 0.001 * 184.0 / 360.0 * P(365);
    EXPECT_NEAR(receiverValue(ptime(date(2025, 1, 15)), true), fixedThatDay - 1e6 * 0.03 * P(365), 1e-6);
}

// ---- resetting notionals ----

struct ResettingCase {
    std::shared_ptr<F::ResettingNotionalStructure> notional;
    Schedule s;
};

ResettingCase resetting(const ptime& start) {
    ResettingCase c;
    c.s = schedule(start, 4, 6);
    c.notional = std::make_shared<F::ResettingNotionalStructure>(
        F::Currency("USD"), "FX-EURUSD", std::vector<double>(4, 1000.0), c.s.starts, c.s.ends, c.s.starts);
    return c;
}

std::shared_ptr<F::FxForwardCurve> usdInEur() {
    return std::make_shared<F::FxForwardCurve>(kVal, 0.9, humpedCurve("EUR-OIS"), humpedCurve("USD-OIS", 0.01), nullptr);
}

TEST(InterestRateSwapResettingNotional, ProjectsAtTheFxForwardOrThePastFixing) {
    const auto fx = usdInEur();
    const auto future = resetting(addMonths(kVal, 1));
    std::vector<double> notionals(4);
    Pricer::getProjectedNotionals(notionals, kVal, future.notional, 0, 4, fx, nullptr);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(notionals[i], 1000.0 * fx->value(kVal, future.s.starts[i])) << i;
    EXPECT_RAISES(Pricer::getProjectedNotionals(notionals, kVal, future.notional, 0, 0, nullptr, nullptr),
                  "Exception no fx forward curve provided for resetting leg!");

    // Seasoned: the first period is paid, the second was reset in the past and is still to be paid.
    const auto seasoned = resetting(addMonths(kVal, -9));
    const auto leg = floatLeg(seasoned.s, 0.0, 0.0, {}, seasoned.notional);
    const auto past = std::make_shared<F::FixingMap>(F::FixingMap::Table{
        {"EUR6M", {{seasoned.s.starts[1]}, {0.03}}}, {"FX-EURUSD", {{seasoned.s.starts[1]}, {0.95}}}});
    const auto curve = humpedCurve();
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, fx, leg, past, boost::posix_time::hours(0), false, 0.0);
    // Rows: per period start exchange, coupon, end exchange.
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table[1].presentValue, 0.0);
    EXPECT_DOUBLE_EQ(table[4].notional, 950.0);
    EXPECT_DOUBLE_EQ(table[5].cashFlow, 950.0);
    EXPECT_DOUBLE_EQ(table[7].notional, 1000.0 * fx->value(kVal, seasoned.s.starts[2]));
    // Without the FX fixing of the period still to be paid: a clear error naming it.
    const auto noFx = fixings("EUR6M", {seasoned.s.starts[1]}, {0.03});
    EXPECT_RAISES(Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, fx, leg, noFx, boost::posix_time::hours(0),
                                                     false, 0.0),
                  "Exception FX fixing for FX-EURUSD, date " + boost::posix_time::to_iso_string(seasoned.s.starts[1]) +
                      " not provided: the resetting notional converts its USD amount of period 1 into EUR at it; give "
                      "it on the pricing data with setFixings(table), the table holding the row (\"FX-EURUSD\", " +
                      boost::gregorian::to_iso_extended_string(seasoned.s.starts[1].date()) +
                      ", EUR per USD), and price the data with price(data)");
    EXPECT_RAISES(legValue(leg, curve, curve, past), "Exception no fx forward curve provided for resetting leg!");
}

// An FX reset on the valuation day is read as a rate reset is: its row of
// that day (here at 17:00) from any time of the day on, else the forward
// from the valuation instant, also later that day; the day after, the row,
// and without one nothing (NaN: the table names the missing fixing). Before,
// the reset's instant decided: the row was ignored up to the reset's time
// and a reset earlier that day without a row was missing.
TEST(InterestRateSwapResettingNotional, AnFxResetOnTheValuationDayIsReadAsARateResetIs) {
    const auto fx = usdInEur();
    const auto today = resetting(kVal);
    const auto row = fixings("FX-EURUSD", {kVal + boost::posix_time::hours(17)}, {0.95});
    const auto none = std::make_shared<F::FixingMap>();
    std::vector<double> notional(1);
    const auto first = [&](const ptime& val, const std::shared_ptr<F::FixingMap>& map) {
        Pricer::getProjectedNotionals(notional, val, today.notional, 0, 1, fx, map);
        return notional[0];
    };
    for (const ptime& val : {kVal, kVal + boost::posix_time::hours(12), kVal + boost::posix_time::hours(24)}) EXPECT_DOUBLE_EQ(first(val, row), 950.0);
    EXPECT_DOUBLE_EQ(first(kVal, none), 1000.0 * fx->value(kVal, kVal));
    EXPECT_DOUBLE_EQ(first(kVal + boost::posix_time::hours(12), none), 1000.0 * fx->value(kVal + boost::posix_time::hours(12), kVal + boost::posix_time::hours(12)));
    EXPECT_TRUE(std::isnan(first(kVal + boost::posix_time::hours(24), none)));
}

// A floating EUR leg on 1000 USD per period, read from instrument tables:
// two half-year periods from kVal, each notional converted at the FX rate of
// two days before its start (2024-01-13 and 2024-07-13).
std::shared_ptr<const F::IrFloatLegSpecification> tableCrossCurrencyLeg() {
    RateTables::LegTables t;
    t.periods = {{"leg_id", {"11", "11"}},
                 {"accr_start_date", {"2024-01-15 00:00:00", "2024-07-15 00:00:00"}},
                 {"accr_end_date", {"2024-07-15 00:00:00", "2025-01-15 00:00:00"}}};
    t.notionals = {{"id", {"2"}}, {"type", {"RESETTING"}}, {"amount", {""}}, {"ref_curr", {"USD"}}};
    t.schedules = {{"notional_id", {"2", "2"}},
                   {"amount", {"1000", "1000"}},
                   {"pay_date_start", {"", ""}},
                   {"pay_date_end", {"", ""}},
                   {"ref_fixing_date", {"2024-01-13 00:00:00", "2024-07-13 00:00:00"}}};
    return std::dynamic_pointer_cast<const F::IrFloatLegSpecification>(t.leg(1));
}

// The notional of the first coupon of the table leg at kVal, with `rows` of
// USDEUR (or the id given) on its reset day, 2024-01-13.
double firstTableNotional(const std::vector<ptime>& times, const std::vector<double>& values,
                          const std::string& id = "USDEUR") {
    const auto curve = humpedCurve();
    F::FixingMap::Table rows{{"EURIBOR6M", {{ptime(date(2024, 1, 13))}, {0.04}}}};
    rows[id] = {times, values};
    Pricer::CashFlowTable table;
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, usdInEur(), tableCrossCurrencyLeg(),
                                       std::make_shared<F::FixingMap>(rows), boost::posix_time::hours(0), false, 0.0);
    return table.at(0).notional;
}

// A resetting notional built from tables carries the id of the pair it
// converts, USD amounts paid in EUR: "USDEUR". Its rows are found under that
// id at any time of the reset's day; the rows of a notional are
// refused by name when missing, when two differ, and when they cannot be a
// rate (0 or below, infinite, not a number), each message with the next step.
TEST(InterestRateSwapResettingNotional, FindsItsFxRowsUnderThePairAndRefusesThemByName) {
    const auto leg = tableCrossCurrencyLeg();
    ASSERT_TRUE(leg);
    const auto notional = std::dynamic_pointer_cast<const F::ResettingNotionalStructure>(leg->getNotionalStructure());
    ASSERT_TRUE(notional);
    EXPECT_EQ(notional->getFxFixingId(), "USDEUR");

    const ptime day(date(2024, 1, 13));
    using boost::posix_time::hours;
    const boost::posix_time::time_duration times[] = {hours(0), hours(9), hours(23) + boost::posix_time::minutes(59)};
    for (const auto& time : times) EXPECT_EQ(firstTableNotional({day + time}, {0.931}), 1000.0 * 0.931) << time;

    const std::string missing =
        "Exception FX fixing for USDEUR, date 20240113T000000 not provided: the resetting notional converts its USD "
        "amount of period 0 into EUR at it; give it on the pricing data with setFixings(table), the table holding "
        "the row (\"USDEUR\", 2024-01-13, EUR per USD), and price the data with price(data)";
    EXPECT_RAISES(firstTableNotional({}, {}), missing);
    // A row under another id (the empty one, or the pair the other way round) is not this notional's.
    EXPECT_RAISES(firstTableNotional({day}, {0.931}, ""), missing);
    EXPECT_RAISES(firstTableNotional({day}, {1.0 / 0.931}, "EURUSD"), missing);
    EXPECT_RAISES(firstTableNotional({day, day + hours(17)}, {0.931, 0.94}),
                  "Exception Two different fixings of USDEUR on 2024-01-13: 0.931 at 00:00:00 and 0.94 at 17:00:00; a "
                  "rate fixes once a day, keep one row of that day");

    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> notRates[] = {{0.0, "0"}, {-0.93, "-0.93"}, {-0.0, "-0"}, {kNaN, "nan"}};
    for (const auto& bad : notRates) {
        EXPECT_RAISES(firstTableNotional({day + hours(9)}, {bad.first}),
                      std::string("Exception The FX fixing USDEUR of 2024-01-13 is ") + bad.second +
                          ": an FX rate is a finite number above 0; correct the row (\"USDEUR\", 2024-01-13, the "
                          "rate) given with setFixings(table)")
            << bad.second;
    }
    // An infinite row is refused where every road reads a fixing, naming the id, the day and the value.
    for (const auto& bad : {std::make_pair(inf, "inf"), std::make_pair(-inf, "-inf")}) {
        EXPECT_RAISES(firstTableNotional({day + hours(9)}, {bad.first}),
                      std::string("Exception The fixing of USDEUR for the reset on 20240113T000000 is ") + bad.second +
                          "; give its row (\"USDEUR\", 2024-01-13) of the fixings (setFixings(table), or the saved "
                          "file) a finite rate, or remove it, then price the data")
            << bad.second;
    }
    // A row that is not a number beside the day's rate is passed over, as for a rate index.
    EXPECT_EQ(firstTableNotional({day, day + hours(9)}, {kNaN, 0.931}), 1000.0 * 0.931);
    // A bad row of a reset not yet due is not read: the valuation day's forward converts.
    const auto curve = humpedCurve();
    Pricer::CashFlowTable table;
    const auto rows = std::make_shared<F::FixingMap>(F::FixingMap::Table{
        {"EURIBOR6M", {{day}, {0.04}}}, {"USDEUR", {{day, ptime(date(2024, 7, 13))}, {0.931, 0.0}}}});
    Pricer::populateCashFlowTableFloat(table, kVal, curve, curve, usdInEur(), leg, rows, boost::posix_time::hours(0),
                                       false, 0.0);
    EXPECT_EQ(table.at(1).notional, 1000.0 * usdInEur()->value(kVal, ptime(date(2024, 7, 13))));
}

TEST(InterestRateSwapResettingNotional, DumpKeepsTheFxForwardCurveAndPricesAgain) {
    const auto curve = humpedCurve();
    const auto c = resetting(addMonths(kVal, 1));
    auto floatData = legData(floatLeg(c.s, 0.0, 0.0, {}, c.notional), curve, 1.0, 1.0, curve);
    floatData->fxForwardCurve = usdInEur();
    const auto data = swapData({floatData, legData(fixedLeg(0.02, c.s), curve, -1.0)});
    const double before = framePrice(data);
    EXPECT_TRUE(std::isfinite(before));

    const std::string text = Zureduzad::Utilities::JsonArchive::toText(std::shared_ptr<const F::BasePricingData>(data));
    const auto back = std::dynamic_pointer_cast<F::InterestRateSwapPricingData>(
        Zureduzad::Utilities::JsonArchive::fromText<F::BasePricingData>(text));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->legPricingData.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<F::InterestRateSwapFloatLegPricingData>(back->legPricingData[0]));
    EXPECT_FALSE(std::dynamic_pointer_cast<F::InterestRateSwapFloatLegPricingData>(back->legPricingData[1]));
    ASSERT_TRUE(back->legPricingData[0]->fxForwardCurve);
    EXPECT_FALSE(back->legPricingData[1]->fxForwardCurve);
    EXPECT_EQ(back->swapCurr.toString(), "EUR");
    EXPECT_EQ(back->legPricingData[1]->weight, -1.0);
    EXPECT_DOUBLE_EQ(framePrice(back), before);
}

// ---- the pricer on pricing data ----

// Valued after its last payment through price(data), a swap is worth 0 and
// says so with the expiry message, as the cap and the bond do; later on its
// last payment day the message adds how to keep it alive. At the instant of
// its last payment it is worth 0 as its flows then count as paid, and says so.
TEST(InterestRateSwapPricer, AnExpiredSwapCarriesTheExpiryMessage) {
    const auto curve = humpedCurve();
    const Schedule s = schedule(addMonths(kVal, -12), 2, 6);  // paid last on kVal
    const auto data = swapData({legData(fixedLeg(0.03, s), curve, -1.0), legData(floatLeg(s, 0.001), curve, 1.0, 1.0, curve)});
    struct Case {
        ptime valDate;
        std::string message;
    };
    const Case cases[] = {
        {kVal + boost::posix_time::hours(24),
         "Valuation Date after the instrument expiry! The swap made its last payment on 2024-Jan-15 00:00:00, before "
         "the valuation date 2024-Jan-16 00:00:00; priced at 0."},
        {kVal + boost::posix_time::hours(18),
         "Valuation Date after the instrument expiry! The swap made its last payment on 2024-Jan-15 00:00:00, before "
         "the valuation date 2024-Jan-15 18:00:00; priced at 0. It expired earlier on the valuation day: a date given "
         "without a time of day is 00:00; give the expiry its time of day to value the trade up to that instant."},
        {kVal,
         "The swap makes its last payment on the valuation date 2024-Jan-15 00:00:00: the flows due then count as "
         "paid, and nothing is left to pay after it; priced at 0. Value it before that instant (e.g. the day before) "
         "to see those flows in the price."},
    };
    for (const Case& c : cases) {
        data->valDate = c.valDate;
        F::PricingResults results;
        F::BasePricer::price(results, data);
        EXPECT_EQ(results.getPrice(), 0.0);
        EXPECT_EQ(results.message_, c.message);
    }
    // Named by the road's instrument id when it has one.
    F::PricingResults named;
    named.insId_ = "SW1";
    F::BasePricer::price(named, data);
    EXPECT_EQ(named.message_.rfind("Swap SW1 makes its last payment on the valuation date 2024-Jan-15 00:00:00: ", 0),
              0u)
        << named.message_;
}

TEST(InterestRateSwapPricer, LegsAddUpWithTheirWeightsAndFxRates) {
    const auto curve = humpedCurve();
    const Schedule s = schedule(kVal, 4, 6);
    const double pv = legValue(fixedLeg(0.02, s), curve, nullptr);
    struct Case {
        double w1, fx1, w2, fx2;
    };
    for (const Case& c : {Case{1.0, 1.0, -1.0, 1.0}, Case{1.0, 1.1, 1.0, 1.0}, Case{-1.0, 1.1, 1.0, 0.5}}) {
        const auto data = swapData({legData(fixedLeg(0.02, s), curve, c.w1, c.fx1), legData(fixedLeg(0.02, s), curve, c.w2, c.fx2)});
        F::PricingResults results;
        F::BasePricer::price(results, data);
        EXPECT_NEAR(results.getPrice(), (c.w1 * c.fx1 + c.w2 * c.fx2) * pv, 1e-9);
        EXPECT_EQ(results.getCleanPrice(), results.getPrice());
        EXPECT_EQ(results.curr_, "EUR");
    }
    // No legs: the currency and no price.
    F::PricingResults empty;
    F::BasePricer::price(empty, swapData({}));
    EXPECT_EQ(empty.curr_, "EUR");
    EXPECT_RAISES_STARTING(empty.getPrice(), "Exception No result of type");

    // Broken data names what is missing; a failure after validation dumps its data in the working folder.
    const TessrinTest::InTempFolder folder;
    EXPECT_RAISES(framePrice(swapData({nullptr})), "Exception legPricingData[0] must not be null!");
    auto noParam = swapData({legData(floatLeg(s), curve, 1.0, 1.0, curve)});
    noParam->param = nullptr;
    EXPECT_RAISES(framePrice(noParam), "Exception InterestRateSwapPricingParameter must not be null");
    EXPECT_RAISES(framePrice(swapData({legData(floatLeg(s), curve, 1.0)})),
                  "Exception fwdCurve needed for populating a floating leg cashflow table");
    // An exchange rate is a positive finite number: -1e300 priced the leg at -1e300 times its value.
    for (const auto& fx : {std::make_pair(kNaN, "nan"), std::make_pair(-1e300, "-1e+300"), std::make_pair(0.0, "0"),
                           std::make_pair(HUGE_VAL, "inf")})
        EXPECT_RAISES(framePrice(swapData({legData(fixedLeg(0.02, s), curve, 1.0, fx.first)})),
                      std::string("Exception fxRate of the swap leg must be a positive finite number, not ") +
                          fx.second);
    // The same read from a dump edited by hand.
    const std::string text = Zureduzad::Utilities::JsonArchive::toText(
        std::shared_ptr<const F::BasePricingData>(swapData({legData(fixedLeg(0.02, s), curve, 1.0, 1.1)})));
    EXPECT_RAISES(Zureduzad::Utilities::JsonArchive::fromText<F::BasePricingData>(
                      TessrinTest::withNumber(text, "fxRate", "-1e300")),
                  "JSON text: Exception fxRate of the swap leg must be a positive finite number, not -1e+300");
    EXPECT_RAISES(Pricer().priceImpl(*std::make_shared<F::PricingResults>(), nullptr),
                  "Exception Cannot cast pricing data to interest rate swap pricing data.");
    EXPECT_EQ(F::InterestRateSwapPricingData().getClassName(), "BasePricingData");
}

// ---- quotes ----

TEST(InterestRateSwapQuotes, SpreadsSolveForEqualValues) {
    const auto curve = humpedCurve(), other = humpedCurve("EUR-6M", 0.004);
    const Schedule s = schedule(kVal, 10, 6);
    const auto empty = std::make_shared<F::FixingMap>();
    // Swap spread of a float leg against a fixed leg: the spread that equates them.
    const auto target = fixedLeg(0.04, s);
    const double spread = Pricer::computeSwapSpread(kVal, curve, nullptr, nullptr, curve, other, nullptr, target,
                                                    floatLeg(s), empty, grace(0), 1.0, 1.0);
    EXPECT_NEAR(legValue(floatLeg(s, spread), curve, other), legValue(target, curve, nullptr), 1e-8);
    // Two identical float legs: the spread the second already carries.
    EXPECT_NEAR(Pricer::computeSwapSpread(kVal, curve, other, nullptr, curve, other, nullptr, floatLeg(s, 0.003),
                                          floatLeg(s, 0.003), empty, grace(0), 1.0, 1.0),
                0.003, 1e-14);
    // Basis spread: 0 on one fixing curve; otherwise the difference over the annuity.
    EXPECT_NEAR(Pricer::computeBasisSpread(kVal, curve, other, other, floatLeg(s), floatLeg(s), fixedLeg(0.0, s), empty,
                                           grace(0)),
                0.0, 1e-15);
    const double basis = Pricer::computeBasisSpread(kVal, curve, other, curve, floatLeg(s), floatLeg(s), fixedLeg(0.0, s),
                                                    empty, grace(0));
    EXPECT_NEAR(basis, (legValue(floatLeg(s), curve, other) - legValue(floatLeg(s), curve, curve)) /
                           legValue(fixedLeg(1.0, s), curve, nullptr),
                1e-15);
}

TEST(InterestRateSwapQuotes, ZeroAnnuityRaisesInsteadOfAnInfiniteQuote) {
    const auto curve = humpedCurve();
    const Schedule paid = schedule(addMonths(kVal, -24), 2, 6), live = schedule(kVal, 2, 6);
    const auto empty = std::make_shared<F::FixingMap>();
    EXPECT_RAISES_STARTING(Pricer::computeSwapRate(kVal, curve, curve, floatLeg(live), fixedLeg(0.0, paid), empty, grace(0)),
                           "Exception Cannot compute the swap rate: the annuity is 0");
    EXPECT_RAISES_STARTING(Pricer::computeBasisSpread(kVal, curve, curve, curve, floatLeg(live), floatLeg(live),
                                                      fixedLeg(0.0, paid), empty, grace(0)),
                           "Exception Cannot compute the basis spread: the annuity is 0");
    EXPECT_RAISES_STARTING(Pricer::computeSwapSpread(kVal, curve, curve, nullptr, curve, curve, nullptr, floatLeg(live),
                                                     floatLeg(live), empty, grace(0), 1.0, 0.0),
                           "Exception Cannot compute the swap spread: the annuity is 0");
    EXPECT_RAISES(Pricer::computeSwapRate(kVal, curve, curve, floatLeg(live), fixedLeg(0.0, live), empty, nullptr),
                  "Exception InterestRateSwapPricingParameter must not be null");
}

}  // namespace InterestRateSwapPricerTestUnit
}  // namespace
