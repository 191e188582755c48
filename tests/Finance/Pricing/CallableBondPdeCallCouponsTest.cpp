// What a call leaves owed on the callable-bond PDE. A call price is dirty:
// it stands for every coupon whose period ends after the call, the running
// one included; a coupon whose period ended on or before the call is the
// holder's whenever it is paid, and a coupon paid on the call date is paid
// beside the call price.
//
// The note: 100, monthly periods from 2025-01-15 to 2026-01-15, Act/365
// Fixed, EURIBOR + 10 bp fixed 5 days before each period and paid 40 days
// after it (a fixed-rate twin pays 3.2 % on the same dates), valued on
// 2025-04-20 with the rows of its four fixings up to then, on a flat 3 %
// continuously compounded curve, Hull-White with mean reversion 0.05 and a
// volatility of 1e-4, an issuer that does not default. The rate hardly
// moves, so the issuer calls exactly where the call price is below what the
// bond would still pay, and the reference is that, by hand: the flows
// discounted on the curve, each forecast rate the curve's forward over its
// period.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/CallableBondSpecification.h"
#include "Finance/Specification/CouponSchedule.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CallableBondPdeCallCouponsTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::gregorian::days;
using boost::gregorian::months;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;
using Doubles = std::vector<double>;

const double kRate = 0.03;
const double kSpread = 0.001;
const double kFixedCoupon = 0.032;
const std::string kIndex = "EURIBOR";
const ptime kVal(date(2025, 4, 20));
const std::size_t kPeriods = 12;
// The rows of the coupons fixed on 01-10, 02-10, 03-10 and 04-10.
const Doubles kRows{0.0270, 0.0285, 0.0290, 0.0310};

ptime periodStart(std::size_t k) { return ptime(date(2025, 1, 15) + months(static_cast<int>(k))); }
ptime fixingOf(std::size_t k) { return periodStart(k) - days(5); }
ptime paymentOf(std::size_t k) { return periodStart(k + 1) + days(40); }

double years(const ptime& from, const ptime& to) { return (to - from).total_seconds() / (365.0 * 86400.0); }
double df(const ptime& d) { return std::exp(-kRate * years(kVal, d)); }

// Coupon k per 100: its row once fixed, else the curve's forward over its period.
double amountOf(std::size_t k, bool floating) {
    const double accrual = years(periodStart(k), periodStart(k + 1));
    if (!floating) return 100.0 * kFixedCoupon * accrual;
    const double rate = fixingOf(k) <= kVal ? kRows[k]
                                             : (df(periodStart(k)) / df(periodStart(k + 1)) - 1.0) / accrual;
    return 100.0 * (rate + kSpread) * accrual;
}

// Called at `price` (per unit of notional) on `call`, or never: the coupons
// paid on or before the call date and those whose period has ended by then
// are the holder's; the rest, the running coupon and the notional are
// exchanged for the call price where that is cheaper for the issuer.
double byHand(bool floating, const ptime& call, double price) {
    double kept = 0.0, rest = 100.0 * df(periodStart(kPeriods));
    for (std::size_t k = 0; k < kPeriods; ++k) {
        if (paymentOf(k) <= kVal) continue;
        const double value = amountOf(k, floating) * df(paymentOf(k));
        if (!call.is_special() && (periodStart(k + 1) <= call || paymentOf(k) <= call))
            kept += value;
        else
            rest += value;
    }
    return kept + (call.is_special() ? rest : std::min(rest, 100.0 * price * df(call)));
}

class Note : public F::CallableBondSpecification {
public:
    Note(bool floating, const Dates& callDates, const Doubles& callPrices)
        : F::CallableBondSpecification("CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR,
                                       periodStart(kPeriods), periodStart(0), 100.0, F::DayCounter::Act365Fixed,
                                       floating ? F::BondSpecification::FixedCoupons() : fixedCoupons(),
                                       floating ? kIndex : "",
                                       floating ? periodDates() : Dates(), callDates, callPrices,
                                       floating ? Doubles(kPeriods, kSpread) : Doubles(), Doubles(), Doubles()) {
        F::CouponSchedule s;
        for (std::size_t k = 0; k < kPeriods; ++k) {
            if (floating)
                s.add(periodStart(k), periodStart(k + 1), paymentOf(k), F::DayCounter::Act365Fixed, fixingOf(k),
                      periodStart(k), periodStart(k + 1), kSpread, 1e10, -1e10, kIndex, 1.0);
            else
                s.add(periodStart(k), periodStart(k + 1), paymentOf(k), F::DayCounter::Act365Fixed, kFixedCoupon,
                      1.0);
        }
        couponSchedule_ = s;
    }

private:
    static F::BondSpecification::FixedCoupons fixedCoupons() {
        F::BondSpecification::FixedCoupons coupons;
        for (std::size_t k = 1; k <= kPeriods; ++k) coupons.emplace_back(periodStart(k), kFixedCoupon);
        return coupons;
    }
    static Dates periodDates() {
        Dates d;
        for (std::size_t k = 0; k <= kPeriods; ++k) d.push_back(periodStart(k));
        return d;
    }
};

// Priced with the issuer's survival curve, or by rating migration (a
// transition that never moves the rating).
double pdePrice(bool floating, const ptime& call, double price, bool migration) {
    const auto curve = std::make_shared<const F::DiscountCurve>("EUR-OIS", kVal, kRate, F::DayCounter::Act365Fixed);
    auto data = std::make_shared<F::CallableBondPdePricingData>();
    data->valDate = kVal;
    data->pricer = "CallableBondPdePricer";
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    data->spec = std::make_shared<const Note>(floating, call.is_special() ? Dates() : Dates{call},
                                              call.is_special() ? Doubles() : Doubles{price});
    data->riskfreeCurve = curve;
    data->model = std::make_shared<const F::HullWhiteModel>("HW", kVal, 0.05, 1e-4, curve,
                                                            Zureduzad::Numerics::Interpolation::LINEAR);
    data->recovery = std::make_shared<const F::DatedCurve>(
        "REC", kVal, Dates{kVal, ptime(date(2080, 1, 1))}, Doubles{0.4, 0.4},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
    if (migration) {
        data->issuerRating = std::make_shared<const F::Rating>("R", kVal, "A");
        data->transition = std::make_shared<const F::RatingTransition>("Financial:GER", kVal);
    } else {
        data->sc = std::make_shared<const F::SurvivalCurve>("SC", kVal, Dates{ptime(date(2090, 1, 1))}, Doubles{0.0});
    }
    auto param = std::make_shared<F::CallableBondPdePricingParameter>();
    param->includeTransition = migration;
    data->param = param;
    F::FixingMap::Table rows;
    for (std::size_t k = 0; k < kRows.size(); ++k) {
        rows[kIndex].first.push_back(fixingOf(k));
        rows[kIndex].second.push_back(kRows[k]);
    }
    data->fixingMap_ = std::make_shared<F::FixingMap>(rows);
    F::PricingResults results;
    F::BasePricer::price(results, data);
    return results.getPrice();
}

// The call days: on the valuation date, while the April coupon (fixed, its
// period running) is owed with the two finished ones before it; on a
// coupon date; in the middle of a period whose rate is still forecast; in
// the middle of the April period, the March coupon unpaid; on the day a
// finished coupon is paid; and a call the issuer leaves, its price above
// what the note still pays. The 10 bp spread of a coupon is 0.0083 per 100
// a month, the forecast rate part about 0.25: a rule that drops or adds
// either is far outside the tolerance of 1e-7 per 100, which holds the
// convexity of the rates paid 40 days late at this volatility (2.5e-8 for
// the floater uncalled; the fixed note is met within 1e-12).
TEST(CallableBondPdeCallCoupons, ACallRedeemsTheRunningCouponAndLeavesTheFinishedOnesOwed) {
    struct Case {
        const char* name;
        ptime call;
        double price;
    };
    const Case cases[] = {
        {"called at 95 on the valuation date", kVal, 0.95},
        {"called at 99 on a period's end", ptime(date(2025, 6, 15)), 0.99},
        {"called at 99 inside a forecast period", ptime(date(2025, 6, 20)), 0.99},
        {"called at 99 inside the fixed April period", ptime(date(2025, 5, 1)), 0.99},
        {"called at 99 on a finished coupon's payment date", ptime(date(2025, 5, 25)), 0.99},
        {"called at par inside a forecast period", ptime(date(2025, 9, 3)), 1.0},
        {"a call at 102 the issuer leaves", ptime(date(2025, 6, 20)), 1.02},
        {"no call", ptime(), 0.0},
    };
    for (const bool floating : {true, false}) {
        for (const Case& c : cases) {
            const double expected = byHand(floating, c.call, c.price);
            for (const bool migration : {false, true}) {
                SCOPED_TRACE(std::string(floating ? "floater, " : "fixed note, ") + c.name +
                             (migration ? ", by rating migration" : ", on a survival curve"));
                EXPECT_NEAR(pdePrice(floating, c.call, c.price, migration), expected, 1e-7);
            }
        }
    }
}

}  // namespace CallableBondPdeCallCouponsTestUnit
}  // namespace
