#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/InflationLinkedBondPricer.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace InflationLinkedBondPricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

ptime at(const std::string& day) { return time_from_string(day + " 00:00:00"); }
double years(const ptime& a, const ptime& b) { return (b - a).total_seconds() / (86400.0 * 365.0); }

const ptime kVal = at("2024-01-02");
constexpr double kNotSet = -1000.0;

std::shared_ptr<const DiscountCurve> flat(double rate, const ptime& ref = kVal) {
    return std::make_shared<DiscountCurve>("DSC", ref, rate, DayCounter::Act365Fixed);
}

std::shared_ptr<const InflationIndexForwardCurve> indexCurve(double level, const ptime& ref = kVal,
                                                             double later = -1.0) {
    return std::make_shared<InflationIndexForwardCurve>(
        "HICP", ref, std::vector<ptime>{ref, ref + boost::gregorian::years(8)},
        std::vector<double>{level, later < 0 ? level : later});
}

// Annual 2% coupons paid on 1 March 2024 and 2025, redemption at the last.
const std::vector<ptime> kDates = {at("2023-03-01"), at("2024-03-01"), at("2025-03-01")};

std::shared_ptr<const InflationLinkedBondSpecification> linker(const std::string& interp, std::uint32_t lag,
                                                               const ptime& reference, bool floor = false) {
    std::vector<CouponDescription> coupons;
    for (std::size_t k = 1; k < kDates.size(); ++k)
        coupons.emplace_back(kDates[k - 1], kDates[k], kDates[k], DayCounter::Act365Fixed, 0.02);
    return std::make_shared<const InflationLinkedBondSpecification>(
        "IL", "TSY", SecuritizationLevel::NONE, Currency::EUR, kDates.front(), kDates.back(), 1000.0, coupons, lag,
        interp, "HICP", floor, reference);
}

// The plain bond's flows derived here: 20 x accrual per coupon, 1000 at the end.
std::vector<double> plainAmounts() {
    return {20.0 * years(kDates[0], kDates[1]), 20.0 * years(kDates[1], kDates[2]), 1000.0};
}
double discounted(const std::vector<double>& amounts, const std::vector<double>& ratios, double r) {
    const std::vector<ptime> pay = {kDates[1], kDates[2], kDates[2]};
    double p = 0.0;
    for (std::size_t i = 0; i < amounts.size(); ++i) p += amounts[i] * ratios[i] * std::exp(-r * years(kVal, pay[i]));
    return p;
}

TEST(InflationReferenceDates, MonthStartMovedBackByTheLag) {
    struct Case {
        const char* date;
        std::uint32_t lag;
        const char* expected;
    };
    for (const Case& c : {Case{"2021-03-17 13:45:00", 3, "2020-12-01"}, Case{"2022-02-01 00:00:00", 14, "2020-12-01"},
                          Case{"2024-05-31 00:00:00", 0, "2024-05-01"}, Case{"2024-12-15 00:00:00", 12, "2023-12-01"},
                          Case{"2024-01-20 00:00:00", 1, "2023-12-01"}})
        EXPECT_EQ(getInflationRefDate(time_from_string(c.date), c.lag), at(c.expected)) << c.date << " lag " << c.lag;
}

TEST(InflationIndexAtADate, CurveForCurrentMonthsFixingsForPastOnes) {
    // GERMAN: the 16th of June (30 days) lies 15/30 of the way to July.
    const ptime june16 = at("2023-06-16");
    const ptime september = at("2023-09-05");
    EXPECT_NEAR(getInflationIndex(september, june16, 100.0, 106.0, kNotSet, indexCurve(300.0, september), "GERMAN"),
                100.0 + 15.0 / 30.0 * 6.0, 1e-12);
    // Valued in July, July's index is still the curve's, even with a fixing given.
    const ptime july = at("2023-07-20");
    EXPECT_NEAR(getInflationIndex(july, june16, 100.0, 106.0, kNotSet, indexCurve(200.0, july), "GERMAN"),
                100.0 + 15.0 / 30.0 * 100.0, 1e-12);
    // A month from the valuation month on is read from the curve.
    EXPECT_DOUBLE_EQ(getInflationIndex(july, at("2023-07-01"), 100.0, 106.0, kNotSet, indexCurve(200.0, july),
                                       "CONSTANT"),
                     200.0);
    EXPECT_RAISES_STARTING(getInflationIndex(july, at("2023-07-01"), 1, 1, 1, nullptr, "CONSTANT"),
                           "Exception The inflation index of 2023-Jul-01 00:00:00 is read from the inflation forward "
                           "curve, but none is given.");
    EXPECT_RAISES(getInflationIndex(september, june16, 1, 1, 1, indexCurve(1.0, september), "LINEAR"),
                  "Exception Error in Fancy Enum; accepted values: UNDEFINED, CONSTANT, GERMAN, JAPAN");
}

TEST(InflationIndexAtADate, JapanResolvesPastMonthsFromThePreviousMonthsIndex) {
    // 1 December lies 20 of the 29 days from 11 November to 10 December.
    const ptime dec1 = at("2023-12-01");
    EXPECT_NEAR(getInflationIndex(kVal, dec1, 113.0, 114.0, 110.0, indexCurve(120.0), "JAPAN"),
                110.0 + 3.0 * 20.0 / 29.0, 1e-12);
    EXPECT_RAISES(getInflationIndex(kVal, dec1, 113.0, 114.0, kNotSet, indexCurve(120.0), "JAPAN"),
                  "Exception The index of the previous month is needed but not set.");
}

TEST(InflationLinkedBondPricer, IndexedAmountsPriceAsAPlainBondOfThoseAmounts) {
    const double r = 0.025;
    PricingRequest req;
    req.setRho(true);
    req.setMacaulayDuration(true);
    // Base 100 in a past month; with a lag of 1 every payment month (February
    // 2024 and 2025) comes from the curve at 110.
    const auto spec = linker("CONSTANT", 1, at("2022-12-01"));
    PricingResults res;
    InflationLinkedBondPricer::price(res, kVal, spec, flat(r), req, indexCurve(110.0), 100.0, 101.0, kNotSet, kNotSet);
    const auto a = plainAmounts();
    const double P = discounted(a, {1.1, 1.1, 1.1}, r);
    EXPECT_NEAR(res.getPrice(), P, 1e-9);
    // Accrued 2% since 1 March 2023, indexed with the first payment's ratio.
    EXPECT_NEAR(res.getCleanPrice(), P - 1.1 * 20.0 * years(kDates[0], kVal), 1e-9);
    // The measures of the bond pricer, on the indexed amounts.
    PricingResults plain;
    BondPricer::priceCashflows(plain, {a[0] * 1.1, a[1] * 1.1, a[2] * 1.1},
                               {years(kVal, kDates[1]), years(kVal, kDates[2]), years(kVal, kDates[2])},
                               {std::exp(-r * years(kVal, kDates[1])), std::exp(-r * years(kVal, kDates[2])),
                                std::exp(-r * years(kVal, kDates[2]))},
                               {}, kVal, flat(r), req, 0.0);
    EXPECT_NEAR(res.getRho("DSC"), plain.getRho("DSC"), 1e-9);
    EXPECT_NEAR(res.getMacaulayDuration(), plain.getMacaulayDuration(), 1e-12);
}

TEST(InflationLinkedBondPricer, DeflationProtectionFloorsEachRatioAtOne) {
    const double r = 0.01;
    for (const bool floor : {false, true}) {
        SCOPED_TRACE(floor ? "protected" : "unprotected");
        PricingResults res;
        InflationLinkedBondPricer::price(res, kVal, linker("CONSTANT", 1, at("2022-12-01"), floor), flat(r),
                                         PricingRequest(), indexCurve(90.0), 100.0, 101.0, kNotSet, kNotSet);
        const double ratio = floor ? 1.0 : 0.9;
        EXPECT_NEAR(res.getPrice(), discounted(plainAmounts(), {ratio, ratio, ratio}, r), 1e-9);
    }
}

TEST(InflationLinkedBondPricer, JapanPaymentsWithAPastReferenceMonthResolve) {
    // Paid 1 March 2024 with a lag of 3: reference 1 December 2023, before
    // the valuation month; the base date is on the 10th, its month's index.
    const double r = 0.02;
    const auto spec = linker("JAPAN", 3, at("2023-01-10"));
    PricingResults res;
    InflationLinkedBondPricer::price(res, kVal, spec, flat(r), PricingRequest(), indexCurve(120.0), 100.0, 101.0,
                                     113.0, 114.0, nullptr, 0.0, kNotSet, 110.0);
    const double first = (110.0 + 3.0 * 20.0 / 29.0) / 100.0;
    EXPECT_NEAR(res.getPrice(), discounted(plainAmounts(), {first, 1.2, 1.2}, r), 1e-9);
    // Without the previous month's index the error says what is missing.
    EXPECT_RAISES(InflationLinkedBondPricer::price(res, kVal, spec, flat(r), PricingRequest(), indexCurve(120.0),
                                                   100.0, 101.0, 113.0, 114.0),
                  "Exception The index of the previous month is needed but not set.");
}

// A flow on the valuation date counts as paid, as for every bond: on the
// maturity date nothing is left (price 0, with a message naming the bond),
// unless a coupon is paid after it; on a coupon date that coupon is out of
// the price. Base index 100 (the fixing of December 2022); the payments of
// 2025 refer to December 2024, fixed at 113 once that month is past and read
// from the curve (120) before it.
TEST(InflationLinkedBondPricer, FlowsOnTheValuationDateArePaid) {
    const double r = 0.01;
    const double lastCoupon = 20.0 * years(kDates[1], kDates[2]);
    std::vector<CouponDescription> late{
        CouponDescription(kDates[0], kDates[1], kDates[1], DayCounter::Act365Fixed, 0.02),
        CouponDescription(kDates[1], kDates[2], kDates[2] + boost::gregorian::days(9), DayCounter::Act365Fixed, 0.02)};
    const auto paidLater = std::make_shared<const InflationLinkedBondSpecification>(
        "IL9", "TSY", SecuritizationLevel::NONE, Currency::EUR, kDates.front(), kDates.back(), 1000.0, late, 3,
        "CONSTANT", "HICP", false, at("2022-12-01"));
    struct Case {
        const char* name;
        std::shared_ptr<const InflationLinkedBondSpecification> spec;
        ptime val;
        double price, clean;
        const char* message;
    };
    const ptime dayBefore = at("2025-02-28");
    const double owedDayBefore = (lastCoupon + 1000.0) * 1.13 * std::exp(-r / 365.0);
    const double owedAtCoupon = (lastCoupon + 1000.0) * 1.2 * std::exp(-r * years(kDates[1], kDates[2]));
    const double lateCoupon = lastCoupon * 1.13 * std::exp(-r * 9.0 / 365.0);
    const Case cases[] = {
        {"the day before the maturity", linker("CONSTANT", 3, at("2022-12-01")), dayBefore, owedDayBefore,
         owedDayBefore - 20.0 * years(kDates[1], dayBefore) * 1.13, ""},
        {"the maturity date", linker("CONSTANT", 3, at("2022-12-01")), kDates.back(), 0.0, 0.0,
         "IL matures on the valuation date 2025-Mar-01 00:00:00: its redemption and the coupons due that day count "
         "as paid, and nothing is left to pay after it; priced at 0."},
        {"the maturity date, the last coupon paid 9 days later", paidLater, kDates.back(), lateCoupon, lateCoupon, ""},
        {"a coupon date in the middle of the life", linker("CONSTANT", 3, at("2022-12-01")), kDates[1], owedAtCoupon,
         owedAtCoupon, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = std::make_shared<InflationLinkedBondPricingData>();
        d->valDate = c.val;
        d->pricingRequest = std::make_shared<PricingRequest>();
        d->spec = c.spec;
        d->discountCurve = std::make_shared<DiscountCurve>("DSC", c.val, r, DayCounter::Act365Fixed);
        d->param = std::make_shared<BondPricingParameter>();
        d->inflationFwdCurve = indexCurve(120.0, c.val);
        d->inflationFixingReference1 = 100.0;
        d->inflationFixingReference2 = 101.0;
        d->inflationFixing1 = 113.0;
        d->inflationFixing2 = 114.0;
        PricingResults res;
        BasePricer::price(res, d);
        EXPECT_NEAR(res.getPrice(), c.price, 1e-9);
        EXPECT_NEAR(res.getCleanPrice(), c.clean, 1e-9);
        EXPECT_EQ(res.message_, c.message);
    }
}

TEST(InflationLinkedBondPricer, MissingInputs) {
    PricingResults res;
    const auto spec = linker("CONSTANT", 3, at("2022-12-01"));
    EXPECT_RAISES(InflationLinkedBondPricer::price(res, kVal, nullptr, flat(0.01), PricingRequest(), indexCurve(1.0),
                                                   1, 1, 1, 1),
                  "Exception InflationLinkedBondPricer::price(): Null Pointer for BondSpecification - don't know what "
                  "to calculate!");
    EXPECT_RAISES(InflationLinkedBondPricer::price(res, kVal, spec, nullptr, PricingRequest(), indexCurve(1.0), 1, 1,
                                                   1, 1),
                  "Exception InflationLinkedBondPricer::price(): Null Pointer for DiscountCurve - don't know how to "
                  "calculate!");
    EXPECT_RAISES_STARTING(InflationLinkedBondPricer::price(res, kVal, spec, flat(0.01), PricingRequest(),
                                                            indexCurve(1.0), std::nan(""), 1, 1, 1),
                           "Exception InflationLinkedBondPricer::price(): the fixings must be finite numbers");
}

std::shared_ptr<InflationLinkedBondPricingData> ilData() {
    auto d = std::make_shared<InflationLinkedBondPricingData>();
    d->valDate = kVal;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = linker("JAPAN", 3, at("2023-01-10"));
    d->discountCurve = flat(0.02);
    d->param = std::make_shared<BondPricingParameter>();
    d->inflationFwdCurve = indexCurve(120.0);
    d->inflationFixingReference1 = 100.0;
    d->inflationFixingReference2 = 101.0;
    d->inflationFixing1 = 113.0;
    d->inflationFixing2 = 114.0;
    d->inflationFixing0 = 110.0;
    return d;
}

// A linker whose second coupon floats on EURIBOR over [kVal, 2025-03-01],
// fixing at kVal: the framework's pricing reads the data's fixings like the
// bond pricer, the fixing of the valuation day included. It passed only the
// past fixing, so a fixing of the valuation day in the data was ignored.
TEST(InflationLinkedBondPricingData, FloatingCouponsReadTheDatasFixings) {
    const ptime end = kDates[2];
    const std::vector<CouponDescription> coupons{
        CouponDescription(kDates[0], kDates[1], kDates[1], DayCounter::Act365Fixed, 0.02),
        CouponDescription(kDates[1], end, end, DayCounter::Act365Fixed, 0.0, kVal, kVal, end, 0.0, 1e10, -1e10,
                          "EURIBOR")};
    const auto spec = std::make_shared<const InflationLinkedBondSpecification>(
        "IL", "TSY", SecuritizationLevel::NONE, Currency::EUR, kDates.front(), end, 1000.0, coupons, 3, "JAPAN",
        "HICP", false, at("2023-01-10"));
    const auto fwd = std::make_shared<const DiscountCurve>("FWD", kVal, 0.03, DayCounter::Act365Fixed);
    const auto direct = [&](double pastFixing, double dayFixing) {
        PricingResults res;
        InflationLinkedBondPricer::price(res, kVal, spec, flat(0.02), PricingRequest(), indexCurve(120.0), 100.0,
                                         101.0, 113.0, 114.0, fwd, pastFixing, kNotSet, 110.0, dayFixing);
        return res.getPrice();
    };
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given);
        auto d = ilData();
        d->spec = spec;
        d->fixingCurve = fwd;
        d->pastFixing = 0.01;
        if (given) {
            FixingMap::Table t;
            t["EURIBOR"] = {{kVal}, {0.05}};
            d->fixingMap_ = std::make_shared<FixingMap>(t);
        }
        PricingResults res;
        BasePricer::price(res, d);
        EXPECT_EQ(res.getPrice(), direct(0.01, given ? 0.05 : std::nan("")));
    }
    // The fixing moves the price by the indexed coupon difference.
    EXPECT_GT(direct(0.01, 0.05) - direct(0.01, std::nan("")), 1.0);

    // Fixed the day before the valuation, with neither a row of that day nor
    // pastFixing: refused by name, not priced at 0 %; 0.0 set by hand is a
    // fixing of 0 %.
    const ptime dayBefore = kVal - boost::posix_time::hours(24);
    const auto seasoned = std::make_shared<const InflationLinkedBondSpecification>(
        "IL", "TSY", SecuritizationLevel::NONE, Currency::EUR, kDates.front(), end, 1000.0,
        std::vector<CouponDescription>{coupons[0], CouponDescription(kDates[1], end, end, DayCounter::Act365Fixed, 0.0,
                                                                     dayBefore, kVal, end, 0.0, 1e10, -1e10, "EURIBOR")},
        3, "JAPAN", "HICP", false, at("2023-01-10"));
    auto d = ilData();
    d->spec = seasoned;
    d->fixingCurve = fwd;
    PricingResults res;
    EXPECT_RAISES(BasePricer::price(res, d),
                  "Exception Error pricing IL: InflationLinkedBondPricingData of IL: the floating coupon paid "
                  "on 2025-Mar-01 00:00:00 fixed on 2024-Jan-01 00:00:00, before the valuation date 2024-Jan-02 "
                  "00:00:00, but no fixing of EURIBOR is given for it; give it with setFixings(table) (a row of "
                  "EURIBOR on 2024-01-01) or set pastFixing, then price the data");
    d->pastFixing = 0.0;
    BasePricer::price(res, d);
    PricingResults atZero;
    InflationLinkedBondPricer::price(atZero, kVal, seasoned, flat(0.02), PricingRequest(), indexCurve(120.0), 100.0,
                                     101.0, 113.0, 114.0, fwd, 0.0, kNotSet, 110.0);
    EXPECT_EQ(res.getPrice(), atZero.getPrice());
}

TEST(InflationLinkedBondPricingData, PricesThroughTheFrameworkAndWrapsErrors) {
    EXPECT_EQ(InflationLinkedBondPricingData().pricer, "InflationLinkedBondPricer");
    EXPECT_EQ(InflationLinkedBondPricingData().getClassName(), "InflationLinkedBondPricingData");
    PricingResults res;
    BasePricer::price(res, ilData());
    const double first = (110.0 + 3.0 * 20.0 / 29.0) / 100.0;
    EXPECT_NEAR(res.getPrice(), discounted(plainAmounts(), {first, 1.2, 1.2}, 0.02), 1e-9);

    auto jlt = ilData();
    auto param = std::make_shared<BondPricingParameter>();
    param->useJLT = true;
    jlt->param = param;
    jlt->sc = std::make_shared<SurvivalCurve>("SC", kVal, std::vector<ptime>{kVal, at("2040-01-01")},
                                              std::vector<double>{0.0, 0.0});
    jlt->recoveryCurve = indexCurve(0.4);
    EXPECT_RAISES_STARTING(BasePricer::price(res, jlt),
                           "Exception Error pricing IL: JLT model not yet implemented for inflation linked "
                           "bonds.");
    auto plainBond = ilData();
    std::vector<CouponDescription> none;
    plainBond->spec = std::make_shared<BondSpecification>("PB", "TSY", SecuritizationLevel::NONE, Currency::EUR,
                                                          kDates.back(), kDates.front(), 100.0, none, 0, 0,
                                                          BaseSpecification::StringMap(), "");
    EXPECT_RAISES_STARTING(BasePricer::price(res, plainBond),
                           "Exception Error pricing PB: Specification PB is not an "
                           "InflationLinkedBondSpecification.");
    EXPECT_RAISES(InflationLinkedBondPricer().priceImpl(res, nullptr),
                  "Exception Cannot cast prcing data to bond specific pricing data.");
}

// Errors met while pricing a linker name it once, and keep the one place
// they were raised from: an index curve dated 00:00 read later that day says
// which curve, its date and what to give; a missing past fixing says which
// coupon and which row.
TEST(InflationLinkedBondPricingData, ErrorsNameTheBondOnceWithOnePlace) {
    const ptime morning = kVal + boost::posix_time::hours(9);
    auto stale = ilData();
    stale->valDate = morning;
    stale->discountCurve = flat(0.02, morning);
    PricingResults res;
    const std::string expected =
        "Exception Error pricing IL: Assertion failed HICP: given calcdate must equal refdate of curve: the "
        "InflationIndexForwardCurve HICP is dated 2024-Jan-02 00:00:00 and is read on that date only, not on "
        "2024-Jan-02 09:00:00; give a curve dated 2024-Jan-02 09:00:00 (the valuation date, its time of day "
        "included), then price again";
    EXPECT_RAISES(BasePricer::price(res, stale), expected);
    try {
        BasePricer::price(res, stale);
        ADD_FAILURE() << "priced with a stale index curve";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find(".cpp, ("), what.rfind(".cpp, (")) << what;
        EXPECT_EQ(what.find("Exception", 1), std::string::npos) << what;
    }
}

TEST(InflationLinkedBondPricingData, ArchivesKeepEveryFixing) {
    // Inflation-linked bond specifications are not persisted: the data's own members are.
    auto d = ilData();
    d->spec.reset();
    d->pastFixing = 0.031;
    d->inflationFixingReference0 = 99.5;
    const std::shared_ptr<const BasePricingData> base = d;
    const auto fromJson = std::dynamic_pointer_cast<const InflationLinkedBondPricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(TessrinTest::jsonText(base)));
    const auto fromBinary =
        std::dynamic_pointer_cast<const InflationLinkedBondPricingData>(TessrinTest::binaryRoundTrip(base));
    for (const auto& back : {fromJson, fromBinary}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pricer, "InflationLinkedBondPricer");
        EXPECT_EQ(back->pastFixing, 0.031);
        EXPECT_EQ(back->inflationFixingReference1, 100.0);
        EXPECT_EQ(back->inflationFixingReference2, 101.0);
        EXPECT_EQ(back->inflationFixing1, 113.0);
        EXPECT_EQ(back->inflationFixing2, 114.0);
        EXPECT_EQ(back->inflationFixingReference0, 99.5);
        EXPECT_EQ(back->inflationFixing0, 110.0);
        ASSERT_TRUE(back->inflationFwdCurve && back->discountCurve && back->param);
        EXPECT_DOUBLE_EQ(back->inflationFwdCurve->value(kVal, at("2025-06-01"), "CONSTANT"), 120.0);
    }
}

class NoInflationSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
    void getTimeSeries(std::vector<ptime>&, std::vector<double>&, const std::string&, const ptime&,
                       const ptime&) const override {}
};

TEST(InflationLinkedBondPricingData, GatheredFromTheManagers) {
    const auto mkt = std::make_shared<InMemoryInterface>(false), env = std::make_shared<InMemoryInterface>(false);
    mkt->addObject(std::make_shared<DiscountCurve>("TSY-CURVE", kVal, 0.02, DayCounter::Act365Fixed));
    mkt->addObject(std::const_pointer_cast<InflationIndexForwardCurve>(indexCurve(120.0)));
    env->addObject(std::make_shared<IssuerDiscountMapping>("TSY:EUR:NONE", "TSY-CURVE", ""));
    mkt->addObject(std::make_shared<DiscountCurve>("EUR-OIS", kVal, 0.02, DayCounter::Act365Fixed));
    env->addObject(std::make_shared<IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
    env->addObject(std::make_shared<DefaultCurrencyMapping>(
        "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}}));
    const MarketDataManager mdm(mkt, env, std::make_shared<NoInflationSpots>(), kVal, false);
    const ParameterManager pm;
    CalibrationStorage storage;
    const auto req = std::make_shared<const PricingRequest>();

    // Base date in the valuation month and a lag of 0: every index from the curve.
    const auto current = linker("CONSTANT", 0, at("2024-01-01"));
    const auto data = std::dynamic_pointer_cast<InflationLinkedBondPricingData>(
        InflationLinkedBondPricer().getPricingData(storage, kVal, current, mdm, pm, req));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->discountCurve->getObjectId(), "TSY-CURVE");
    EXPECT_EQ(data->inflationFwdCurve->getObjectId(), "HICP");
    EXPECT_FALSE(data->param->useJLT);
    EXPECT_EQ(data->inflationFixingReference1, kNotSet);
    EXPECT_EQ(data->inflationFixing1, kNotSet);
    PricingResults res;
    BasePricer::price(res, storage, kVal, current, mdm, pm, req);
    EXPECT_NEAR(res.getPrice(), discounted(plainAmounts(), {1.0, 1.0, 1.0}, 0.02), 1e-9);

    // A past base month needs the index's fixings, which are not stored here.
    EXPECT_FALSE(TessrinTest::quietErrorOf([&] {
                     InflationLinkedBondPricer().getPricingData(storage, kVal, linker("CONSTANT", 3, at("2022-12-01")),
                                                                mdm, pm, req);
                 }).empty());
    EXPECT_RAISES(InflationLinkedBondPricer().getPricingData(storage, kVal, nullptr, mdm, pm, req),
                  "Exception Cannot cast the specification to InflationLinkedBondSpecification.");
}

}  // namespace InflationLinkedBondPricerTestUnit
}  // namespace
