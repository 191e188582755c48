// Coupon descriptions and the coupon schedule: the checks of add, floating
// amounts projected or fixed, accrued interest, payment dates, redemptions
// and the notional schedule, and the persisted coupon record.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/CouponSchedule.h"
#include "SpecificationTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CouponScheduleTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::hours;
using boost::posix_time::seconds;
using SpecTest::at;

namespace {

const ptime nadt;

// Continuously compounded flat rate r on Act/365 Fixed: P(t1, t2) = exp(-r (t2 - t1)).
std::shared_ptr<const DiscountCurve> flat(double r, const ptime& ref = at("2024-01-01")) {
    return std::make_shared<const DiscountCurve>("FLAT", ref, r, DayCounter::Act365Fixed);
}

double act365(const ptime& a, const ptime& b) { return (b - a).hours() / 24.0 / 365.0; }

// A floating coupon on Act/365 Fixed over [start, end], fixing at start.
CouponDescription floating(const ptime& start, const ptime& end, double spread = 0.0, double cap = 1e10,
                           double floor = -1e10) {
    return CouponDescription(start, end, end, DayCounter::Act365Fixed, 0.0, start, start, end, spread, cap, floor,
                             "EURIBOR6M");
}

}  // namespace

TEST(CouponScheduleTest, ValueConstructorDefaultsAndFixedAmounts) {
    const CouponDescription c(at("2024-03-01"), at("2024-09-01"), at("2024-09-03"), DayCounter::Act360, 0.04);
    EXPECT_TRUE(c.isFixedCoupon());
    EXPECT_TRUE(c.getFixingDate().is_not_a_date_time());
    EXPECT_TRUE(c.getFloatingStart().is_not_a_date_time());
    EXPECT_TRUE(c.getFloatingEnd().is_not_a_date_time());
    EXPECT_EQ(c.getFloatingCap(), 1e10);
    EXPECT_EQ(c.getFloatingFloor(), -1e10);
    EXPECT_EQ(c.getAmortizationFactor(), 1.0);
    EXPECT_EQ(c.getPaymentDate(), at("2024-09-03"));
    EXPECT_DOUBLE_EQ(c.getAccrualPeriod(), 184.0 / 360.0);
    EXPECT_DOUBLE_EQ(c.getCashflowFixedCoupon(), 184.0 / 360.0 * 0.04);
    EXPECT_EQ(c.getCashflowFloatCoupon(at("2024-01-01"), flat(0.03), 0.05), 0.0);
    EXPECT_EQ(c.getCashflowFloatCoupon(at("2024-01-01"), CouponDescription::CurveMap(), 0.05), 0.0)
        << "a fixed coupon looks up no curve";
}

TEST(CouponScheduleTest, AddChecksAndLeavesARefusedCouponOut) {
    CouponSchedule s;
    struct Case {
        ptime start, end, pay, fixing, floatStart;
        bool isFloating;
        std::string message;
    };
    const std::vector<Case> refused{
        {at("2024-03-01"), at("2024-03-01"), at("2024-03-01"), nadt, nadt, false,
         "Exception Accrual start (20240301T000000) must be before accrual end (20240301T000000)."},
        {at("2024-03-01"), at("2024-02-01"), at("2024-03-01"), nadt, nadt, true,
         "Exception Accrual start (20240301T000000) must be before accrual end (20240201T000000)."},
        {at("2024-03-01"), at("2024-06-01"), at("2024-05-31"), nadt, nadt, false,
         "Exception Payment date must be after accrual end."},
        {at("2024-03-01"), at("2024-06-01"), at("2024-06-01"), at("2024-03-02"), at("2024-03-01"), true,
         "Exception Fixing date (20240302T000000) must be before floating start date (20240301T000000)"},
    };
    for (const auto& c : refused) {
        if (c.isFloating) {
            EXPECT_RAISES(s.add(c.start, c.end, c.pay, DayCounter::Act360, c.fixing, c.floatStart, c.end, 0.0, 1e10,
                                -1e10, "U", 1.0),
                          c.message);
        } else {
            EXPECT_RAISES(s.add(c.start, c.end, c.pay, DayCounter::Act360, 0.05, 1.0), c.message);
        }
        EXPECT_TRUE(s.empty()) << c.message;
    }
    // NaN terms are refused.
    const double nan = std::nan("");
    const ptime a = at("2024-01-01");
    const ptime b = at("2024-06-01");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, nan, 1.0), "Exception Coupon rate must be a number, not NaN.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, 0.01, nan),
                  "Exception Coupon amortization factor must be a number, not NaN.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, nan, 1e10, -1e10, "U", 1.0),
                  "Exception Coupon spread must be a number, not NaN.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, 0.0, nan, -1e10, "U", 1.0),
                  "Exception Coupon cap must be a number, not NaN.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, 0.0, 1e10, nan, "U", 1.0),
                  "Exception Coupon floor must be a number, not NaN.");
    // Infinite terms would price at infinity; an infinite cap or floor that
    // bounds nothing is what "no cap" means.
    const double inf = HUGE_VAL;
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, inf, 1.0), "Exception Coupon rate must be finite, not inf.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, 0.01, -inf),
                  "Exception Coupon amortization factor must be finite, not -inf.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, -inf, 1e10, -1e10, "U", 1.0),
                  "Exception Coupon spread must be finite, not -inf.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, 0.0, -inf, -1e10, "U", 1.0),
                  "Exception Coupon cap must not be -inf.");
    EXPECT_RAISES(s.add(a, b, b, DayCounter::Act360, a, a, b, 0.0, 1e10, inf, "U", 1.0),
                  "Exception Coupon floor must not be inf.");
    EXPECT_TRUE(s.empty());
    // Payment on the accrual end and fixing on the floating start are accepted;
    // equal payment dates are in order either way.
    s.add(at("2024-01-01"), at("2024-06-01"), at("2024-06-01"), DayCounter::Act360, 0.05, 1.0);
    s.add(at("2024-02-01"), at("2024-06-01"), at("2024-06-01"), DayCounter::Act360, at("2024-02-01"),
          at("2024-02-01"), at("2024-06-01"), 0.001, 0.1, 0.0, "U", 1.0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FALSE(s.getCoupons()[1].isFixedCoupon());
    EXPECT_EQ(s.getCoupons()[1].getFixedCoupon(), 0.0);
    // A coupon paid before the last one is refused and not kept.
    EXPECT_RAISES(s.add(at("2024-01-01"), at("2024-05-01"), at("2024-05-01"), DayCounter::Act360, 0.05, 1.0),
                  "Exception Not yet implemented.");
    EXPECT_RAISES(s.add(at("2024-01-01"), at("2024-05-01"), at("2024-05-01"), DayCounter::Act360, at("2024-01-01"),
                        at("2024-01-01"), at("2024-05-01"), 0.0, 1e10, -1e10, "U", 1.0),
                  "Exception Not yet implemented.");
    EXPECT_EQ(s.size(), 2u);
}

// A period that its day counter gives no length (30/360 from the 30th to the
// 31st, Act/252 from a Friday to the Sunday) has an accrual length of 0 and
// pays nothing: it is taken when added and when read back. A stored 0 on a
// period of some length is no length and stays refused.
TEST(CouponScheduleTest, PeriodsOfNoLengthUnderTheirDayCounterAreKept) {
    CouponSchedule s;
    s.add(at("2024-01-30"), at("2024-01-31"), at("2024-02-01"), DayCounter::ThirtyU360, 0.05, 1.0);
    s.add(at("2024-02-29"), at("2024-03-01"), at("2024-03-01"), DayCounter::Act360, 0.05, 1.0);
    s.add(at("2024-03-01"), at("2024-03-03"), at("2024-03-04"), DayCounter::Act252, 0.05, 1.0);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.getCoupons()[0].getAccrualPeriod(), 0.0);
    EXPECT_EQ(s.getCoupons()[0].getCashflowFixedCoupon(), 0.0);
    EXPECT_EQ(s.getCoupons()[1].getAccrualPeriod(), 1.0 / 360.0);
    EXPECT_EQ(s.getCoupons()[2].getAccrualPeriod(), 0.0);
    const std::string text = TessrinTest::jsonText(s);
    EXPECT_EQ(TessrinTest::fromJsonText<CouponSchedule>(text).size(), 3u);
    std::string edited = text;
    const std::string oneDay = "\"accrualPeriodLength_\": 0.002777777777777778";
    ASSERT_NE(edited.find(oneDay), std::string::npos) << edited;
    edited.replace(edited.find(oneDay), oneDay.size(), "\"accrualPeriodLength_\": 0.0");
    EXPECT_RAISES(TessrinTest::fromJsonText<CouponSchedule>(edited),
                  "Exception Coupon accrual length must be positive, not 0.");
}

TEST(CouponScheduleTest, FixedCouponIsLoggedAtDebug) {
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    CouponSchedule s;
    s.add(at("2024-03-01"), at("2024-09-01"), at("2024-09-01"), DayCounter::Act365Fixed, 0.025, 1.0);
    EXPECT_NE(log.text().find("Added fixed coupon, accrual-start: 20240301T000000, accrual-end: 20240901T000000, "
                              "paymentdate: 20240901T000000, daycounter: Act365Fixed, coupon: 2.5%"),
              std::string::npos)
        << log.text();
}

TEST(CouponScheduleTest, FloatingAmountProjectedOrFixed) {
    const ptime start = at("2024-07-01");
    const ptime end = at("2025-01-01");
    const double tau = act365(start, end);
    const double r = 0.03;
    const double projected = (std::exp(r * tau) - 1.0) / tau;  // simple forward rate of the flat curve
    const double afterASecond = ((end - start).total_seconds() - 1) / 86400.0 / 365.0;
    const auto curve = flat(r);
    struct Case {
        const char* what;
        double spread, cap, floor;
        ptime valDate;
        double lastFixing;
        double rate;
        double dayFixing = std::nan("");  // the fixing of the valuation day, when given
    };
    const std::vector<Case> cases{
        {"projected", 0.0, 1e10, -1e10, at("2024-01-01"), 0.5, projected},
        {"projected plus spread", 0.002, 1e10, -1e10, at("2024-01-01"), 0.5, projected + 0.002},
        {"projected at the fixing date itself", 0.0, 1e10, -1e10, start, 0.5, projected},
        {"projected above the cap", 0.0, 0.02, -1e10, at("2024-01-01"), 0.5, 0.02},
        {"projected below the floor", 0.0, 1e10, 0.04, at("2024-01-01"), 0.5, 0.04},
        {"fixed the day before", 0.001, 1e10, -1e10, start + hours(24), 0.025, 0.026},
        {"fixed above the cap", 0.001, 0.02, -1e10, start + hours(24), 0.025, 0.02},
        {"fixed below the floor", 0.001, 1e10, 0.0, start + hours(24), -0.01, 0.0},
        {"fixing of the valuation day given", 0.001, 1e10, -1e10, start + seconds(1), 0.5, 0.026, 0.025},
        {"fixing of the valuation day given, at the fixing time", 0.001, 1e10, -1e10, start, 0.5, 0.026, 0.025},
        // The period started a second before: forecast over what is left of it.
        {"fixing of the valuation day not given", 0.001, 1e10, -1e10, start + seconds(1), 0.025,
         (std::exp(r * afterASecond) - 1.0) / afterASecond + 0.001},
    };
    for (const auto& c : cases) {
        const auto coupon = floating(start, end, c.spread, c.cap, c.floor);
        EXPECT_NEAR(coupon.getCashflowFloatCoupon(c.valDate, curve, c.lastFixing, c.dayFixing), tau * c.rate, 1e-14)
            << c.what;
        const CouponDescription::CurveMap curves{{"EURIBOR6M", curve}};
        EXPECT_NEAR(coupon.getCashflowFloatCoupon(c.valDate, curves, c.lastFixing, c.dayFixing), tau * c.rate, 1e-14)
            << c.what;
    }
    const auto coupon = floating(start, end);
    EXPECT_RAISES(coupon.getCashflowFloatCoupon(at("2024-01-01"), CouponDescription::CurveMap{{"OTHER", curve}}, 0.0),
                  "Exception No forward curve for underlying EURIBOR6M given");
    EXPECT_RAISES(coupon.getCashflowFloatCoupon(at("2024-01-01"), nullptr, 0.0),
                  "Exception No forward curve for underlying EURIBOR6M given");
    EXPECT_NEAR(coupon.getCashflowFloatCoupon(end, nullptr, 0.02), tau * 0.02, 1e-15)
        << "a past fixing needs no curve";
}

// The schedule's past and same-day fixings read a stored fixing by the
// valuation-date rule: a stored NaN falls back, an infinite one is refused
// with its reset named, where before it fell back silently.
TEST(CouponScheduleTest, StoredFixingsAreReadByTheValuationDateRule) {
    CouponSchedule s;
    s.add(at("2024-01-01"), at("2024-07-01"), at("2024-07-01"), DayCounter::Act365Fixed, at("2024-01-01"),
          at("2024-01-01"), at("2024-07-01"), 0.0, 1e10, -1e10, "EURIBOR6M", 1.0);
    const ptime later = at("2024-03-01"), sameDay = at("2024-01-01") + hours(17);
    const auto table = [](double value) {
        FixingMap::Table t;
        t["EURIBOR6M"] = {{at("2024-01-01")}, {value}};
        return std::make_shared<const FixingMap>(t);
    };
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(s.getPastFixing(table(0.031).get(), later, 0.5), 0.031);
    EXPECT_EQ(s.getPastFixing(table(std::nan("")).get(), later, 0.5), 0.5);
    EXPECT_EQ(s.getDayFixing(table(0.031).get(), sameDay), 0.031);
    EXPECT_TRUE(std::isnan(s.getDayFixing(table(std::nan("")).get(), sameDay)));
    for (const double bad : {inf, -inf}) {
        const std::string expected = std::string("Exception The fixing of EURIBOR6M for the reset on 20240101T000000 is ") +
                                     (bad > 0 ? "inf" : "-inf") +
                                     "; give its row (\"EURIBOR6M\", 2024-01-01) of the fixings (setFixings(table), or "
                                     "the saved file) a finite rate, or remove it, then price the data";
        EXPECT_RAISES(s.getPastFixing(table(bad).get(), later, 0.5), expected);
        EXPECT_RAISES(s.getDayFixing(table(bad).get(), sameDay), expected);
    }
}

TEST(CouponScheduleTest, AmountsScaleWithTheAmortizationFactor) {
    CouponSchedule s;
    s.add(at("2024-01-01"), at("2025-01-01"), at("2025-01-01"), DayCounter::Act360, 0.05, 0.5);
    s.add(at("2025-01-01"), at("2026-01-01"), at("2026-01-01"), DayCounter::Act360, at("2025-01-01"),
          at("2025-01-01"), at("2026-01-01"), 0.01, 1e10, -1e10, "U", 0.25);
    const auto& fixed = s.getCoupons()[0];
    const auto& floater = s.getCoupons()[1];
    EXPECT_DOUBLE_EQ(fixed.getCashflowFixedCoupon(), 366.0 / 360.0 * 0.05 * 0.5);
    EXPECT_DOUBLE_EQ(floater.getCashflowSpread(), 365.0 / 360.0 * 0.01 * 0.25);
    EXPECT_DOUBLE_EQ(floater.getCashflowFloatCoupon(at("2025-06-01"), nullptr, 0.03), 365.0 / 360.0 * 0.04 * 0.25);
}

TEST(CouponScheduleTest, AccruedInterest) {
    CouponSchedule s;
    EXPECT_EQ(s.getAccrued(at("2024-03-31"), 0.0), 0.0);
    s.add(at("2024-03-01"), at("2024-09-01"), at("2024-09-01"), DayCounter::Act360, 0.04, 1.0);
    s.add(at("2024-09-01"), at("2025-03-01"), at("2025-03-01"), DayCounter::Act360, at("2024-09-01"),
          at("2024-09-01"), at("2025-03-01"), 0.005, 0.03, -1e10, "U", 0.5);
    struct Case {
        ptime t;
        double lastFixing, accrued;
    };
    const std::vector<Case> cases{
        {at("2024-03-31"), 0.0, 30.0 / 360.0 * 0.04},
        {at("2024-03-01"), 0.0, 0.0},                                // on an accrual start
        {at("2024-09-01"), 0.02, 0.0},                               // on an accrual end and the next start
        {at("2024-10-01"), 0.02, 30.0 / 360.0 * 0.025 * 0.5},        // last fixing plus spread
        {at("2024-10-01"), 0.05, 30.0 / 360.0 * 0.03 * 0.5},         // capped
        {at("2025-03-02"), 0.02, 0.0},                               // after every period
        {at("2024-01-01"), 0.02, 0.0},                               // before every period
    };
    for (const auto& c : cases)
        EXPECT_NEAR(s.getAccrued(c.t, c.lastFixing), c.accrued, 1e-15) << boost::posix_time::to_simple_string(c.t);
}

TEST(CouponScheduleTest, PaymentDatesRedemptionsAndNotionalSchedule) {
    CouponSchedule empty;
    std::vector<ptime> dates{at("2000-01-01")};
    std::vector<double> values{7.0};
    empty.getPaymentDates(dates, at("2024-01-01"));
    EXPECT_TRUE(dates.empty());
    empty.getNotionalExchangeCashflows(dates, values, at("2024-01-01"), at("2030-01-01"));
    EXPECT_EQ(dates, std::vector<ptime>{at("2030-01-01")});
    EXPECT_EQ(values, std::vector<double>{1.0});
    empty.getNotionalSchedule(dates, values, at("2024-01-01"), at("2030-01-01"));
    EXPECT_EQ(dates, std::vector<ptime>{at("2030-01-01")});
    EXPECT_EQ(values, std::vector<double>{1.0});

    CouponSchedule s;
    const std::vector<ptime> d{at("2024-01-01"), at("2025-01-01"), at("2026-01-01"), at("2027-01-01"),
                               at("2028-01-01")};
    const std::vector<double> factors{1.0, 1.0, 0.5, 0.5};
    for (std::size_t i = 0; i < factors.size(); ++i)
        s.add(d[i], d[i + 1], d[i + 1], DayCounter::Act365Fixed, 0.03, factors[i]);
    const ptime redemption = at("2028-01-15");
    struct Case {
        ptime t;
        std::vector<ptime> payments, exchangeDates;
        std::vector<double> exchanges, scheduleFactors;
    };
    const std::vector<Case> cases{
        {at("2024-06-01"), {d[1], d[2], d[3], d[4]}, {d[2], redemption}, {0.5, 0.5}, {1.0, 0.5}},
        {d[2] - seconds(1), {d[2], d[3], d[4]}, {d[2], redemption}, {0.5, 0.5}, {1.0, 0.5}},
        {d[2], {d[3], d[4]}, {redemption}, {0.5}, {0.5}},
        {at("2029-01-01"), {}, {redemption}, {0.5}, {0.5}},
    };
    for (const auto& c : cases) {
        const std::string when = boost::posix_time::to_simple_string(c.t);
        s.getPaymentDates(dates, c.t);
        EXPECT_EQ(dates, c.payments) << when;
        s.getNotionalExchangeCashflows(dates, values, c.t, redemption);
        EXPECT_EQ(dates, c.exchangeDates) << when;
        EXPECT_EQ(values, c.exchanges) << when;
        s.getNotionalSchedule(dates, values, c.t, redemption);
        EXPECT_EQ(dates, c.exchangeDates) << when;
        EXPECT_EQ(values, c.scheduleFactors) << when;
    }
}

TEST(CouponScheduleTest, PersistedRecord) {
    CouponSchedule s;
    s.add(at("2024-01-01"), at("2024-07-01"), at("2024-07-03"), DayCounter::Act365Fixed, 0.05, 1.0);
    s.add(at("2024-07-01"), at("2025-01-01"), at("2025-01-01"), DayCounter::ThirtyE360, at("2024-06-28"),
          at("2024-07-01"), at("2025-01-02"), 0.01, 0.07, 0.001, "EURIBOR6M", 0.5);
    const std::string text = TessrinTest::compactJson(TessrinTest::jsonText(s));
    const std::string expected =
        R"({"v":{"cereal_class_version":0,"coupons_":[)"
        R"({"cereal_class_version":0,"accrualStart_":{"Date":"20240101T000000"},)"
        R"("accrualEnd_":{"Date":"20240701T000000"},"paymentDate_":{"Date":"20240703T000000"},)"
        R"("fixingDate_":{"Date":"not_a_date_time"},"floatingPeriodStart_":{"Date":"not_a_date_time"},)"
        R"("floatingPeriodEnd_":{"Date":"not_a_date_time"},"dc_":"Act365Fixed","floatingSpread_":0.0,)"
        R"("floatingRateCap_":10000000000.0,"floatingRateFloor_":-10000000000.0,"anualizedFixedCoupon_":0.05,)"
        R"("accrualPeriodLength_":0.4986301369863014,"floatingFixingUdl_":"","amortizationFactor_":1.0},)"
        R"({"accrualStart_":{"Date":"20240701T000000"},"accrualEnd_":{"Date":"20250101T000000"},)"
        R"("paymentDate_":{"Date":"20250101T000000"},"fixingDate_":{"Date":"20240628T000000"},)"
        R"("floatingPeriodStart_":{"Date":"20240701T000000"},"floatingPeriodEnd_":{"Date":"20250102T000000"},)"
        R"("dc_":"30E360","floatingSpread_":0.01,"floatingRateCap_":0.07,"floatingRateFloor_":0.001,)"
        R"("anualizedFixedCoupon_":0.0,"accrualPeriodLength_":0.5,"floatingFixingUdl_":"EURIBOR6M",)"
        R"("amortizationFactor_":0.5}]}})";
    EXPECT_EQ(text, expected);
    for (const auto& back : {TessrinTest::fromJsonText<CouponSchedule>(expected), TessrinTest::binaryRoundTrip(s)}) {
        ASSERT_EQ(back.size(), 2u);
        const auto& c = back.getCoupons()[1];
        EXPECT_EQ(c.getDayCounterType(), DayCounter::ThirtyE360);
        EXPECT_EQ(c.getFixingDate(), at("2024-06-28"));
        EXPECT_EQ(c.getFloatingEnd(), at("2025-01-02"));
        EXPECT_EQ(c.getFloatingSpread(), 0.01);
        EXPECT_EQ(c.getFloatingCap(), 0.07);
        EXPECT_EQ(c.getFloatingFloor(), 0.001);
        EXPECT_EQ(c.getAccrualPeriod(), 0.5);
        EXPECT_EQ(c.getFixingUdl(), "EURIBOR6M");
        EXPECT_EQ(c.getAmortizationFactor(), 0.5);
        EXPECT_TRUE(back.getCoupons()[0].getFixingDate().is_not_a_date_time());
        EXPECT_EQ(back.getCoupons()[0].getPaymentDate(), at("2024-07-03"));
    }
    // The stored accrual length is taken as written, whatever the accrual
    // dates give: a rounded one, and a hand-set stub (a quarter for a half
    // year) whose fixed amount it makes. Only a length that is no length is
    // refused.
    for (const double stored : {0.498630136986301, 0.25, 1e-6}) {
        std::string edited = expected;
        std::ostringstream written;
        written << std::setprecision(17) << stored;
        edited.replace(edited.find("0.4986301369863014"), 18, written.str());
        const CouponDescription c = TessrinTest::fromJsonText<CouponSchedule>(edited).getCoupons()[0];
        EXPECT_EQ(c.getAccrualPeriod(), stored);
        EXPECT_EQ(c.getCashflowFixedCoupon(), stored * 0.05);
    }
    for (const auto& bad : {std::make_pair("0.0", "Exception Coupon accrual length must be positive, not 0."),
                            std::make_pair("-0.25", "Exception Coupon accrual length must be positive, not -0.25."),
                            std::make_pair("Infinity", "Exception Coupon accrual length must be finite, not inf."),
                            std::make_pair("NaN", "Exception Coupon accrual length must be a number, not NaN.")}) {
        std::string edited = expected;
        edited.replace(edited.find("0.4986301369863014"), 18, bad.first);
        EXPECT_RAISES(TessrinTest::fromJsonText<CouponSchedule>(edited), bad.second) << bad.first;
    }
    std::string badDc = expected;
    badDc.replace(badDc.find("30E360"), 6, "30X360");
    EXPECT_RAISES(TessrinTest::fromJsonText<CouponSchedule>(badDc),
                  "Exception Error: could not parse DayCounter::Type 30X360; accepted values (in any letter case): "
                  "ActAct, Act365Fixed, Act360, 30U360, 30E360, Act252");
}

}  // namespace CouponScheduleTestUnit
}  // namespace
