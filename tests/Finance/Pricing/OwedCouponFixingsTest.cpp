// A floater valued between a coupon's fixing and the payment of the coupon
// before it owes two coupons fixed on earlier days: each is paid at its own
// fixing, and the running coupon accrues at its own. The note: EUR3M + 10 bp
// quarterly 2025-01-16 .. 2026-01-16, notional 100, Act/360, each coupon
// fixed `lag` days before its period starts, on a flat 3 % continuously
// compounded Act/365 Fixed curve for discounting and forecasting. The
// reference is the note's cash flows discounted by hand, checked at 00:00
// against QuantLib 1.29 (FloatingRateBond on the same schedule, rows and
// curve, NPV and NPV less accruedAmount; for the 2-day lag on Euribor3M, for
// the 1-day lag on a 3-month Act/360 index with one fixing day, so that its
// forecast runs over the coupon's period as here).
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CallableBondSpecification.h"
#include "Finance/Specification/CouponSchedule.h"
#include "Finance/Specification/InflationLinkedBondSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace OwedCouponFixingsTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;

const double kRate = 0.03;  // flat continuously compounded, Act/365 Fixed
const double kSpread = 0.001;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kIndex = "EUR3M";
const Dates kPeriods{ptime(date(2025, 1, 16)), ptime(date(2025, 4, 16)), ptime(date(2025, 7, 16)),
                     ptime(date(2025, 10, 16)), ptime(date(2026, 1, 16))};
// The rows of the coupons fixed in January, April and July.
const std::vector<double> kRows{0.0280, 0.0270, 0.0245};

ptime fixingOf(std::size_t k, int lag) { return kPeriods[k] - hours(24 * lag); }

F::CouponSchedule noteSchedule(int lag) {
    F::CouponSchedule s;
    for (std::size_t k = 0; k + 1 < kPeriods.size(); ++k)
        s.add(kPeriods[k], kPeriods[k + 1], kPeriods[k + 1], F::DayCounter::Act360, fixingOf(k, lag), kPeriods[k],
              kPeriods[k + 1], kSpread, 1e10, -1e10, kIndex, 1.0);
    return s;
}

// Rows of the first `count` fixings at 11:00 of their days.
std::shared_ptr<F::FixingMap> rowsOf(int lag, std::size_t count) {
    Dates days;
    std::vector<double> values;
    for (std::size_t k = 0; k < count; ++k) {
        days.push_back(fixingOf(k, lag) + hours(11));
        values.push_back(kRows[k]);
    }
    F::FixingMap::Table table;
    table[kIndex] = {days, values};
    return std::make_shared<F::FixingMap>(table);
}

// ---- the reference, by hand ----

double years(const ptime& from, const ptime& to, double basis) {
    return (to - from).total_seconds() / (basis * 86400.0);
}
double df(const ptime& valDate, const ptime& d) { return std::exp(-kRate * years(valDate, d, 365.0)); }

// Coupon k's index rate seen at valDate: its row once its fixing day has
// begun, else the forward rate of its period on the curve.
double rateOf(std::size_t k, int lag, const ptime& valDate) {
    if (fixingOf(k, lag).date() <= valDate.date()) return kRows[k];
    return (df(valDate, kPeriods[k]) / df(valDate, kPeriods[k + 1]) - 1.0) / years(kPeriods[k], kPeriods[k + 1], 360.0);
}

struct ByHand {
    double dirty, clean;
};
// A flow on valDate counts as paid; the running coupon accrues its own rate.
ByHand byHand(int lag, const ptime& valDate) {
    double dirty = 100.0 * df(valDate, kPeriods.back()), accrued = 0.0;
    for (std::size_t k = 0; k + 1 < kPeriods.size(); ++k) {
        if (kPeriods[k + 1] <= valDate) continue;
        const double rate = rateOf(k, lag, valDate) + kSpread;
        dirty += 100.0 * rate * years(kPeriods[k], kPeriods[k + 1], 360.0) * df(valDate, kPeriods[k + 1]);
        if (kPeriods[k] < valDate) accrued += 100.0 * rate * years(kPeriods[k], valDate, 360.0);
    }
    return {dirty, dirty - accrued};
}

// ---- the roads ----

std::shared_ptr<const F::DiscountCurve> flatFrom(const ptime& valDate) {
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", valDate, kRate, F::DayCounter::Act365Fixed);
}
std::shared_ptr<const F::SurvivalCurve> noDefault(const ptime& valDate) {
    return std::make_shared<const F::SurvivalCurve>("SC", valDate, Dates{ptime(date(2090, 1, 1))},
                                                    std::vector<double>{0.0});
}
std::shared_ptr<const F::DatedCurve> recovery(const ptime& valDate) {
    return std::make_shared<const F::DatedCurve>(
        "REC", valDate, Dates{valDate, ptime(date(2080, 1, 1))}, std::vector<double>{0.4, 0.4},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
}

F::PricingResults priced(const std::shared_ptr<F::BasePricingData>& data, const char* pricer, const ptime& valDate,
                         const std::shared_ptr<F::FixingMap>& fixings) {
    data->valDate = valDate;
    auto request = std::make_shared<F::PricingRequest>();
    request->setCleanPrice(true);
    data->pricingRequest = request;
    data->pricer = pricer;
    data->fixingMap_ = fixings;
    F::PricingResults results;
    F::BasePricer::price(results, data);
    return results;
}

// The recovery curve is dated recoveryDate (the valuation date when not given).
F::PricingResults bondRoad(bool jlt, int lag, const ptime& valDate, const std::shared_ptr<F::FixingMap>& fixings,
                           double pastFixing, ptime recoveryDate = ptime()) {
    auto data = std::make_shared<F::BondPricingData>();
    data->spec = std::make_shared<const F::BondSpecification>("FRN", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED,
                                                              F::Currency::EUR, kPeriods.back(), kPeriods.front(),
                                                              100.0, noteSchedule(lag).getCoupons(), 0, 0,
                                                              F::BaseSpecification::StringMap(), kIndex);
    data->discountCurve = flatFrom(valDate);
    data->fixingCurve = flatFrom(valDate);
    auto param = std::make_shared<F::BondPricingParameter>();
    param->useJLT = jlt;
    data->param = param;
    data->sc = noDefault(valDate);
    data->recoveryCurve = recovery(recoveryDate.is_special() ? valDate : recoveryDate);
    data->pastFixing = pastFixing;
    return priced(data, "BondPricer", valDate, fixings);
}
F::PricingResults simpleRoad(int lag, const ptime& v, const std::shared_ptr<F::FixingMap>& f, double past) {
    return bondRoad(false, lag, v, f, past);
}
F::PricingResults jltRoad(int lag, const ptime& v, const std::shared_ptr<F::FixingMap>& f, double past) {
    return bondRoad(true, lag, v, f, past);
}

// The note as a callable bond without calls, its coupons fixed `lag` days
// before their periods as a saved file may hold them.
class LaggedNote : public F::CallableBondSpecification {
public:
    explicit LaggedNote(int lag)
        : F::CallableBondSpecification("CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR,
                                       kPeriods.back(), kPeriods.front(), 100.0, F::DayCounter::Act360,
                                       F::BondSpecification::FixedCoupons(), kIndex, kPeriods, Dates(),
                                       std::vector<double>(), std::vector<double>{kSpread, kSpread, kSpread, kSpread},
                                       std::vector<double>(), std::vector<double>()) {
        couponSchedule_ = noteSchedule(lag);
    }
};

// A Hull-White model without volatility and an issuer that does not default:
// the PDE prices the cash flows discounted on the curve.
F::PricingResults pdeRoad(int lag, const ptime& valDate, const std::shared_ptr<F::FixingMap>& fixings,
                          double pastFixing, ptime recoveryDate) {
    const auto curve = flatFrom(valDate);
    auto data = std::make_shared<F::CallableBondPdePricingData>();
    data->spec = std::make_shared<const LaggedNote>(lag);
    data->riskfreeCurve = curve;
    data->model = std::make_shared<const F::HullWhiteModel>("HW", valDate, 0.05, 0.0, curve,
                                                            Zureduzad::Numerics::Interpolation::LINEAR);
    data->recovery = recovery(recoveryDate.is_special() ? valDate : recoveryDate);
    data->sc = noDefault(valDate);
    auto param = std::make_shared<F::CallableBondPdePricingParameter>();
    param->nTimeStepsPerYear = 60;
    param->nSpotSteps = 200;
    data->param = param;
    data->pastFixing = pastFixing;
    return priced(data, "CallableBondPdePricer", valDate, fixings);
}

F::PricingResults pdeNoteRoad(int lag, const ptime& v, const std::shared_ptr<F::FixingMap>& f, double past) {
    return pdeRoad(lag, v, f, past, ptime());
}

// The note as an inflation-linked bond whose index stays at 100 (every
// fixing and the index curve): indexed by 1, it is worth the note.
F::PricingResults linkerRoad(int lag, const ptime& valDate, const std::shared_ptr<F::FixingMap>& fixings,
                             double pastFixing) {
    auto data = std::make_shared<F::InflationLinkedBondPricingData>();
    data->spec = std::make_shared<const F::InflationLinkedBondSpecification>(
        "IL", "ISS", F::SecuritizationLevel::NONE, F::Currency::EUR, kPeriods.front(), kPeriods.back(), 100.0,
        noteSchedule(lag).getCoupons(), 3, "CONSTANT", "HICP", false, ptime(date(2024, 10, 1)));
    data->discountCurve = flatFrom(valDate);
    data->fixingCurve = flatFrom(valDate);
    data->param = std::make_shared<F::BondPricingParameter>();
    data->inflationFwdCurve = std::make_shared<const F::InflationIndexForwardCurve>(
        "HICP", valDate, Dates{valDate, ptime(date(2030, 1, 1))}, std::vector<double>{100.0, 100.0});
    data->inflationFixingReference1 = data->inflationFixingReference2 = 100.0;
    data->inflationFixing1 = data->inflationFixing2 = data->inflationFixing0 = 100.0;
    data->pastFixing = pastFixing;
    return priced(data, "InflationLinkedBondPricer", valDate, fixings);
}

using Road = F::PricingResults (*)(int, const ptime&, const std::shared_ptr<F::FixingMap>&, double);
struct RoadCase {
    const char* name;
    Road road;
    double tolerance;  // per 100, against the reference by hand (rounding only: no default, no volatility)
    bool clean;        // the road gives a clean price
    const char* refusal;  // how a refusal of the road's data begins
};
const RoadCase kRoads[] = {
    {"simple model", simpleRoad, 2e-13, true, "Exception BondPricingData of FRN"},
    {"JLT model", jltRoad, 2e-13, true, "Exception BondPricingData of FRN"},
    {"callable-bond PDE", pdeNoteRoad, 2e-13, false, "Exception CallableBondPdePricingData of CB"},
    {"inflation-linked bond", linkerRoad, 2e-13, true, "Exception Error pricing IL: InflationLinkedBondPricingData of IL"},
};

// The reference by hand agrees with QuantLib 1.29 at 00:00 of each day, for
// a lag of 2 days (fixings 04-14 and 07-14), of 1 day (04-15, 07-15) and of
// none (04-16, 07-16: the fixing on the period's start, as Python's
// constructor places it).
TEST(OwedCouponFixings, TheReferenceByHandIsQuantLibsFigure) {
    struct Published {
        int lag, day;
        double dirty, clean;
    };
    const Published quantLib[] = {
        {2, 13, 100.733471346701, 100.049026902256}, {2, 14, 100.609854717499, 99.917632495277},
        {2, 15, 100.618124360470, 99.918124360470},  {2, 16, 99.918616905388, 99.918616905388},
        {2, 17, 99.926829731958, 99.919746398624},   {2, 18, 99.935043233582, 99.920876566915},
        {1, 13, 100.733471346701, 100.049026902256}, {1, 14, 100.741751150360, 100.049528928138},
        {1, 15, 100.618124360470, 99.918124360470},  {1, 16, 99.918616905388, 99.918616905388},
        {1, 17, 99.926829731958, 99.919746398624},   {1, 18, 99.935043233582, 99.920876566915},
        {0, 13, 100.733471346701, 100.049026902256}, {0, 14, 100.741751150360, 100.049528928138},
        {0, 15, 100.750031634580, 100.050031634580}, {0, 16, 99.918616905388, 99.918616905388},
        {0, 17, 99.926829731958, 99.919746398624},   {0, 18, 99.935043233582, 99.920876566915},
    };
    for (const Published& p : quantLib) {
        const ptime valDate(date(2025, 7, p.day));
        SCOPED_TRACE("lag " + std::to_string(p.lag) + " on " + boost::posix_time::to_simple_string(valDate));
        const ByHand expected = byHand(p.lag, valDate);
        EXPECT_NEAR(expected.dirty, p.dirty, 1e-11);
        EXPECT_NEAR(expected.clean, p.clean, 1e-11);
    }
}

// Every day from the fixing before the July payment to two days after that
// payment, at 00:00, 09:00 and 18:00, with the rows of every fixing up to
// July: both bond models, the PDE and the linker at a constant index price
// the note as the reference, dirty
// and (where given) clean. Between the July fixing and the July payment two
// coupons are owed, each at its own row; on the reset day after 00:00 (no
// lag) the clean price accrues the new coupon at that day's row.
TEST(OwedCouponFixings, EachOwedCouponIsPaidAtItsOwnFixingOnEveryRoad) {
    for (const int lag : {2, 1, 0}) {
        const auto fixings = rowsOf(lag, 3);
        for (int day = 13; day <= 18; ++day) {
            for (const int hour : {0, 9, 18}) {
                const ptime valDate = ptime(date(2025, 7, day)) + hours(hour);
                const ByHand expected = byHand(lag, valDate);
                for (const RoadCase& road : kRoads) {
                    SCOPED_TRACE(std::string(road.name) + ", lag " + std::to_string(lag) + ", valued at " +
                                 boost::posix_time::to_simple_string(valDate));
                    const F::PricingResults res = road.road(lag, valDate, fixings, kNaN);
                    EXPECT_NEAR(res.getPrice(), expected.dirty, road.tolerance);
                    if (road.clean) {
                        EXPECT_NEAR(res.getCleanPrice(), expected.clean, road.tolerance);
                    }
                }
            }
        }
    }
}

// No lag, valued on the reset day 2025-07-16 at 09:00 without that day's
// row: the new coupon is forecast from the valuation date over the rest of
// its period, and the clean price accrues it at that forecast, its own rate
// (not at pastFixing, the April coupon's, nor at the spread alone).
TEST(OwedCouponFixings, ARunningCouponWithoutItsRowAccruesAtItsForecast) {
    const ptime valDate = kPeriods[2] + hours(9);
    const double forecast = (1.0 / df(valDate, kPeriods[3]) - 1.0) / years(valDate, kPeriods[3], 360.0) + kSpread;
    const double dirty = 100.0 * (forecast * years(kPeriods[2], kPeriods[3], 360.0) * df(valDate, kPeriods[3]) +
                                  (rateOf(3, 0, valDate) + kSpread) * years(kPeriods[3], kPeriods[4], 360.0) *
                                      df(valDate, kPeriods[4]) +
                                  df(valDate, kPeriods[4]));
    const double clean = dirty - 100.0 * forecast * years(kPeriods[2], valDate, 360.0);
    for (const RoadCase& road : kRoads) {
        SCOPED_TRACE(road.name);
        for (const double pastFixing : {kNaN, kRows[1]}) {
            const F::PricingResults res = road.road(0, valDate, rowsOf(0, 2), pastFixing);
            EXPECT_NEAR(res.getPrice(), dirty, road.tolerance);
            if (road.clean) {
                EXPECT_NEAR(res.getCleanPrice(), clean, road.tolerance);
            }
        }
    }
}

// Valued on 2025-07-15 (lag 2), two coupons are owed that fixed on earlier
// days. pastFixing stands for one of them: with the July row it stands for
// the April coupon and prices as that coupon's row; without rows it cannot
// stand for both, and every road refuses it naming the coupon it cannot
// stand for and the rows to give.
TEST(OwedCouponFixings, PastFixingStandsForOneCouponOnly) {
    const ptime valDate(date(2025, 7, 15));
    F::FixingMap::Table julyOnly;
    julyOnly[kIndex] = {Dates{fixingOf(2, 2)}, std::vector<double>{kRows[2]}};
    const auto july = std::make_shared<F::FixingMap>(julyOnly);
    const auto none = std::make_shared<F::FixingMap>(F::FixingMap::Table());
    for (const RoadCase& road : kRoads) {
        SCOPED_TRACE(road.name);
        EXPECT_NEAR(road.road(2, valDate, july, kRows[1]).getPrice(), byHand(2, valDate).dirty, road.tolerance);
        EXPECT_RAISES(road.road(2, valDate, none, kRows[1]),
                      std::string(road.refusal) +
                          ": pastFixing stands for the floating coupon paid on 2025-Jul-16 00:00:00 (fixed on "
                          "2025-Apr-14 00:00:00) and cannot stand for the coupon paid on 2025-Oct-16 00:00:00, fixed "
                          "on 2025-Jul-14 00:00:00, before the valuation date 2025-Jul-15 00:00:00 too; give each "
                          "its own row of EUR3M with setFixings(table) (on 2025-04-14 and 2025-07-14), then price "
                          "the data");
    }
}

// A row that is not a number is none, as setFixings hands it over and a
// saved file holds it: valued on 2025-07-15 (lag 2) with the April row NaN
// beside the July row, every road prices as without the April row, its
// pastFixing standing in (as that coupon's row would), and refuses without
// pastFixing, naming the coupon, as with no April row at all.
TEST(OwedCouponFixings, ARowThatIsNotANumberIsNoRowOnEveryRoad) {
    const ptime valDate(date(2025, 7, 15));
    F::FixingMap::Table withNaN, without;
    withNaN[kIndex] = {Dates{fixingOf(1, 2), fixingOf(2, 2)}, std::vector<double>{kNaN, kRows[2]}};
    without[kIndex] = {Dates{fixingOf(2, 2)}, std::vector<double>{kRows[2]}};
    const auto nanRow = std::make_shared<F::FixingMap>(withNaN), noRow = std::make_shared<F::FixingMap>(without);
    for (const RoadCase& road : kRoads) {
        SCOPED_TRACE(road.name);
        EXPECT_NEAR(road.road(2, valDate, nanRow, kRows[1]).getPrice(), byHand(2, valDate).dirty, road.tolerance);
        const auto refusalOf = [&](const std::shared_ptr<F::FixingMap>& rows) {
            try {
                road.road(2, valDate, rows, kNaN);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string("no refusal");
        };
        const std::string refusal = refusalOf(noRow);
        EXPECT_NE(refusal.find("fixed on 2025-Apr-14 00:00:00"), std::string::npos) << refusal;
        EXPECT_EQ(refusalOf(nanRow), refusal);
    }
}

// What a user meets with data that cannot be priced as it stands, each
// message naming the object, the value and what to do: a recovery curve
// dated 00:00 of a day valued later that day, and a fixing row of inf (as a
// saved file may hold), on the bond models and the PDE.
TEST(BondDataMessages, NameTheObjectTheValueAndTheNextStep) {
    const ptime midnight(date(2025, 7, 15)), morning = midnight + hours(9);
    F::FixingMap::Table table;
    table[kIndex] = {Dates{fixingOf(1, 2), fixingOf(2, 2)},
                     std::vector<double>{kRows[1], std::numeric_limits<double>::infinity()}};
    const auto infinite = std::make_shared<F::FixingMap>(table);
    const std::string staleRecovery =
        "Assertion failed REC: given calcdate must equal refdate of curve: the DatedCurve REC is dated "
        "2025-Jul-15 00:00:00 and is read on that date only, not on 2025-Jul-15 09:00:00; give a curve dated "
        "2025-Jul-15 09:00:00 (the valuation date, its time of day included), then price again";
    const std::string infiniteRow =
        " the floating coupon paid on 2025-Oct-16 00:00:00 fixed on 2025-Jul-14 00:00:00 reads the fixing inf of "
        "EUR3M; give its row (\"EUR3M\", 2025-07-14) of the data's fixings (setFixings(table), or the saved file) a "
        "finite rate, or remove it, then price the data";
    struct Row {
        const char* name;
        std::function<void()> price;
        std::string expected;
    };
    const Row rows[] = {
        {"JLT model, recovery of 00:00 at 09:00",
         [&] { bondRoad(true, 2, morning, rowsOf(2, 3), kNaN, midnight); }, staleRecovery},
        {"callable-bond PDE, recovery of 00:00 at 09:00",
         [&] { pdeRoad(2, morning, rowsOf(2, 3), kNaN, midnight); }, staleRecovery},
        {"simple model, a row of inf", [&] { simpleRoad(2, morning, infinite, kNaN); },
         "Exception BondPricingData of FRN:" + infiniteRow},
        {"JLT model, a row of inf", [&] { jltRoad(2, morning, infinite, kNaN); },
         "Exception BondPricingData of FRN:" + infiniteRow},
        {"callable-bond PDE, a row of inf", [&] { pdeNoteRoad(2, morning, infinite, kNaN); },
         "Exception CallableBondPdePricingData of CB:" + infiniteRow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_RAISES(row.price(), row.expected);
    }
}

}  // namespace OwedCouponFixingsTestUnit
}  // namespace
