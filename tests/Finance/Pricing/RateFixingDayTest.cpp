// A rate fixing belongs to the calendar day of its reset, on every rates
// road: a swap, a cap, a floor, an overnight leg, a floating-rate note under
// BondPricer and a floating callable bond on the PDE, each valued on the
// reset day, later that day and the day after, with the fixing row recorded
// at 00:00, 11:00, 17:00 or 23:59. Each road prices one period whose rate
// the fixing decides, so the expected value is the fixed coupon discounted by
// hand; every row time gives the same value, bit for bit.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Pricing/AnalyticCapPricer.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CallableBondSpecification.h"
#include "Finance/Specification/CapSpecification.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/CouponSchedule.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RateFixingDayTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;

const double kRate = 0.03;      // flat continuously compounded curve, Act/365 Fixed
const double kFixing = 0.0333;  // the reset day's fixing
const double kSpread = 0.001;
const ptime kReset(date(2025, 7, 15));
const ptime kEnd(date(2026, 1, 15));
const std::string kIndex = "EUR6M";

// The period from the reset day to kEnd, paid at its end, on a day count of
// `basis` days a year.
double periodYears(double basis) { return (kEnd.date() - kReset.date()).days() / basis; }

std::shared_ptr<const F::DiscountCurve> flatFrom(const ptime& valDate) {
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", valDate, kRate, F::DayCounter::Act365Fixed);
}

// The discount factor from valDate to d on the flat curve, by hand.
double df(const ptime& valDate, const ptime& d) {
    return std::exp(-kRate * (d - valDate).total_seconds() / (365.0 * 86400.0));
}

std::shared_ptr<F::FixingMap> rows(const std::string& index, const Dates& dates, const std::vector<double>& values) {
    F::FixingMap::Table table;
    table[index] = {dates, values};
    return std::make_shared<F::FixingMap>(table);
}

std::shared_ptr<const F::NotionalStructure> notional(double n) {
    return std::make_shared<const F::ConstNotionalStructure>(n);
}

std::shared_ptr<const F::IrFloatLegSpecification> floatLeg(const ptime& reset, double n, double spread) {
    return std::make_shared<const F::IrFloatLegSpecification>(
        notional(n), Dates{reset}, Dates{kReset}, Dates{kEnd}, Dates{kReset}, Dates{kEnd}, Dates{kEnd},
        F::Currency("EUR"), kIndex, "EURIBOR6M", F::DayCounter::Act360, F::DayCounter::Act360, spread);
}

// ---- the roads: each prices at valDate with the given fixing rows ----

// The results of pricing `data` with `pricer` at valDate through the
// framework (price(data)), the fixing rows handed over on the data.
F::PricingResults priced(const std::shared_ptr<F::BasePricingData>& data, const char* pricer, const ptime& valDate,
                         const std::shared_ptr<F::FixingMap>& fixings) {
    data->valDate = valDate;
    data->pricingRequest = std::make_shared<F::PricingRequest>();
    data->pricer = pricer;
    data->fixingMap_ = fixings;
    F::PricingResults results;
    F::BasePricer::price(results, data);
    return results;
}

// Receiver: EUR6M + 10 bp received against 3 % paid, 1e6, one period.
F::PricingResults swapRoad(const ptime& valDate, const ptime& reset, const std::shared_ptr<F::FixingMap>& fixings) {
    const auto curve = flatFrom(valDate);
    const auto fixed = std::make_shared<const F::IrFixedLegSpecification>(
        0.03, notional(1e6), Dates{kReset}, Dates{kEnd}, Dates{kEnd}, F::Currency("EUR"), F::DayCounter::Act365Fixed);
    auto data = std::make_shared<F::InterestRateSwapPricingData>();
    auto floating = std::make_shared<F::InterestRateSwapFloatLegPricingData>();
    floating->spec = floatLeg(reset, 1e6, kSpread);
    floating->fixingCurve = curve;
    floating->weight = 1.0;
    auto paid = std::make_shared<F::InterestRateSwapLegPricingData>();
    paid->spec = fixed;
    paid->weight = -1.0;
    for (const auto& leg : {std::shared_ptr<F::InterestRateSwapLegPricingData>(floating), paid}) {
        leg->discountCurve = curve;
        leg->fxRate = 1.0;
        data->addLegData(leg);
    }
    data->setCurr("EUR");
    data->param = std::make_shared<F::InterestRateSwapPricingParameter>();
    return priced(data, "InterestRateSwapPricer", valDate, fixings);
}
double swapByHand(const ptime& valDate) {
    return 1e6 * ((kFixing + kSpread) * periodYears(360.0) - 0.03 * periodYears(365.0)) * df(valDate, kEnd);
}

// One caplet (strike 2.9 %) or floorlet (strike 3.5 %) on a notional of 1e6.
F::PricingResults capletRoad(F::OptionType::Type type, double strike, const ptime& valDate, const ptime& reset,
                  const std::shared_ptr<F::FixingMap>& fixings) {
    const auto curve = flatFrom(valDate);
    const auto cap = std::make_shared<const F::CapSpecification>("CAP", "", F::SecuritizationLevel::NONE,
                                                                 floatLeg(reset, 1e6, 0.0), type, strike, "", 0, 0, true);
    const auto surface = std::make_shared<const F::CapletVolatilitySurface>(
        "EURIBOR6M", RatesVolatilityTest::refDate(), F::VolatilityType(F::VolatilityType::LOGNORMAL),
        RatesVolatilityTest::act365dc(), RatesVolatilityTest::liborCurveOn(RatesVolatilityTest::discountCurve()),
        std::make_shared<F::RatesVolatilitySurfaceParametrizationFlat>(0.25));
    F::PricingResults results;
    F::AnalyticCapPricer::price(results, valDate, cap, surface, curve, nullptr, nullptr, fixings);
    return results;
}
F::PricingResults capRoad(const ptime& v, const ptime& r, const std::shared_ptr<F::FixingMap>& f) {
    return capletRoad(F::OptionType::Call, 0.029, v, r, f);
}
F::PricingResults floorRoad(const ptime& v, const ptime& r, const std::shared_ptr<F::FixingMap>& f) {
    return capletRoad(F::OptionType::Put, 0.035, v, r, f);
}
double capByHand(const ptime& valDate) { return 1e6 * (kFixing - 0.029) * periodYears(360.0) * df(valDate, kEnd); }
double floorByHand(const ptime& valDate) { return 1e6 * (0.035 - kFixing) * periodYears(360.0) * df(valDate, kEnd); }

// An overnight leg of 1e6 over seven days from two days before the reset
// day, paid at its end; the days before the reset day fixed at 3.1 % and
// 3.2 %, their rows at the same time of day as the reset day's.
const ptime kOisStart = kReset - hours(48);
F::PricingResults overnightRoad(const ptime& valDate, const ptime& reset, const std::shared_ptr<F::FixingMap>& fixings) {
    Dates resets, starts, ends;
    for (int k = 0; k < 7; ++k) {
        starts.push_back(kOisStart + hours(24 * k));
        ends.push_back(kOisStart + hours(24 * (k + 1)));
        resets.push_back(starts.back() + reset.time_of_day());
    }
    const auto leg = std::make_shared<const F::IrOISLegSpecification>(
        notional(1e6), F::IrOISLegSpecification::DailyDates{resets}, Dates{starts.front()}, Dates{ends.back()},
        F::IrOISLegSpecification::DailyDates{starts}, F::IrOISLegSpecification::DailyDates{ends}, Dates{ends.back()},
        F::Currency("EUR"), "ESTR", "ESTR", F::DayCounter::Act365Fixed, F::DayCounter::Act365Fixed, 0.0);
    const auto curve = flatFrom(valDate);
    F::PricingResults results;
    results.setPrice(F::InterestRateSwapPricer::price(valDate, curve, curve, nullptr, leg, fixings, hours(0), false, 0.0));
    return results;
}
// The reset day's and the two earlier days' rates, then four days forecast
// from the day after the reset day on the flat curve.
double overnightByHand(const ptime& valDate) {
    const double day = 1.0 / 365.0;
    const double growth = (1.0 + 0.031 * day) * (1.0 + 0.032 * day) * (1.0 + kFixing * day) * std::exp(4.0 * kRate * day);
    return 1e6 * (growth - 1.0) * df(valDate, kOisStart + hours(24 * 7));
}

// A note of 100 paying EUR6M + 10 bp over the period, Act/365 Fixed, with
// its redemption at kEnd.
F::PricingResults bondRoad(const ptime& valDate, const ptime& reset, const std::shared_ptr<F::FixingMap>& fixings) {
    F::CouponSchedule s;
    s.add(kReset, kEnd, kEnd, F::DayCounter::Act365Fixed, reset, reset, kEnd, kSpread, 1e10, -1e10, kIndex, 1.0);
    auto data = std::make_shared<F::BondPricingData>();
    data->spec = std::make_shared<const F::BondSpecification>(
        "FRN", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, kEnd, kReset, 100.0, s.getCoupons(),
        0, 0, F::BaseSpecification::StringMap(), kIndex);
    data->discountCurve = flatFrom(valDate);
    data->fixingCurve = flatFrom(valDate);
    data->param = std::make_shared<const F::BondPricingParameter>();
    return priced(data, "BondPricer", valDate, fixings);
}
double bondByHand(const ptime& valDate) {
    return 100.0 * (1.0 + (kFixing + kSpread) * periodYears(365.0)) * df(valDate, kEnd);
}

// The same note as a callable bond without calls on the PDE: a Hull-White
// model without volatility and an issuer that does not default.
F::PricingResults callableRoad(const ptime& valDate, const ptime& /*reset*/, const std::shared_ptr<F::FixingMap>& fixings) {
    const auto curve = flatFrom(valDate);
    auto data = std::make_shared<F::CallableBondPdePricingData>();
    data->spec = std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, kEnd, kReset, 100.0,
        F::DayCounter::Act365Fixed, F::BondSpecification::FixedCoupons(), kIndex, Dates{kReset, kEnd}, Dates(),
        std::vector<double>(), std::vector<double>{kSpread}, std::vector<double>(), std::vector<double>());
    data->riskfreeCurve = curve;
    data->model = std::make_shared<const F::HullWhiteModel>("HW", valDate, 0.05, 0.0, curve,
                                                            Zureduzad::Numerics::Interpolation::LINEAR);
    data->recovery = std::make_shared<const F::DatedCurve>(
        "REC", valDate, Dates{valDate, ptime(date(2080, 1, 1))}, std::vector<double>{0.4, 0.4},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
    data->sc = std::make_shared<const F::SurvivalCurve>("SC", valDate, Dates{ptime(date(2090, 1, 1))},
                                                        std::vector<double>{0.0});
    auto param = std::make_shared<F::CallableBondPdePricingParameter>();
    param->nTimeStepsPerYear = 60;
    param->nSpotSteps = 200;
    data->param = param;
    return priced(data, "CallableBondPdePricer", valDate, fixings);
}

using Road = F::PricingResults (*)(const ptime&, const ptime&, const std::shared_ptr<F::FixingMap>&);
using ByHand = double (*)(const ptime&);

struct RoadCase {
    const char* name;
    Road road;
    ByHand byHand;
    const char* index;
    double tolerance;  // of the price against the value by hand, in currency
    bool resetsAnyTime;  // the road takes a reset at another time than its period's start
    bool throughData;    // priced by price(data), which states an expiry
    ptime lastPayment;
};

const ptime kOisEnd = kOisStart + hours(24 * 7);
const RoadCase kRoads[] = {
    {"swap", swapRoad, swapByHand, "EUR6M", 1e-6, true, true, kEnd},
    {"cap", capRoad, capByHand, "EUR6M", 1e-6, true, false, kEnd},
    {"floor", floorRoad, floorByHand, "EUR6M", 1e-6, true, false, kEnd},
    {"overnight leg", overnightRoad, overnightByHand, "ESTR", 1e-6, true, false, kOisEnd},
    {"BondPricer floater", bondRoad, bondByHand, "EUR6M", 1e-10, false, true, kEnd},
    {"callable-bond PDE", callableRoad, bondByHand, "EUR6M", 1e-8, false, true, kEnd},
};

// The rows of a road recorded at `rowTime` of their day: the reset day's
// fixing, and for the overnight leg the two earlier days'.
std::shared_ptr<F::FixingMap> rowsAt(const RoadCase& road, const boost::posix_time::time_duration& rowTime) {
    const ptime day(kReset.date());
    if (std::string(road.index) == "ESTR")
        return rows("ESTR", {day - hours(48) + rowTime, day - hours(24) + rowTime, day + rowTime},
                    {0.031, 0.032, kFixing});
    return rows(road.index, {day + rowTime}, {kFixing});
}

const boost::posix_time::time_duration kRowTimes[] = {hours(0), hours(11), hours(17), hours(23) + minutes(59)};

// Valued on the reset day at its start, later that day after every row, and
// the day after: one value per day, whatever the row's time of day, and the
// value of the fixed coupon by hand.
TEST(RateFixingDay, EveryRoadFindsTheFixingAtAnyTimeOfTheResetDay) {
    const ptime valuations[] = {kReset, kReset + hours(23) + minutes(59) + boost::posix_time::seconds(30),
                                kReset + hours(24)};
    for (const auto& road : kRoads) {
        for (const ptime& valDate : valuations) {
            SCOPED_TRACE(std::string(road.name) + " valued at " + boost::posix_time::to_simple_string(valDate));
            // The row at the reset's own time: the value the road gave before.
            const double own = road.road(valDate, kReset, rowsAt(road, hours(0))).getPrice();
            EXPECT_NEAR(own, road.byHand(valDate), road.tolerance);
            for (const auto& rowTime : kRowTimes) {
                SCOPED_TRACE("row at " + boost::posix_time::to_simple_string(rowTime));
                EXPECT_EQ(road.road(valDate, kReset, rowsAt(road, rowTime)).getPrice(), own);
            }
        }
    }
}

// A reset recorded at 11:00 (the fixing's publication) finds rows of its
// day at 00:00, 17:00 and 23:59 too, as it finds the row at 11:00.
TEST(RateFixingDay, AResetRecordedLaterInItsDayFindsEveryRowOfThatDay) {
    const ptime reset = kReset + hours(11);
    for (const auto& road : kRoads) {
        if (!road.resetsAnyTime) continue;
        for (const ptime& valDate : {kReset, kReset + hours(18), kReset + hours(24)}) {
            SCOPED_TRACE(std::string(road.name) + " valued at " + boost::posix_time::to_simple_string(valDate));
            const double own = road.road(valDate, reset, rowsAt(road, hours(11))).getPrice();
            EXPECT_NEAR(own, road.byHand(valDate), road.tolerance);
            for (const auto& rowTime : kRowTimes) EXPECT_EQ(road.road(valDate, reset, rowsAt(road, rowTime)).getPrice(), own);
        }
    }
}

// Two rows of the reset day with different values are no fixing: every
// road refuses them, naming the index, the day and both values. Equal rows
// of one day are one fixing.
TEST(RateFixingDay, TwoDifferentRowsOfOneDayAreRefusedByName) {
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::string index = road.index;
        const auto twoValues = rows(index, {kReset, kReset + hours(17)}, {kFixing, 0.05});
        auto table = twoValues->getTable();
        if (index == "ESTR") {
            // The two earlier days' rows, once each.
            table[index].first.insert(table[index].first.begin(), {kReset - hours(48), kReset - hours(24)});
            table[index].second.insert(table[index].second.begin(), {0.031, 0.032});
        }
        const auto fixings = std::make_shared<F::FixingMap>(table);
        const std::string text = "Exception Two different fixings of " + index +
                                 " on 2025-07-15: 0.0333 at 00:00:00 and 0.05 at 17:00:00; a rate fixes once a day, "
                                 "keep one row of that day";
        for (const ptime& valDate : {kReset, kReset + hours(24)})
            EXPECT_RAISES(road.road(valDate, kReset, fixings), text) << boost::posix_time::to_simple_string(valDate);
        auto same = table;
        same[index].second.back() = kFixing;
        EXPECT_EQ(road.road(kReset, kReset, std::make_shared<F::FixingMap>(same)).getPrice(),
                  road.road(kReset, kReset, rowsAt(road, hours(0))).getPrice());
    }
}

// Rows are checked on the days a valuation reads: two different rows of a
// day no reset falls on change no road's price (the same table may carry
// another road's rows of that day).
TEST(RateFixingDay, TwoDifferentRowsOfADayNoResetReadsAreNotChecked) {
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        auto table = rowsAt(road, hours(0))->getTable();
        const ptime unread = kReset - hours(24 * 30);
        table[road.index].first.insert(table[road.index].first.begin(), {unread, unread + hours(17)});
        table[road.index].second.insert(table[road.index].second.begin(), {0.01, 0.02});
        for (const ptime& valDate : {kReset, kReset + hours(24)})
            EXPECT_EQ(road.road(valDate, kReset, std::make_shared<F::FixingMap>(table)).getPrice(),
                      road.road(valDate, kReset, rowsAt(road, hours(0))).getPrice());
    }
}

// Every trade road on its last payment day: at the payment's instant the
// flows then count as paid and the trade is worth 0, saying why ("... on the
// valuation date ...; priced at 0."); later that day it has expired, and the
// expiry message says how to value it up to its payment. (The overnight
// road prices a leg, which carries no message.)
TEST(RateFixingDay, OnItsLastPaymentDayEveryTradeRoadSaysWhyItIsWorth0) {
    for (const auto& road : kRoads) {
        if (road.lastPayment != kEnd) continue;
        SCOPED_TRACE(road.name);
        const auto fixings = rowsAt(road, hours(0));
        const F::PricingResults atPayment = road.road(kEnd, kReset, fixings);
        EXPECT_EQ(atPayment.getPrice(), 0.0);
        EXPECT_NE(atPayment.message_.find(" on the valuation date 2026-Jan-15 00:00:00: "), std::string::npos)
            << atPayment.message_;
        EXPECT_NE(atPayment.message_.find("; priced at 0."), std::string::npos) << atPayment.message_;
        const F::PricingResults evening = road.road(kEnd + hours(18), kReset, fixings);
        EXPECT_EQ(evening.getPrice(), 0.0);
        EXPECT_EQ(evening.message_.rfind("Valuation Date after the instrument expiry! ", 0), 0u) << evening.message_;
        EXPECT_NE(evening.message_.find("It expired earlier on the valuation day: a date given without a time of day "
                                        "is 00:00; give the expiry its time of day"),
                  std::string::npos)
            << evening.message_;
    }
}

// One trade, every road, on the days that follow its fixing: later in the
// period (after its last fixing) it is worth the fixed coupon discounted; on
// its payment day, which is the maturity, the flows of the day count as paid
// and every road gives 0, also later that day; the day after, every road
// gives 0 and the roads priced from their data say that the trade expired.
TEST(RateFixingDay, EveryRoadAgreesAfterTheLastFixingOnThePaymentDayAndAfterIt) {
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        const auto fixings = rowsAt(road, hours(17));
        if (road.lastPayment == kEnd) {
            const ptime later = kReset + hours(24 * 90) + hours(17);
            EXPECT_NEAR(road.road(later, kReset, fixings).getPrice(), road.byHand(later), road.tolerance);
        }
        for (const ptime& valDate : {road.lastPayment, road.lastPayment + hours(17)})
            EXPECT_EQ(road.road(valDate, kReset, fixings).getPrice(), 0.0) << boost::posix_time::to_simple_string(valDate);
        const F::PricingResults after = road.road(road.lastPayment + hours(24), kReset, fixings);
        EXPECT_EQ(after.getPrice(), 0.0);
        if (road.throughData) {
            EXPECT_EQ(after.message_.rfind("Valuation Date after the instrument expiry! ", 0), 0u) << after.message_;
        }
    }
}

}  // namespace RateFixingDayTestUnit
}  // namespace
