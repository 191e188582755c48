#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MemoryExpressSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;
using Links = RainbowBarrierSpec::Activations;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kLow = -8.988465674311579e307;
const double kNone = std::numeric_limits<double>::quiet_NaN();

// Terms of a small certificate: the first n of three quarterly coupon dates,
// paid two days later, expiry at the year end.
struct Terms {
    std::size_t n = 2;
    bool couponUp = true;
    bool redemptionUp = true;
    std::vector<double> couponLevels{70, 75, 80};
    std::vector<double> redemptionLevels{100, 95, 90};
    std::vector<ptime> couponDates{at("2025-03-31"), at("2025-06-30"), at("2025-09-30")};
    std::vector<ptime> paymentDates{at("2025-04-02"), at("2025-07-02"), at("2025-10-02")};
    ptime expiry = at("2025-12-31");
    double coupon = 5.0;
    double redemptionPrice = 100.0;
    std::shared_ptr<const PayoffStructure> finalPayoff =
        std::make_shared<PayoffStructure>(std::vector<double>{0.0, 60.0, 1e11}, std::vector<double>{0.0, 100.0, 100.0});

    template <class T>
    static std::vector<T> first(const std::vector<T>& v, std::size_t n) {
        return std::vector<T>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
    }
    std::shared_ptr<MemoryExpressSpecification> make() const {
        return std::make_shared<MemoryExpressSpecification>(
            "ME", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "SX5E", expiry, finalPayoff,
            redemptionPrice, first(redemptionLevels, n), redemptionUp, coupon, first(couponLevels, n), couponUp,
            first(couponDates, n), first(paymentDates, n), 0.5, "TARGET", 2, 3,
            BaseSpecification::StringMap{{"name", "Memory Express"}});
    }
};

std::shared_ptr<FixingTable> table(const std::vector<std::tuple<std::string, std::string, double>>& rows) {
    auto t = std::make_shared<FixingTable>();
    for (const auto& r : rows) t->add(std::get<0>(r), at(std::get<1>(r)), std::get<2>(r));
    return t;
}

// What one barrier of the rainbow description should be.
struct ExpectedBarrier {
    std::string what;
    ptime start, end;
    double lower, upper;
    bool active;
    double hit;  // value of the hit payoff at 50, not a number when there is none
    bool noHit;
    ptime pay;
    Links links;
};

void expectBarrier(const RainbowBarrierSpec& b, const ExpectedBarrier& e) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(b.startDate_, e.start);
    EXPECT_EQ(b.endDate_, e.end);
    EXPECT_EQ(b.observationDates_, std::vector<ptime>{e.end});
    EXPECT_EQ(b.lowerLevel_, e.lower);
    EXPECT_EQ(b.upperLevel_, e.upper);
    EXPECT_EQ(b.tUdlId_, 0u);
    EXPECT_EQ(b.isActive_, e.active);
    if (std::isnan(e.hit)) {
        EXPECT_FALSE(b.hitPayoff_);
    } else {
        ASSERT_TRUE(b.hitPayoff_);
        EXPECT_DOUBLE_EQ(b.hitPayoff_->eval1(50.0), e.hit);
    }
    EXPECT_EQ(static_cast<bool>(b.noHitPayoff_), e.noHit);
    EXPECT_EQ(b.payDate_, e.pay);
    EXPECT_EQ(b.barrierActivations_, e.links);
    EXPECT_TRUE(b.wasHitAt_.is_not_a_date_time());
    EXPECT_EQ(b.pastCashFlow_, 0.0);
}

std::vector<std::size_t> switchedOn(const RainbowBarrierSpec& b) {
    std::vector<std::size_t> on;
    for (const auto& link : b.barrierActivations_) {
        EXPECT_TRUE(link.second);
        on.push_back(link.first);
    }
    return on;
}

// Which barriers count as hit in the past.
std::vector<bool> pastHits(const RainbowSpecification& r) {
    std::vector<bool> hits;
    for (const auto& b : r.getBarriers()) hits.push_back(!b->wasHitAt_.is_not_a_date_time());
    return hits;
}

}  // namespace

// ---- construction ----

TEST(MemoryExpress, ConstructorKeepsTheTerms) {
    const Terms t;
    const auto me = t.make();
    EXPECT_EQ(me->getClassName(), "MemoryExpressSpecification");
    EXPECT_EQ(me->getProductType(), "MEMORY_EXPRESS");
    EXPECT_EQ(me->getUdlIds(), (BaseSpecification::StringMap{{"SX5E", ""}}));
    EXPECT_EQ(me->getUdlId(), "SX5E");
    EXPECT_EQ(me->getCurrencyText(), "EUR");
    EXPECT_EQ(me->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(me->getIssuer(), "ISS");
    EXPECT_EQ(me->getExpiry(), t.expiry);
    EXPECT_EQ(me->getHolidays(), "TARGET");
    EXPECT_EQ(me->getExSettle(), 2);
    EXPECT_EQ(me->getTradeSettle(), 3);
    EXPECT_EQ(me->getFinalPayoff(), t.finalPayoff);  // shared, not copied
    EXPECT_EQ(me->getCouponLevels(), (std::vector<double>{70, 75}));
    EXPECT_EQ(me->getRedemptionLevels(), (std::vector<double>{100, 95}));
    EXPECT_EQ(me->getCouponDates(), Terms::first(t.couponDates, 2));
    EXPECT_EQ(me->getCouponPaymentDates(), Terms::first(t.paymentDates, 2));
    EXPECT_EQ(me->getShareRatio(), 0.5);
    EXPECT_EQ(me->getCoupon(), 5.0);
    EXPECT_EQ(me->getRedemptionPrice(), 100.0);
}

TEST(MemoryExpress, CouponDatesUpToTheExpiryAndUnsortedAreAccepted) {
    Terms t;
    t.couponDates = {at("2025-06-30"), at("2025-12-31")};  // the last one on the expiry
    EXPECT_NO_THROW(t.make());
    t.couponDates = {at("2025-09-30"), at("2025-03-31")};
    EXPECT_NO_THROW(t.make());
    t.couponDates = {at("2025-03-31"), at("2025-12-31 00:00:01")};
    EXPECT_RAISES(t.make(), "Assertion failed Coupon Dates after the expiry are not allowed!");
}

TEST(MemoryExpress, ConstructorRefusesInconsistentTerms) {
    struct Case {
        const char* what;
        void (*change)(Terms&);
        const char* error;
    };
    const Case cases[] = {
        {"date after expiry checked first",
         [](Terms& t) {
             t.couponDates[1] = at("2026-01-01");
             t.paymentDates.resize(1);
         },
         "Coupon Dates after the expiry are not allowed!"},
        {"payment dates", [](Terms& t) { t.paymentDates.resize(1); },
         "the same number of coupon dates and coupon payment dates is required"},
        {"coupon levels", [](Terms& t) { t.couponLevels.resize(1); },
         "the same number of coupon dates and coupon levels is required"},
        {"redemption levels", [](Terms& t) { t.redemptionLevels.resize(1); },
         "the same number of coupon dates and redemption levels is required"},
        {"no coupon date", [](Terms& t) { t.n = 0; }, "a memory express needs at least one coupon date"},
        {"no final payoff", [](Terms& t) { t.finalPayoff = nullptr; }, "a memory express needs a final payoff"},
        {"level not a number", [](Terms& t) { t.couponLevels[1] = kNone; },
         "coupon and redemption levels must be numbers, not NaN"},
        {"redemption level not a number", [](Terms& t) { t.redemptionLevels[0] = kNone; },
         "coupon and redemption levels must be numbers, not NaN"},
        {"coupon not a number", [](Terms& t) { t.coupon = kNone; },
         "coupon, redemption price and share ratio must be numbers, not NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terms t;
        c.change(t);
        EXPECT_RAISES(t.make(), std::string("Assertion failed ") + c.error);
    }
}

TEST(MemoryExpress, FixingDatesUpToTheCutOff) {
    Terms t;
    t.n = 3;
    const auto me = t.make();
    struct Case {
        ptime cutOff;
        std::set<ptime> dates;
    };
    const Case cases[] = {
        {ptime(), {t.couponDates[0], t.couponDates[1], t.couponDates[2], t.expiry}},
        {at("2025-01-01"), {}},
        {at("2025-07-01"), {t.couponDates[0], t.couponDates[1]}},
        {at("2025-06-30"), {t.couponDates[0], t.couponDates[1]}},
        {t.expiry, {t.couponDates[0], t.couponDates[1], t.couponDates[2], t.expiry}},
    };
    for (const auto& c : cases) {
        std::set<ptime> dates;
        me->getFixingDates(dates, c.cutOff);
        EXPECT_EQ(dates, c.dates) << c.cutOff;
    }
}

TEST(MemoryExpress, OperationsOfTheBaseStayUnimplemented) {
    const auto me = Terms().make();
    std::set<ptime> dates;
    std::vector<ptime> list;
    EXPECT_RAISES(me->getCashFlowDates(dates), "Exception Not implemented");
    EXPECT_RAISES(me->getFixingDates(list, ptime(), "SX5E"), "Exception Not implemented");
    EXPECT_RAISES(me->apply(nullptr, false), "Exception Not yet implemented.");
}

// ---- rainbow conversion ----

TEST(MemoryExpressRainbow, TwoCouponDatesGiveTheHandBuiltDescription) {
    const Terms t;
    const auto me = t.make();
    const auto r = me->convertIntoRainbowSpecification(nullptr);
    const ptime D0 = t.couponDates[0], D1 = t.couponDates[1], P0 = t.paymentDates[0], P1 = t.paymentDates[1];
    const ptime E = t.expiry;
    const double below70 = std::nextafter(70.0, -kMax);
    const std::vector<ExpectedBarrier> expected{
        {"redemption 0", D0, D0, 100, kMax, true, 100, false, P0, {{1, false}, {2, false}, {4, false}, {5, false},
                                                                    {6, false}, {7, false}}},
        {"redemption 1", D1, D1, 95, kMax, true, 100, false, P1, {{0, false}, {2, false}, {6, false}, {7, false}}},
        {"final payoff", E, E, 0, 0, true, 100.0 * 50 / 60, true, E, {}},
        {"C(0,0)", D0, D0, 70, kMax, true, 5, false, P0, {}},
        {"C(1,0)", D1, D1, 75, kMax, false, 5, false, P1, {}},
        {"C(1,1)", D1, D1, 75, kMax, false, 10, false, P1, {}},
        {"W(0,0)", D0, D0, kLow, below70, true, kNone, false, D0, {{5, true}}},
        {"Y(0)", D0, D0, 70, kMax, true, kNone, false, P0, {{4, true}}},
    };
    ASSERT_EQ(r->getBarriers().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expectBarrier(*r->getBarriers()[i], expected[i]);
    const auto& final = *r->getBarriers()[2];
    EXPECT_EQ(final.hitPayoff_, final.noHitPayoff_);  // one grid serves both
    EXPECT_DOUBLE_EQ(final.hitPayoff_->eval1(200.0), 100.0);

    EXPECT_EQ(r->getObjectId(), "ME");
    EXPECT_EQ(r->getProductType(), "OTHER");
    EXPECT_EQ(r->getIssuer(), "ISS");
    EXPECT_EQ(r->getCurrencyText(), "EUR");
    EXPECT_EQ(r->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(r->getExpiry(), E);
    EXPECT_EQ(r->getShareRatio(), 0.5);
    EXPECT_EQ(r->getHolidays(), "TARGET");
    EXPECT_EQ(r->getExSettle(), 2);
    EXPECT_EQ(r->getTradeSettle(), 3);
    EXPECT_TRUE(r->getDescriptionFields().empty());
    EXPECT_FALSE(r->isAmerican());
    EXPECT_DOUBLE_EQ(r->getAggregation()({1.0, 2.5}), 3.5);

    ASSERT_EQ(r->getUnderlyings().size(), 1u);
    const auto& u = *r->getUnderlyings()[0];
    EXPECT_EQ(u.basket_, std::vector<std::string>{"SX5E"});
    EXPECT_EQ(u.underlyingWeights_, std::vector<double>{1.0});
    EXPECT_TRUE(u.underlyingCaps_.empty());
    EXPECT_TRUE(u.underlyingFloors_.empty());
    EXPECT_EQ(u.weightsBeforeSort_, std::vector<double>{1.0});
    EXPECT_EQ(u.weightsAfterSort_, std::vector<double>{1.0});
    EXPECT_EQ(u.basketLevelCap_, kMax);
    EXPECT_EQ(u.basketLevelFloor_, -kMax);
    EXPECT_EQ(u.additiveOffset_, 0.0);
    EXPECT_EQ(u.type_, RainbowUnderlyingSpec::AggregationType::None);
    EXPECT_TRUE(u.pastFixingSpots_.empty());
    EXPECT_TRUE(u.fixingDates_.empty());
    EXPECT_TRUE(u.referenceDates_.empty());
}

TEST(MemoryExpressRainbow, FinalPayoffOfOnePointIsConstant) {
    Terms t;
    t.n = 1;
    t.finalPayoff = std::make_shared<PayoffStructure>(100.0);
    const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
    const auto& final = *r->getBarriers()[1];
    for (double spot : {0.0, 50.0, 1e6}) EXPECT_DOUBLE_EQ(final.noHitPayoff_->eval1(spot), 100.0) << spot;
}

TEST(MemoryExpressRainbow, BarrierCountsAndSwitchTargets) {
    struct Case {
        std::size_t n, count;
        std::vector<std::pair<std::size_t, std::vector<std::size_t>>> switches;  // barrier -> barriers it switches on
    };
    const Case cases[] = {
        {1, 3, {}},
        {2, 8, {{6, {5}}, {7, {4}}}},
        {3, 15, {{10, {6, 12}}, {11, {8}}, {12, {9}}, {13, {5, 11}}, {14, {7}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Terms t;
        t.n = c.n;
        const auto me = t.make();
        const auto r = me->convertIntoRainbowSpecification(nullptr);
        EXPECT_EQ(r->getBarriers().size(), c.count);
        EXPECT_EQ(me->rainbowBarrierCount(), c.count);
        for (const auto& s : c.switches) EXPECT_EQ(switchedOn(*r->getBarriers()[s.first]), s.second) << s.first;
        // Only date 0 starts with coupon and not-paid barriers on; every paid barrier starts on.
        for (std::size_t d = 0; d < c.n; ++d)
            for (std::size_t j = 0; j <= d; ++j) {
                EXPECT_EQ(r->getBarriers()[me->couponBarrierIndex(d, j)]->isActive_, d == 0);
                EXPECT_DOUBLE_EQ(r->getBarriers()[me->couponBarrierIndex(d, j)]->hitPayoff_->eval1(0.0),
                                 5.0 * static_cast<double>(j + 1));
                if (d + 1 < c.n) {
                    EXPECT_EQ(r->getBarriers()[me->notPaidBarrierIndex(d, j)]->isActive_, d == 0);
                }
            }
        for (std::size_t f = 0; f + 1 < c.n; ++f) EXPECT_TRUE(r->getBarriers()[me->paidBarrierIndex(f)]->isActive_);
        // The last redemption barrier switches off every barrier but itself and the coupon barriers.
        const auto& last = *r->getBarriers()[c.n - 1];
        std::size_t offCount = 0;
        for (const auto& link : last.barrierActivations_) {
            EXPECT_FALSE(link.second);
            ++offCount;
        }
        EXPECT_EQ(offCount, c.count - 1 - c.n * (c.n + 1) / 2);
    }
}

// The rainbow description of a long coupon schedule holds n^2 + 2n barriers
// and about 5 n^3 / 6 links: what the conversion holds is what the check
// estimates before it starts, within 15 %, at three lengths and from each to
// the next.
TEST(MemoryExpressRainbow, MemoryEstimateIsTheMemoryHeld) {
    const auto daily = [](std::size_t n) {
        Terms t;
        t.n = n;
        t.couponDates.clear();
        t.paymentDates.clear();
        for (std::size_t d = 0; d < n; ++d) {
            t.couponDates.push_back(at("2025-01-01") + boost::gregorian::days(static_cast<long>(d)));
            t.paymentDates.push_back(t.couponDates.back() + boost::gregorian::days(2));
        }
        t.couponLevels.assign(n, 70.0);
        t.redemptionLevels.assign(n, 100.0);
        t.expiry = t.paymentDates.back();
        return t.make();
    };
    {
        // Five thousand dates would take some 1.5 TiB: refused before anything is built.
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        EXPECT_RAISES_STARTING(daily(5000)->convertIntoRainbowSpecification(nullptr),
                               "Exception MemoryExpressSpecification: ME: the rainbow description of 5000 coupon dates "
                               "(25010000 barriers and their links) needs ");
    }
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer holds memory of its own";
    // What a conversion of a few dates holds (the allocator's and the log's
    // first pages, a few MB whatever the dates) is set aside.
    const auto few = daily(4);
    ASSERT_NO_THROW(few->convertIntoRainbowSpecification(nullptr));  // its code is loaded here, not in a child
    const TessrinTest::HeldMemory base =
        TessrinTest::heldMemoryOf([&few] { few->convertIntoRainbowSpecification(nullptr); });
    ASSERT_GT(base.held, 0.0);
    std::vector<TessrinTest::HeldMemory> held;
    for (const std::size_t n : {60, 120, 180}) {
        const auto me = daily(n);
        const TessrinTest::HeldMemory run =
            TessrinTest::heldMemoryOf([&me] { me->convertIntoRainbowSpecification(nullptr); });
        ASSERT_GT(run.held, 0.0) << n;
        held.push_back({run.held - base.held, run.estimated - base.estimated});
    }
    TessrinTest::expectEstimatesHeld(held);
}

TEST(MemoryExpressRainbow, DownwardCouponAndRedemptionBands) {
    Terms t;
    t.couponUp = false;
    t.redemptionUp = false;
    const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
    const auto& b = r->getBarriers();
    EXPECT_EQ(std::make_pair(b[0]->lowerLevel_, b[0]->upperLevel_), std::make_pair(kLow, 100.0));
    EXPECT_EQ(std::make_pair(b[3]->lowerLevel_, b[3]->upperLevel_), std::make_pair(kLow, 70.0));
    EXPECT_EQ(std::make_pair(b[6]->lowerLevel_, b[6]->upperLevel_), std::make_pair(std::nextafter(70.0, kMax), kMax));
    EXPECT_EQ(std::make_pair(b[7]->lowerLevel_, b[7]->upperLevel_), std::make_pair(kLow, 70.0));
}

// A past fixing marks the barriers of its coupon date whose band holds it.
// The path of the past fixings pays its coupons and its redemption at their
// payment dates: those amounts are the barriers' known cash flows (a
// certificate redeemed yesterday and paid tomorrow is worth the payment),
// carried only by the barrier that paid on that path: the coupon of the
// memory state reached, the redemption of the date it happened.
TEST(MemoryExpressRainbow, PastFixingsMarkBarriersOfTheirCouponDate) {
    Terms t;
    t.n = 3;
    const auto me = t.make();
    const std::size_t N = 15;
    using Paid = std::map<std::size_t, double>;
    struct Case {
        const char* what;
        std::shared_ptr<FixingTable> fixings;
        std::vector<std::size_t> hit;
        Paid paid;
    };
    // Date 0: coupon level 70, redemption level 100; date 1: 75 and 95; coupon
    // 5. Coupon barrier (d, j) at 4 + d(d+1)/2 + j, redemption d at d.
    const Case cases[] = {
        {"no table", nullptr, {}, {}},
        {"exactly at the coupon level: coupon and paid barriers only",
         table({{"SX5E", "2025-03-31", 70.0}}), {4, 13}, Paid{{4, 5.0}}},
        {"in the coupon band", table({{"SX5E", "2025-03-31", 80.0}}), {4, 13}, Paid{{4, 5.0}}},
        {"short of the coupon level", table({{"SX5E", "2025-03-31", 69.0}}), {10}, {}},
        {"redemption with its coupon", table({{"SX5E", "2025-03-31", 100.0}}), {0, 4, 13},
         Paid{{0, 100.0}, {4, 5.0}}},
        {"date 1 in its coupon band, nothing known of date 0", table({{"SX5E", "2025-06-30", 76.0}}), {5, 6, 14},
         {}},
        {"date 1 short of it", table({{"SX5E", "2025-06-30", 74.0}}), {11, 12}, {}},
        {"rows matched by date, other underlyings ignored",
         table({{"OTHER", "2025-03-31", 200.0}, {"SX5E", "2025-06-30", 74.0}, {"SX5E", "2025-01-15", 90.0},
                {"SX5E", "2025-03-31", 60.0}}),
         {10, 11, 12}, {}},
        {"a fixing between coupon dates counts for none", table({{"SX5E", "2025-05-01", 200.0}}), {}, {}},
        {"a fixing stamped at the close counts for its coupon date",
         table({{"SX5E", "2025-03-31 17:30:00", 80.0}}), {4, 13}, Paid{{4, 5.0}}},
        {"the same value twice on one coupon date", table({{"SX5E", "2025-06-30", 74.0}, {"SX5E", "2025-06-30 17:30:00", 74.0}}),
         {11, 12}, {}},
        {"missed, then two coupons on date 1",
         table({{"SX5E", "2025-03-31", 69.0}, {"SX5E", "2025-06-30", 76.0}}), {5, 6, 10, 14}, Paid{{6, 10.0}}},
        {"coupon, then redeemed with one coupon on date 1",
         table({{"SX5E", "2025-03-31", 80.0}, {"SX5E", "2025-06-30", 96.0}}), {1, 4, 5, 6, 13, 14},
         Paid{{1, 100.0}, {4, 5.0}, {5, 5.0}}},
        {"nothing paid after the redemption",
         table({{"SX5E", "2025-03-31", 100.0}, {"SX5E", "2025-06-30", 80.0}}), {0, 4, 5, 6, 13, 14},
         Paid{{0, 100.0}, {4, 5.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = me->convertIntoRainbowSpecification(c.fixings);
        std::vector<bool> expected(N, false);
        for (auto i : c.hit) expected[i] = true;
        EXPECT_EQ(pastHits(*r), expected);
        Paid paid;
        for (std::size_t i = 0; i < r->getBarriers().size(); ++i) {
            const auto& b = r->getBarriers()[i];
            if (!b->wasHitAt_.is_not_a_date_time()) {
                EXPECT_EQ(b->wasHitAt_, b->endDate_);
            }
            if (b->pastCashFlow_ != 0.0) paid[i] = b->pastCashFlow_;
        }
        EXPECT_EQ(paid, c.paid);
    }
}

TEST(MemoryExpressRainbow, PastFixingSpotsHoldEveryRowOfTheUnderlyingInDateOrder) {
    Terms t;
    t.n = 1;
    const auto fixings = table({{"SX5E", "2025-06-30", 82.0},
                                {"SX5E", "2025-03-31", 71.0},
                                {"DAX", "2025-03-31", 1.0},
                                {"SX5E", "2025-01-15", 90.0},
                                {"SX5E", "2025-03-31", 71.0}});  // repeated with the same value
    const auto r = t.make()->convertIntoRainbowSpecification(fixings);
    const RainbowUnderlyingSpec::PastFixings expected{
        {at("2025-01-15"), {90.0}}, {at("2025-03-31"), {71.0}}, {at("2025-06-30"), {82.0}}};
    EXPECT_EQ(r->getUnderlyings()[0]->pastFixingSpots_, expected);
    EXPECT_EQ(pastHits(*r), (std::vector<bool>{false, false, true}));
}

TEST(MemoryExpressRainbow, FixingsThatCannotBeUsedAreRefused) {
    const auto me = Terms().make();
    EXPECT_RAISES(me->convertIntoRainbowSpecification(table({{"SX5E", "2025-03-31", kNone}})),
                  "Assertion failed fixing of SX5E on 20250331T000000 is not a number");
    EXPECT_RAISES(me->convertIntoRainbowSpecification(
                      table({{"SX5E", "2025-03-31", 71.0}, {"SX5E", "2025-03-31", 72.0}})),
                  "Assertion failed two different fixings of SX5E on 20250331T000000: 71 and 72");
    auto unset = std::make_shared<FixingTable>();
    unset->add("SX5E", ptime(), 1.0);
    EXPECT_RAISES(me->convertIntoRainbowSpecification(unset),
                  "Assertion failed fixing of SX5E without a valid date: not-a-date-time");
}

TEST(MemoryExpressRainbow, ReachableThroughTheMonteCarloInterface) {
    const auto me = Terms().make();
    const LocalVolMonteCarloSpecification& mc = *me;
    EXPECT_EQ(mc.convertIntoRainbowSpecification(nullptr)->getBarriers().size(), 8u);
}

TEST(MemoryExpressRainbow, DebugRecordsNameEachBarrier) {
    Terms t;
    t.n = 2;
    const auto me = t.make();
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    me->convertIntoRainbowSpecification(nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("Add redemption barrier for coupon date 20250630T000000"), std::string::npos);
    EXPECT_NE(text.find("Add coupon barrier for coupon date 20250630T000000: "), std::string::npos);
    EXPECT_NE(text.find("Coupon: 10 Level: 75"), std::string::npos);
    EXPECT_NE(text.find("Add switching barrier  (if coupon was not paid) for coupon date 20250331T000000"),
              std::string::npos);
    EXPECT_NE(text.find("Add switching barrier (if coupon was paid) for coupon date 20250331T000000"),
              std::string::npos);
}

// ---- barrier and combination conversions ----

namespace {

struct ExpectedDefinition {
    ptime start, end;
    std::string payoffId;
    double rebate;
    double level;
    ptime pay;  // not-a-date-time: paid when hit
};

void expectDefinitions(const BarrierSchedule::Barriers& actual, const std::vector<ExpectedDefinition>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    // The schedule keeps its lists latest end date first.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& a = *actual[expected.size() - 1 - i];
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.getStartDate(), e.start);
        EXPECT_EQ(a.getEndDate(), e.end);
        EXPECT_EQ(a.getBarrierPayoff()->getId(), e.payoffId);
        EXPECT_EQ(a.getBarrierPayoff()->getExpiry(), e.pay);
        EXPECT_FALSE(a.getBarrierPayoff()->getBarriers());
        EXPECT_DOUBLE_EQ(a.getBarrierPayoff()->getPayoff()->value(50.0), e.rebate);
        EXPECT_DOUBLE_EQ(a.getBarrierPayoff()->getPayoff()->value(150.0), e.rebate);
        EXPECT_EQ(a.getLevel(), e.level);
        EXPECT_TRUE(a.isCallable());
    }
}

void expectPartTerms(const BarrierSpecification& p) {
    EXPECT_EQ(p.getObjectId(), "ME");
    EXPECT_EQ(p.getUdlId(), "SX5E");
    EXPECT_EQ(p.getIssuer(), "ISS");
    EXPECT_EQ(p.getCurrencyText(), "EUR");
    EXPECT_EQ(p.getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(p.getShareRatio(), 0.5);
    EXPECT_FALSE(p.getExerciseSchedule());
    EXPECT_EQ(p.getHolidays(), "TARGET");
    EXPECT_EQ(p.getExSettle(), 2);
    EXPECT_EQ(p.getTradeSettle(), 3);
    EXPECT_TRUE(p.getDescriptionFields().empty());
    EXPECT_EQ(p.getProductType(), "BARRIER_OTHER");
}

void expectConstant(const BarrierSpecification& p, double amount) {
    for (const double s : {0.0, 50.0, 100.0, 1e6}) EXPECT_DOUBLE_EQ(p.getPayoff()->value(s), amount) << s;
}

bool isOwed(const BarrierSpecification& p) {
    return p.getBarriers()->getUpBarriers().empty() && p.getBarriers()->getDownBarriers().empty() &&
           p.getPayoff()->value(0.0) == p.getPayoff()->value(1e6) && p.getPayoff()->value(0.0) != 0.0;
}

}  // namespace

TEST(MemoryExpressBarriers, ObservationsAheadArePaidAtTheirPaymentDates) {
    const Terms t;
    const auto parts = t.make()->convertIntoBarrierSpecification(nullptr, ptime());
    // The final payoff with the redemptions, then one part per coupon.
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& p : parts) {
        expectPartTerms(*p);
        EXPECT_TRUE(p->getBarriers()->getDownBarriers().empty());
    }
    const ptime D0 = t.couponDates[0], D1 = t.couponDates[1], P0 = t.paymentDates[0], P1 = t.paymentDates[1];
    EXPECT_EQ(parts[0]->getExpiry(), t.expiry);
    EXPECT_EQ(parts[0]->getPayoff(), t.finalPayoff);
    expectDefinitions(parts[0]->getBarriers()->getUpBarriers(),
                      {{D0, D0, "RedemptionRebate", 100, 100, P0}, {D1, D1, "RedemptionRebate", 100, 95, P1}});
    // A coupon part ends when its last coupon is paid.
    for (std::size_t m = 1; m < 3; ++m) {
        EXPECT_EQ(parts[m]->getExpiry(), P1);
        expectConstant(*parts[m], 0.0);
    }
    expectDefinitions(parts[1]->getBarriers()->getUpBarriers(),
                      {{D0, D0, "CouponRebate", 5, 70, P0}, {D1, D1, "CouponRebate", 5, 75, P1}});
    expectDefinitions(parts[2]->getBarriers()->getUpBarriers(),
                      {{D0, D0, "ZeroRebate", 0, 100, ptime()}, {D1, D1, "CouponRebate", 5, 75, P1}});
}

TEST(MemoryExpressBarriers, LastDateAtTheExpiryFoldsIntoThePayoffs) {
    // Last observation on the expiry and paid then: the final payoff, the
    // redemption in its band, and the coupon as a digital.
    Terms t;
    t.n = 1;
    t.expiry = t.couponDates[0];
    t.paymentDates[0] = t.couponDates[0];
    t.finalPayoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 60.0, 1e11},
                                                      std::vector<double>{0.0, 90.0, 90.0});
    auto parts = t.make()->convertIntoBarrierSpecification(nullptr, ptime());
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& p : parts) {
        EXPECT_EQ(p->getExpiry(), t.expiry);
        EXPECT_TRUE(p->getBarriers()->getUpBarriers().empty());
    }
    struct Level {
        double spot, final, coupon;
    };
    // The final payoff is 90 from 60 on; redemption (100) from 100 on, coupon from 70 on.
    const Level levels[] = {{30, 45, 0}, {69, 90, 0}, {70, 90, 5}, {99, 90, 5}, {100, 100, 5}, {200, 100, 5}};
    for (const auto& l : levels) {
        EXPECT_NEAR(parts[0]->getPayoff()->value(l.spot), l.final, 1e-12) << l.spot;
        EXPECT_NEAR(parts[1]->getPayoff()->value(l.spot), l.coupon, 1e-12) << l.spot;
    }
    // Paid two days after the expiry: the final payoff read at the expiry,
    // 0 from the redemption level on (a jump there, no ramp); the
    // redemption and the coupon parts to the payment date, their barriers
    // on the last date paid then.
    t.paymentDates[0] = t.couponDates[0] + boost::gregorian::days(2);
    parts = t.make()->convertIntoBarrierSpecification(nullptr, ptime());
    ASSERT_EQ(parts.size(), 3u);
    const ptime D = t.couponDates[0], P = t.paymentDates[0];
    EXPECT_EQ(parts[0]->getExpiry(), t.expiry);
    EXPECT_TRUE(parts[0]->getBarriers()->getUpBarriers().empty());
    for (const auto& l : levels)
        EXPECT_NEAR(parts[0]->getPayoff()->value(l.spot), l.spot < 100.0 ? l.final : 0.0, 1e-12) << l.spot;
    EXPECT_NEAR(parts[0]->getPayoff()->value(99.999), 90.0, 1e-12);
    EXPECT_EQ(parts[1]->getExpiry(), P);
    expectDefinitions(parts[1]->getBarriers()->getUpBarriers(), {{D, D, "RedemptionRebate", 100, 100, P}});
    EXPECT_NEAR(parts[1]->getPayoff()->value(150.0), 0.0, 1e-12);
    EXPECT_EQ(parts[2]->getExpiry(), P);
    expectDefinitions(parts[2]->getBarriers()->getUpBarriers(), {{D, D, "CouponRebate", 5, 70, P}});
}

TEST(MemoryExpressBarriers, TheValuationDateDecidesWhichRowsCount) {
    Terms t;
    t.n = 3;
    const auto me = t.make();
    const ptime P0 = t.paymentDates[0], P2 = t.paymentDates[2];
    using Owed = std::vector<std::pair<ptime, double>>;
    struct Case {
        const char* what;
        ptime val;
        std::shared_ptr<FixingTable> fixings;
        Owed owed;
        std::size_t ahead;  // the parts of observations still ahead
    };
    const auto rows = [](std::vector<std::tuple<std::string, std::string, double>> r) { return table(r); };
    const Case cases[] = {
        {"before the first observation", at("2025-01-15"), nullptr, {}, 4},
        {"coupon fixed, paid tomorrow", at("2025-04-01"), rows({{"SX5E", "2025-03-31", 72}}), {{P0, 5}}, 3},
        {"a later row is not read", at("2025-04-01"),
         rows({{"SX5E", "2025-03-31", 72}, {"SX5E", "2025-06-30", 120}}), {{P0, 5}}, 3},
        {"a later row of 0 is not read either", at("2025-04-01"),
         rows({{"SX5E", "2025-03-31", 72}, {"SX5E", "2025-06-30", 0}}), {{P0, 5}}, 3},
        {"redeemed, paid tomorrow", at("2025-04-01"), rows({{"SX5E", "2025-03-31", 101}}), {{P0, 5}, {P0, 100}}, 0},
        {"redeemed and paid: nothing but a zero", at("2025-04-03"), rows({{"SX5E", "2025-03-31", 101}}), {}, 1},
        {"paid on the valuation date: owed", P0, rows({{"SX5E", "2025-03-31", 101}}), {{P0, 5}, {P0, 100}}, 0},
        {"on the day, the close's row decides", at("2025-03-31"), rows({{"SX5E", "2025-03-31 17:30:00", 101}}),
         {{P0, 5}, {P0, 100}}, 0},
        {"on the day without a row: ahead", at("2025-03-31"), nullptr, {}, 4},
        {"missed, missed, then three coupons", at("2025-10-01"),
         rows({{"SX5E", "2025-03-31", 60}, {"SX5E", "2025-06-30", 60}, {"SX5E", "2025-09-30", 85}}), {{P2, 15}}, 1},
        {"missed one: its coupon is still owed", at("2025-04-01"), rows({{"SX5E", "2025-03-31", 60}}), {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parts = me->convertIntoBarrierSpecification(c.fixings, c.val);
        Owed owed;
        std::size_t ahead = 0;
        for (const auto& p : parts) {
            if (isOwed(*p))
                owed.emplace_back(p->getExpiry(), p->getPayoff()->value(100.0));
            else
                ++ahead;
        }
        ASSERT_EQ(owed.size(), c.owed.size());
        for (std::size_t k = 0; k < owed.size(); ++k) {
            EXPECT_EQ(owed[k].first, c.owed[k].first);
            EXPECT_NEAR(owed[k].second, c.owed[k].second, 1e-12);
        }
        EXPECT_EQ(ahead, c.ahead);
    }
}

TEST(MemoryExpressBarriers, DecidedDatesLeaveTheParts) {
    // Date 0 missed on the valuation day: its coupon stays owed, paid from
    // date 1 on; no part watches date 0 any more.
    Terms t;
    t.n = 3;
    const auto parts = t.make()->convertIntoBarrierSpecification(table({{"SX5E", "2025-03-31", 60}}), at("2025-03-31"));
    ASSERT_EQ(parts.size(), 4u);
    for (const auto& p : parts)
        for (const auto& b : p->getBarriers()->getUpBarriers()) EXPECT_NE(b->getEndDate(), t.couponDates[0]);
    const ptime D1 = t.couponDates[1], D2 = t.couponDates[2], P1 = t.paymentDates[1], P2 = t.paymentDates[2];
    expectDefinitions(parts[1]->getBarriers()->getUpBarriers(),
                      {{D1, D1, "CouponRebate", 5, 75, P1}, {D2, D2, "CouponRebate", 5, 80, P2}});
    expectDefinitions(parts[3]->getBarriers()->getUpBarriers(),
                      {{D1, D1, "ZeroRebate", 0, 95, ptime()}, {D2, D2, "CouponRebate", 5, 80, P2}});
}

const std::string kNoTableHint =
    " in a fixing table: convertIntoComboSpecification(fixingTable, valuationDate) reads one, as does the Monte "
    "Carlo road (setFixings on its data, or convertIntoRainbowSpecification(fixingTable))";

TEST(MemoryExpressBarriers, FixingsThatCannotCountAreRefused) {
    const auto me = Terms().make();
    struct Case {
        const char* what;
        ptime val;
        std::shared_ptr<FixingTable> fixings;
        std::string error;
    };
    const Case cases[] = {
        {"a past observation without its row", at("2025-04-01"), nullptr,
         "Exception ME: the observation on 2025-03-31 lies before the valuation date 2025-04-01, but no fixing of "
         "SX5E on that date is given; give the fixing" + kNoTableHint},
        {"observed at midnight, valued at ten", at("2025-03-31 10:00:00"), nullptr,
         "Exception ME: the observation on 2025-03-31 lies before the valuation date 2025-03-31, but no fixing of "
         "SX5E on that date is given; give the fixing" + kNoTableHint},
        {"a level of 0", at("2025-04-01"), table({{"SX5E", "2025-03-31", 0.0}}),
         "Exception the fixing of SX5E on 2025-Mar-31 00:00:00 is 0: a level of an equity or index must be above 0"},
        {"a negative level on the valuation day", at("2025-03-31"), table({{"SX5E", "2025-03-31 17:30:00", -0.5}}),
         "Exception the fixing of SX5E on 2025-Mar-31 17:30:00 is -0.5: a level of an equity or index must be above 0"},
        {"an infinite level", at("2025-04-01"), table({{"SX5E", "2025-03-31", INFINITY}}),
         "Exception the fixing of SX5E on 2025-Mar-31 00:00:00 is inf: a level of an equity or index must be a "
         "finite number"},
        {"a level that is no number", at("2025-04-01"), table({{"SX5E", "2025-03-31", NAN}}),
         "Exception the fixing of SX5E on 2025-Mar-31 00:00:00 is not a number"},
        {"a table without a date", ptime(), table({{"SX5E", "2025-03-31", 72.0}}),
         "Exception MemoryExpressSpecification ME: a fixing table needs the valuation date that sees it"},
        {"two fixings of one day", at("2025-04-01"),
         table({{"SX5E", "2025-03-31", 60.0}, {"SX5E", "2025-03-31 17:30:00", 80.0}}),
         "Assertion failed two different fixings on the coupon date 2025-03-31: 60 and 80"},
    };
    for (const auto& c : cases) EXPECT_RAISES(me->convertIntoBarrierSpecification(c.fixings, c.val), c.error) << c.what;
    // A tiny level is a level; rows of other underlyings (a rate below 0)
    // and rows after the valuation day are not read.
    EXPECT_NO_THROW(me->convertIntoBarrierSpecification(table({{"SX5E", "2025-03-31", 1e-9}}), at("2025-04-01")));
    const auto others = table({{"SX5E", "2025-03-31", 60.0},
                               {"EURIBOR6M", "2025-03-31", -0.004},
                               {"EURIBOR6M", "2025-03-30", NAN},
                               {"SX5E", "2025-04-02", -1.0}});
    EXPECT_EQ(me->convertIntoBarrierSpecification(others, at("2025-04-01")).size(),
              me->convertIntoBarrierSpecification(table({{"SX5E", "2025-03-31", 60.0}}), at("2025-04-01")).size());
}

TEST(MemoryExpressBarriers, OppositeDirectionsAddZeroRebateRedemptionBarriers) {
    Terms t;
    t.n = 3;
    t.couponUp = false;
    t.redemptionUp = true;
    t.couponLevels = {70, 75, 80};
    t.redemptionLevels = {100, 95, 90};
    const auto parts = t.make()->convertIntoBarrierSpecification(nullptr, ptime());
    ASSERT_EQ(parts.size(), 4u);
    const ptime D0 = t.couponDates[0], D1 = t.couponDates[1], D2 = t.couponDates[2];
    const ptime P0 = t.paymentDates[0], P1 = t.paymentDates[1], P2 = t.paymentDates[2];
    const ptime none;
    // Coupon part 1: redemption before date 1, then date 1's coupon (down)
    // and redemption (up), and the last date's coupon.
    expectDefinitions(parts[2]->getBarriers()->getDownBarriers(),
                      {{D1, D1, "CouponRebate", 5, 75, P1}, {D2, D2, "CouponRebate", 5, 80, P2}});
    expectDefinitions(parts[2]->getBarriers()->getUpBarriers(),
                      {{D0, D0, "ZeroRebate", 0, 100, none}, {D1, D1, "ZeroRebate", 0, 95, none}});
    expectDefinitions(parts[1]->getBarriers()->getDownBarriers(), {{D0, D0, "CouponRebate", 5, 70, P0},
                                                                   {D1, D1, "CouponRebate", 5, 75, P1},
                                                                   {D2, D2, "CouponRebate", 5, 80, P2}});
    expectDefinitions(parts[1]->getBarriers()->getUpBarriers(),
                      {{D0, D0, "ZeroRebate", 0, 100, none}, {D1, D1, "ZeroRebate", 0, 95, none}});
    expectDefinitions(parts[0]->getBarriers()->getUpBarriers(), {{D0, D0, "RedemptionRebate", 100, 100, P0},
                                                                 {D1, D1, "RedemptionRebate", 100, 95, P1},
                                                                 {D2, D2, "RedemptionRebate", 100, 90, P2}});

    // A down coupon level above the up redemption level of the same date cannot be a schedule.
    t.couponLevels = {80, 75, 80};
    EXPECT_NO_THROW(t.make()->convertIntoBarrierSpecification(nullptr, ptime()));
    t.couponLevels = {110, 75, 80};
    EXPECT_RAISES(t.make()->convertIntoBarrierSpecification(nullptr, ptime()),
                  "Exception Down barrier is above Up Barrier!");
}

TEST(MemoryExpressBarriers, CombinationOfTheParts) {
    const Terms t;
    const auto me = t.make();
    const auto combo = me->convertIntoComboSpecification(nullptr, ptime());
    EXPECT_EQ(combo->getObjectId(), "MECOMBO");
    EXPECT_EQ(combo->getProductType(), "COMBO_OTHER");
    EXPECT_EQ(combo->getDescriptionFields(), (BaseSpecification::StringMap{{"name", "Memory Express"}}));
    ASSERT_EQ(combo->getMemberSpecs().size(), 3u);
    EXPECT_EQ(combo->getMemberWeights(), (std::vector<double>(3, 1.0)));
    for (const auto& m : combo->getMemberSpecs()) {
        EXPECT_EQ(m->getObjectId(), "ME");
        EXPECT_EQ(m->getClassName(), "BarrierSpecification");
    }
    // The coupon of date 0 paid (owed tomorrow): the owed coupon, the final
    // payoff and the coupon of date 1.
    const auto seasoned = me->convertIntoComboSpecification(table({{"SX5E", "2025-03-31", 70.0}}), at("2025-04-01"));
    EXPECT_EQ(seasoned->getMemberSpecs().size(), 3u);
}

// A coupon level beyond the redemption level on the same side: a spot
// between them redeems without the coupon, so the coupon part ends at the
// redemption level and delivers the coupon where its level is met on that
// date; at or short of it (every redeeming spot pays the coupon) the coupon
// barrier alone ends it.
TEST(MemoryExpressBarriers, ARedemptionShortOfTheCouponLevelEndsTheCouponPart) {
    for (const bool upwards : {true, false}) {
        Terms t;
        t.n = 3;
        t.couponUp = t.redemptionUp = upwards;
        // Beyond, at and short of the redemption levels.
        t.couponLevels = upwards ? std::vector<double>{110, 95, 80} : std::vector<double>{90, 95, 80};
        t.redemptionLevels = upwards ? std::vector<double>{100, 95, 90} : std::vector<double>{100, 95, 70};
        const auto parts = t.make()->convertIntoBarrierSpecification(nullptr, ptime());
        ASSERT_EQ(parts.size(), 4u);
        const auto& side = upwards ? parts[1]->getBarriers()->getUpBarriers() : parts[1]->getBarriers()->getDownBarriers();
        std::vector<std::string> ids;
        for (const auto& b : side) ids.push_back(b->getBarrierPayoff()->getId());
        EXPECT_EQ(ids, (std::vector<std::string>{"CouponRebate", "CouponRebate", "RedeemedCoupon"})) << upwards;
        const auto& redeemed = *side.back();
        EXPECT_EQ(redeemed.getLevel(), 100.0);
        EXPECT_TRUE(redeemed.isCallable());
        const auto& inner = *redeemed.getBarrierPayoff()->getBarriers();
        const auto& decided = upwards ? inner.getUpBarriers() : inner.getDownBarriers();
        ASSERT_EQ(decided.size(), 1u);
        EXPECT_EQ(decided[0]->getLevel(), upwards ? 110.0 : 90.0);
        EXPECT_EQ(decided[0]->getBarrierPayoff()->getExpiry(), t.paymentDates[0]);
    }
}

}  // namespace MemoryExpressSpecificationTestUnit
}  // namespace
