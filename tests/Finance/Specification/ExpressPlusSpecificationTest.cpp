// Express-plus certificate: construction checks, the index layout of its
// rainbow description, the conversion against hand-built descriptions and the
// persisted form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Finance/Specification/ExpressPlusSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/SpecificationTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ExpressPlusSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

using X = ExpressPlusSpecification;
using Dates = std::vector<ptime>;
using Activations = RainbowBarrierSpec::Activations;
constexpr double kMax = std::numeric_limits<double>::max();

// Period i (from 0) observes in month i + 1 of 2025: coupon window 1st to
// 20th with observations on the 10th and 20th, coupon paid on the 25th,
// redemption window the same, redemption paid on the 28th.
ptime day(std::size_t i, int d) { return ptime(boost::gregorian::date(2025, static_cast<int>(i) + 1, d)); }

struct Terms {
    std::string id = "XP";
    std::vector<std::string> basket{"A", "B", "C"};
    std::vector<double> weights{0.2, 0.3, 0.5};
    bool fwdStart = true;
    ptime fwdStartDate = at("2025-01-01");
    std::vector<std::vector<double>> cpnX, cpnY, redX, redY;
    std::vector<double> cpnLow, cpnUp, redLow, redUp;
    Dates cpnStart, cpnEnd, cpnPay, redStart, redEnd, redPay;
    std::vector<Dates> cpnObs, redObs;
    std::vector<bool> cpnIn, redIn;
    bool plus = false;
    std::vector<double> plusX{0.5, 1.5}, plusY{0.0, 10.0};
    double plusLow = 0.6, plusUp = 1.2;
    ptime plusStart = at("2025-12-01"), plusEnd = at("2025-12-10"), plusPay = at("2025-12-15");
    Dates plusObs{at("2025-12-05")};
    bool plusIn = false, memory = false, floatRel = false;
    std::string type = "WorstOf";

    explicit Terms(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const double k = static_cast<double>(i);
            cpnX.push_back({0.0, 1.0 + k});
            cpnY.push_back({1.0 + k, 2.0 + 2 * k});
            cpnLow.push_back(0.5 + 0.01 * k);
            cpnUp.push_back(1.1 + 0.01 * k);
            cpnStart.push_back(day(i, 1));
            cpnEnd.push_back(day(i, 20));
            cpnPay.push_back(day(i, 25));
            cpnObs.push_back({day(i, 10), day(i, 20)});
            cpnIn.push_back(false);
            redX.push_back({0.0, 1.0});
            redY.push_back({0.0, 100.0 + k});
            redLow.push_back(0.4 + 0.01 * k);
            redUp.push_back(1.0 + 0.01 * k);
            redStart.push_back(day(i, 1));
            redEnd.push_back(day(i, 20));
            redPay.push_back(day(i, 28));
            redObs.push_back({day(i, 20)});
            redIn.push_back(false);
        }
    }

    std::shared_ptr<const X> make() const {
        return std::make_shared<const X>(
            id, "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, basket, weights, at("2026-01-15"),
            fwdStart, fwdStartDate, cpnX, cpnY, cpnLow, cpnUp, cpnStart, cpnEnd, cpnPay, cpnObs, cpnIn, redX, redY,
            redLow, redUp, redStart, redEnd, redPay, redObs, redIn, plus, plusX, plusY, plusLow, plusUp, plusStart,
            plusEnd, plusPay, plusObs, plusIn, memory, floatRel, type, "TARGET", 1, 2,
            BaseSpecification::StringMap{{"desc", "x"}});
    }
};

}  // namespace

TEST(ExpressPlus, IndexLayout) {
    struct Case {
        std::size_t n;
        bool plus;
        std::uint64_t nBarriers, nUdls;
        std::vector<std::uint64_t> cpn;                          // C(i)
        std::vector<std::pair<std::pair<int, int>, std::uint64_t>> pay;  // Q(i, p)
        std::vector<std::uint64_t> red;                          // R(k)
    };
    const std::vector<Case> cases = {
        {2, true, 22, 5, {3, 5}, {{{0, 0}, 7}, {{0, 1}, 10}, {{1, 1}, 13}}, {16, 19}},
        {2, false, 19, 5, {0, 2}, {{{0, 0}, 4}, {{0, 1}, 7}, {{1, 1}, 10}}, {13, 16}},
        {1, false, 8, 3, {0}, {{{0, 0}, 2}}, {5}},
        {1, true, 11, 3, {3}, {{{0, 0}, 5}}, {8}},
        {3, false, 33, 7, {0, 2, 4},
         {{{0, 0}, 6}, {{0, 1}, 9}, {{0, 2}, 12}, {{1, 1}, 15}, {{1, 2}, 18}, {{2, 2}, 21}}, {24, 27, 30}},
        {0, true, 3, 1, {}, {}, {}},
        {0, false, 0, 1, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + (c.plus ? " with plus" : " without plus"));
        Terms t(c.n);
        t.plus = c.plus;
        const auto x = t.make();
        EXPECT_EQ(x->getNPeriods(), c.n);
        EXPECT_EQ(x->getNBarriers(), c.nBarriers);
        EXPECT_EQ(x->getNUdls(), c.nUdls);
        EXPECT_EQ(x->getIdxPlusBarrier(), 0u);
        EXPECT_EQ(x->getIdxBarrierUdl(), 0u);
        for (std::size_t i = 0; i < c.cpn.size(); ++i) {
            EXPECT_EQ(x->getIdxCpnBarriers(i), c.cpn[i]);
            EXPECT_EQ(x->getIdxCouponUdl(i), i + 1);
            EXPECT_EQ(x->getIdxRedemptionUdl(i), c.n + 1 + i);
        }
        for (const auto& q : c.pay) EXPECT_EQ(x->getIdxCpnPayoffBarriers(q.first.first, q.first.second), q.second);
        for (std::size_t k = 0; k < c.red.size(); ++k) EXPECT_EQ(x->getIdxRedBarriers(k), c.red[k]);
    }
    EXPECT_RAISES(Terms(2).make()->getIdxCpnPayoffBarriers(1, 0),
                  "Assertion failed pay period must not be earlier than coupon period");
}

TEST(ExpressPlus, ConstructorChecksPeriodCounts) {
    const std::string invalid = "Exception Invalid initialization of ExpressPlus";
    struct Case {
        const char* name;
        std::function<void(Terms&)> change;
    };
    const std::vector<Case> cases = {
        {"couponPayoffY", [](Terms& t) { t.cpnY.pop_back(); }},
        {"couponLevelLower", [](Terms& t) { t.cpnLow.pop_back(); }},
        {"couponLevelUpper", [](Terms& t) { t.cpnUp.push_back(1); }},
        {"couponStart", [](Terms& t) { t.cpnStart.pop_back(); }},
        {"couponEnd", [](Terms& t) { t.cpnEnd.pop_back(); }},
        {"couponPay", [](Terms& t) { t.cpnPay.pop_back(); }},
        {"couponObsDates", [](Terms& t) { t.cpnObs.pop_back(); }},
        {"couponIn", [](Terms& t) { t.cpnIn.pop_back(); }},
        {"redemptionPayoffX", [](Terms& t) { t.redX.pop_back(); }},
        {"redemptionPayoffY", [](Terms& t) { t.redY.pop_back(); }},
        {"redemptionLevelLower", [](Terms& t) { t.redLow.pop_back(); }},
        {"redemptionLevelUpper", [](Terms& t) { t.redUp.pop_back(); }},
        {"redemptionStart", [](Terms& t) { t.redStart.pop_back(); }},
        {"redemptionEnd", [](Terms& t) { t.redEnd.pop_back(); }},
        {"redemptionPay", [](Terms& t) { t.redPay.push_back(at("2025-12-01")); }},
        {"redemptionObsDates", [](Terms& t) { t.redObs.pop_back(); }},
        {"redemptionIn", [](Terms& t) { t.redIn.push_back(true); }},
        {"couponPayoffX sets the count", [](Terms& t) { t.cpnX.pop_back(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terms t(2);
        c.change(t);
        EXPECT_RAISES(t.make(), invalid);
    }
    // Nothing else is tied together by the constructor.
    Terms loose(2);
    loose.weights = {1.0, 1.0};
    loose.plusY = {};
    loose.type = "Worst Of";
    EXPECT_NO_THROW(loose.make());
}

TEST(ExpressPlus, ConstructorRefusesNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Terms&)> change;
    };
    const std::vector<Case> cases = {
        {"underlyingWeights", [nan](Terms& t) { t.weights[1] = nan; }},
        {"couponPayoffY", [nan](Terms& t) { t.cpnY[1][0] = nan; }},
        {"couponLevelUpper", [nan](Terms& t) { t.cpnUp[0] = nan; }},
        {"redemptionPayoffX", [nan](Terms& t) { t.redX[0][1] = nan; }},
        {"redemptionLevelLower", [nan](Terms& t) { t.redLow[1] = nan; }},
        {"plusPayoffY", [nan](Terms& t) { t.plusY[0] = nan; }},
        {"a plus level", [nan](Terms& t) { t.plusUp = nan; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terms t(2);
        c.change(t);
        EXPECT_RAISES(t.make(), std::string("Assertion failed ExpressPlusSpecification XP: ") + c.what + " holds a NaN");
    }
}

// The plus window lies inside the product's life: one that ended after the
// expiry was priced without a word, and one ending in 9999 was refused only
// after the checkpoint schedule of 8000 years of steps had been built. Made
// or read, such a product is refused at once.
TEST(ExpressPlus, PlusWindowEndsByTheExpiry) {
    const std::string X = "Exception ExpressPlusSpecification XP: ";
    const struct {
        const char* what;
        ptime start, end;
        std::string message;
    } cases[] = {
        {"after the expiry", at("2025-12-01"), at("2026-01-16"),
         X + "the plus window ends (plusEnd 20260116T000000) after the expiry (20260115T000000)"},
        {"in 9999", at("2025-12-01"), at("9999-12-31"),
         X + "the plus window ends (plusEnd 99991231T000000) after the expiry (20260115T000000)"},
        {"before its start", at("2025-12-10"), at("2025-12-01"),
         X + "the plus window ends (20251201T000000) before it starts (20251210T000000)"},
        {"without an end", at("2025-12-01"), ptime(),
         X + "the plus window needs a start and an end date, not 2025-Dec-01 00:00:00 and not-a-date-time"},
    };
    for (const auto& c : cases) {
        Terms t(2);
        t.plus = true;
        t.plusStart = c.start;
        t.plusEnd = c.end;
        EXPECT_RAISES(t.make(), c.message) << c.what;
        t.plus = false;  // without a plus its window is not read
        EXPECT_NO_THROW(t.make()) << c.what;
    }
    Terms onExpiry(2);
    onExpiry.plus = true;
    onExpiry.plusEnd = at("2026-01-15");
    EXPECT_NO_THROW(onExpiry.make());

    // A saved product edited by hand.
    Terms t(2);
    t.plus = true;
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(t.make()));
    ASSERT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
    std::string lateEnd = text;
    const std::size_t date = lateEnd.find("\"Date\": \"", lateEnd.find("\"plusEnd_\"")) + 9;
    ASSERT_EQ(lateEnd.substr(date, 15), "20251210T000000");
    lateEnd.replace(date, 15, "99991231T000000");
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(lateEnd),
                  X + "the plus window ends (plusEnd 99991231T000000) after the expiry (20260115T000000)");
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withNumber(text, "shareRatio_", "-Infinity")),
                  X + "shareRatio must be a finite number, not -inf");
}

TEST(ExpressPlus, TermsAndTexts) {
    const auto x = Terms(2).make();
    EXPECT_EQ(x->getClassName(), "ExpressPlusSpecification");
    EXPECT_EQ(x->getProductType(), "MULTI_MEMORY_EXPRESS");
    EXPECT_EQ(x->getUdlIds(), (BaseSpecification::StringMap{{"A", ""}, {"B", ""}, {"C", ""}}));
    EXPECT_EQ(x->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(x->getCurrencyText(), "EUR");
    EXPECT_EQ(x->getShareRatio(), 1.0);
    EXPECT_EQ(x->getUnderlyingType(), "WorstOf");
    std::set<ptime> dates{at("2025-01-01")};
    x->getFixingDates(dates, at("2025-01-01"));
    EXPECT_EQ(dates, (std::set<ptime>{at("2025-01-01")}));

    using T = X::UnderlyingType;
    for (const auto& text : {"worstof", "WorstOf", "WORSTOF"}) EXPECT_EQ(T::fromString(text), T::WorstOf);
    EXPECT_EQ(T::fromString("performanceofbasket"), T::PerformanceOfBasket);
    EXPECT_EQ(T::fromString("BasketOfPerformances"), T::BasketOfPerformances);
    EXPECT_EQ(T::fromString("bestOf"), T::BestOf);
    EXPECT_EQ(T::toString(T::BasketOfPerformances), "BasketOfPerformances");
    EXPECT_EQ(T(T::BestOf).toString(), "BestOf");
    EXPECT_RAISES(T::fromString("Worst Of"),
                  "Exception Could not parse underlying type Worst Of; accepted values (in any letter case): "
                  "PerformanceOfBasket, BasketOfPerformances, WorstOf, BestOf");
    EXPECT_RAISES(T::toString(static_cast<T::Type>(4)), "Exception Unknown underlying type 4");
}

namespace {

// What a barrier of the description must be.
struct Expected {
    std::uint64_t index;
    ptime start, end;
    Dates obs;
    double lower, upper;
    std::uint64_t udl;
    bool active;
    Activations links;
    std::vector<double> payoffX, payoffY;  // empty: no payoff
    ptime pay;
};

void expectBarrier(const RainbowBarrierSpec& b, const Expected& e) {
    SCOPED_TRACE("barrier " + std::to_string(e.index));
    EXPECT_EQ(b.startDate_, e.start);
    EXPECT_EQ(b.endDate_, e.end);
    EXPECT_EQ(b.observationDates_, e.obs);
    EXPECT_EQ(b.lowerLevel_, e.lower);
    EXPECT_EQ(b.upperLevel_, e.upper);
    EXPECT_EQ(b.tUdlId_, e.udl);
    EXPECT_EQ(b.isActive_, e.active);
    EXPECT_EQ(b.barrierActivations_, e.links);
    EXPECT_EQ(b.payDate_, e.pay);
    EXPECT_TRUE(b.wasHitAt_.is_not_a_date_time());
    EXPECT_EQ(b.pastCashFlow_, 0.0);
    EXPECT_FALSE(b.noHitPayoff_);
    if (e.payoffX.empty()) {
        EXPECT_FALSE(b.hitPayoff_);
        return;
    }
    ASSERT_TRUE(b.hitPayoff_);
    const auto& x = e.payoffX;
    const auto& y = e.payoffY;
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(b.hitPayoff_->eval1(x[i]), y[i]);
    // Linear beyond both ends.
    const double slope0 = (y[1] - y[0]) / (x[1] - x[0]);
    const double slope1 = (y.back() - y[y.size() - 2]) / (x.back() - x[x.size() - 2]);
    EXPECT_NEAR(b.hitPayoff_->eval1(x.front() - 2.0), y.front() - 2.0 * slope0, 1e-9);
    EXPECT_NEAR(b.hitPayoff_->eval1(x.back() + 3.0), y.back() + 3.0 * slope1, 1e-9);
}

}  // namespace

// n = 2 with plus and memory, every flag false: the whole description written out.
TEST(ExpressPlus, ConversionOfTwoPeriodsWithPlusAndMemory) {
    Terms t(2);
    t.plus = true;
    t.memory = true;
    const auto x = t.make();
    const auto r = x->convertIntoRainbowSpecification(nullptr);
    ASSERT_TRUE(r);
    const auto& b = r->getBarriers();
    ASSERT_EQ(b.size(), 22u);

    const auto trig = [&](std::uint64_t idx, std::size_t i, bool upper, bool coupon, bool active,
                          const Activations& links) {
        const Dates& obs = coupon ? t.cpnObs[i] : t.redObs[i];
        const double level = coupon ? (upper ? t.cpnUp[i] : t.cpnLow[i]) : (upper ? t.redUp[i] : t.redLow[i]);
        return Expected{idx, day(i, 1), day(i, 20), obs, upper ? level : -kMax, upper ? kMax : level, 0, active,
                        links, {}, {}, day(i, 20)};
    };
    const auto once = [&](std::uint64_t idx, const ptime& d, std::uint64_t udl, bool active, const Activations& links,
                          const std::vector<double>& px = {}, const std::vector<double>& py = {}) {
        return Expected{idx, d, d, {d}, -kMax, kMax, udl, active, links, px, py, d};
    };
    const ptime pay0 = day(0, 25), pay1 = day(1, 25), red0 = day(0, 28), red1 = day(1, 28);
    const std::vector<Expected> expected = {
        // plus group
        {0, t.plusStart, t.plusEnd, t.plusObs, t.plusUp, kMax, 0, true, {{2, true}}, {}, {}, t.plusEnd},
        {1, t.plusStart, t.plusEnd, t.plusObs, -kMax, t.plusLow, 0, true, {{2, true}}, {}, {}, t.plusEnd},
        once(2, t.plusPay, 4, false, {{21, false}}, t.plusX, t.plusY),
        // coupon triggers: period 1 arms both coupons at pay period 1 (memory)
        trig(3, 0, true, true, true, {{7, true}}),
        trig(4, 0, false, true, true, {{7, true}}),
        trig(5, 1, true, true, true, {{10, true}, {13, true}}),
        trig(6, 1, false, true, true, {{10, true}, {13, true}}),
        // coupon of period 0 at pay period 0
        once(7, pay0, 0, false, {{9, true}}),
        once(8, pay0, 0, false, {{9, false}}),
        once(9, pay0, 1, false, {{11, true}}, t.cpnX[0], t.cpnY[0]),
        // coupon of period 0 at pay period 1
        once(10, pay1, 0, false, {{12, true}}),
        once(11, pay1, 0, false, {{12, false}}),
        once(12, pay1, 1, false, {}, t.cpnX[0], t.cpnY[0]),
        // coupon of period 1 at pay period 1
        once(13, pay1, 0, false, {{15, true}}),
        once(14, pay1, 0, false, {{15, false}}),
        once(15, pay1, 2, false, {}, t.cpnX[1], t.cpnY[1]),
        // redemption of period 0: arms its payment (twice); the payment ends everything later
        trig(16, 0, true, false, true, {{18, true}, {18, true}}),
        trig(17, 0, false, false, true, {{18, true}, {18, true}}),
        once(18, red0, 3, false,
             {{19, false}, {20, false}, {21, false}, {11, true}, {14, true}, {0, false}, {1, false}, {2, false}},
             t.redX[0], t.redY[0]),
        // last redemption: triggers inactive, payment armed whatever its flag
        trig(19, 1, true, false, false, {{21, true}}),
        trig(20, 1, false, false, false, {{21, true}}),
        once(21, red1, 4, true, {}, t.redX[1], t.redY[1]),
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(b[e.index]);
        expectBarrier(*b[e.index], e);
    }

    // Terms of the description.
    EXPECT_EQ(r->getObjectId(), "XP");
    EXPECT_EQ(r->getIssuer(), "ISS");
    EXPECT_EQ(r->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(r->getCurrencyText(), "EUR");
    EXPECT_EQ(r->getExpiry(), at("2026-01-15"));
    EXPECT_EQ(r->getProductType(), "OTHER");
    EXPECT_TRUE(r->getDescriptionFields().empty());
    EXPECT_FALSE(r->isAmerican());
    EXPECT_EQ(r->getShareRatio(), 1.0);
    EXPECT_EQ(r->getHolidays(), "TARGET");
    EXPECT_EQ(r->getExSettle(), 1);
    EXPECT_EQ(r->getTradeSettle(), 2);
    EXPECT_EQ(r->getAggregation()({1.0, 2.5, -0.5}), 3.0);

    // Underlyings: barrier, coupons 1 and 2, redemptions 3 and 4.
    const auto& u = r->getUnderlyings();
    ASSERT_EQ(u.size(), 5u);
    const std::vector<Dates> fixings = {{}, {pay0}, {pay1}, {red0}, {red1}};
    for (std::size_t k = 0; k < u.size(); ++k) {
        SCOPED_TRACE("underlying " + std::to_string(k));
        using U = RainbowUnderlyingSpec;
        EXPECT_EQ(u[k]->fixingDates_, fixings[k]);
        EXPECT_EQ(u[k]->timeAggType_, k == 0 ? U::TimeAggregationType::None : U::TimeAggregationType::Mean);
        EXPECT_EQ(u[k]->refTimeAggType_, U::TimeAggregationType::Mean);
        EXPECT_EQ(u[k]->basket_, t.basket);
        EXPECT_TRUE(u[k]->underlyingCaps_.empty());
        EXPECT_TRUE(u[k]->underlyingFloors_.empty());
        EXPECT_EQ(u[k]->basketLevelCap_, kMax);
        EXPECT_EQ(u[k]->basketLevelFloor_, -kMax);
        EXPECT_EQ(u[k]->additiveOffset_, 0.0);
        EXPECT_EQ(u[k]->floatingStrike_, 0.0);
        EXPECT_TRUE(u[k]->pastFixingSpots_.empty());
        EXPECT_EQ(u[k]->type_, U::AggregationType::None);
        // Forward start without relative coupons: coupons have no reference date.
        const bool relative = k == 0 || k >= 3;
        EXPECT_EQ(u[k]->referenceDates_, relative ? Dates{t.fwdStartDate} : Dates());
        EXPECT_EQ(u[k]->refType_, relative ? U::ReferenceValueType::FwdStartSingle : U::ReferenceValueType::None);
    }

    // Rows before every observation decide nothing: the same barriers, the
    // rows on every total underlying.
    FixingTable table;
    for (const auto& m : {std::make_pair("A", 99.0), std::make_pair("B", 49.0), std::make_pair("C", 199.0)})
        table.add(m.first, at("2024-12-30"), m.second);
    const auto withTable = x->convertIntoRainbowSpecification(std::make_shared<const FixingTable>(table));
    EXPECT_EQ(TessrinTest::jsonText(withTable->getBarriers()), TessrinTest::jsonText(b));
    for (const auto& udl : withTable->getUnderlyings())
        EXPECT_EQ(udl->pastFixingSpots_,
                  (RainbowUnderlyingSpec::PastFixings{{at("2024-12-30"), std::vector<double>{99.0, 49.0, 199.0}}}));
}

// The rows decide the observations they cover, in date order, as the paths
// would: the worst performance against 1 January.
TEST(ExpressPlus, PastFixingsDecideTheirObservations) {
    Terms t(2);
    const auto x = t.make();
    const auto rows = [](const std::vector<std::pair<std::string, double>>& levels) {
        auto table = std::make_shared<FixingTable>();
        table->add("A", at("2025-01-01"), 100.0);
        table->add("B", at("2025-01-01"), 50.0);
        table->add("C", at("2025-01-01"), 200.0);
        // Each day: the three members at the same multiple of their start.
        for (const auto& l : levels) {
            table->add("A", at(l.first), 100.0 * l.second);
            table->add("B", at(l.first), 50.0 * l.second);
            table->add("C", at(l.first), 200.0 * l.second);
        }
        return table;
    };
    const auto hits = [&](const std::shared_ptr<FixingTable>& table) {
        std::map<std::size_t, ptime> hit;
        const auto rainbow = x->convertIntoRainbowSpecification(table);
        const auto& b = rainbow->getBarriers();
        for (std::size_t k = 0; k < b.size(); ++k)
            if (!b[k]->wasHitAt_.is_not_a_date_time()) hit[k] = b[k]->wasHitAt_;
        return hit;
    };
    const std::size_t C0 = x->getIdxCpnBarriers(0), Q00 = x->getIdxCpnPayoffBarriers(0, 0);
    // At 120 % on 10 January the upper coupon trigger is hit (1.2 >= 1.1);
    // 20 January has no row, so the paths decide from there on.
    EXPECT_EQ(hits(rows({{"2025-01-10", 1.2}})), (std::map<std::size_t, ptime>{{C0, at("2025-01-10")}}));
    // At 90 % on the 20th nothing more; the armed coupon is paid on the 25th
    // at the worst weighted level there, 0.3 x 50 = 15: 1 + 15 on its grid.
    const auto table = rows({{"2025-01-10", 1.2}, {"2025-01-20", 0.9}, {"2025-01-25", 1.0}});
    EXPECT_EQ(hits(table), (std::map<std::size_t, ptime>{{C0, at("2025-01-10")},
                                                         {Q00, at("2025-01-25")},
                                                         {Q00 + 2, at("2025-01-25")}}));
    const auto r = x->convertIntoRainbowSpecification(table);
    EXPECT_DOUBLE_EQ(r->getBarriers()[Q00 + 2]->pastCashFlow_, 16.0);
    // Levels are checked by the valuation, which knows the rows it sees: a
    // row of 0, as a row after the valuation day may hold, is no error of the
    // conversion. A level that is no finite number is.
    EXPECT_NO_THROW(x->convertIntoRainbowSpecification(rows({{"2025-01-10", 1.2}, {"2025-01-20", 0.0}})));
    auto infinite = rows({{"2025-01-10", 1.2}});
    infinite->add("A", at("2025-01-20"), INFINITY);
    EXPECT_RAISES(x->convertIntoRainbowSpecification(infinite),
                  "Exception the fixing of A on 2025-Jan-20 00:00:00 is inf: a level of an equity or index must be "
                  "a finite number");
    // For a valuation date the conversion knows the rows it sees: a level of
    // 0 among them is refused (a reference level of 0 gave 1 / 0).
    EXPECT_RAISES(x->convertIntoRainbowSpecificationOn(rows({{"2025-01-10", 1.2}, {"2025-01-20", 0.0}}),
                                                       at("2025-01-21")),
                  "Exception the fixing of A on 2025-Jan-20 00:00:00 is 0: a level of an equity or index must be "
                  "above 0");
}

// n = 1 without plus: 8 barriers; the last redemption is paid whatever its flag.
TEST(ExpressPlus, ConversionOfOnePeriod) {
    for (const bool redIn : {false, true}) {
        Terms t(1);
        t.redIn = {redIn};
        t.cpnIn = {true};
        t.fwdStart = false;
        const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
        const auto& b = r->getBarriers();
        ASSERT_EQ(b.size(), 8u);
        const ptime pay = day(0, 25), red = day(0, 28);
        // A trigger disarms the coupon, which is armed from the start.
        expectBarrier(*b[0], {0, day(0, 1), day(0, 20), t.cpnObs[0], t.cpnUp[0], kMax, 0, true, {{2, false}}, {}, {},
                              day(0, 20)});
        expectBarrier(*b[1], {1, day(0, 1), day(0, 20), t.cpnObs[0], -kMax, t.cpnLow[0], 0, true, {{2, false}}, {},
                              {}, day(0, 20)});
        expectBarrier(*b[2], {2, pay, pay, {pay}, -kMax, kMax, 0, true, {{4, true}}, {}, {}, pay});
        expectBarrier(*b[3], {3, pay, pay, {pay}, -kMax, kMax, 0, false, {{4, false}}, {}, {}, pay});
        expectBarrier(*b[4], {4, pay, pay, {pay}, -kMax, kMax, 1, false, {}, t.cpnX[0], t.cpnY[0], pay});
        expectBarrier(*b[5], {5, day(0, 1), day(0, 20), t.redObs[0], t.redUp[0], kMax, 0, false, {{7, !redIn}}, {},
                              {}, day(0, 20)});
        expectBarrier(*b[6], {6, day(0, 1), day(0, 20), t.redObs[0], -kMax, t.redLow[0], 0, false, {{7, !redIn}}, {},
                              {}, day(0, 20)});
        expectBarrier(*b[7], {7, red, red, {red}, -kMax, kMax, 2, true, {}, t.redX[0], t.redY[0], red});
        const auto& u = r->getUnderlyings();
        ASSERT_EQ(u.size(), 3u);
        EXPECT_EQ(u[0]->fixingDates_, Dates());
        EXPECT_EQ(u[1]->fixingDates_, Dates{pay});
        EXPECT_EQ(u[2]->fixingDates_, Dates{red});
        for (const auto& udl : u) EXPECT_TRUE(udl->referenceDates_.empty());
    }
}

// Activation lists that carry memory, blocking and the end of the product.
TEST(ExpressPlus, SwitchTargetsOfThreePeriods) {
    struct Case {
        const char* name;
        bool memory;
        bool plus;
        std::vector<bool> cpnIn;
        std::uint64_t barrier;
        Activations links;
        bool active;
    };
    // Without plus: C = 0, 2, 4; Q(0,0..2) = 6, 9, 12; Q(1,1..2) = 15, 18; Q(2,2) = 21; R = 24, 27, 30.
    const std::vector<Case> cases = {
        {"memory: period 2 arms all three coupons at pay period 2", true, false, {false, false, false}, 4,
         {{12, true}, {18, true}, {21, true}}, true},
        {"no memory: only its own coupon", false, false, {false, false, false}, 4, {{21, true}}, true},
        {"no memory: later arming of an earlier coupon starts off", false, false, {true, true, true}, 9,
         {{11, true}}, false},
        {"memory with coupons armed from the start", true, false, {true, true, true}, 9, {{11, true}}, true},
        {"coupon armed from the start: a trigger disarms it", true, false, {false, false, true}, 4,
         {{12, false}, {18, false}, {21, false}}, true},
        {"paid coupon of period 0 blocks pay periods 1 and 2", true, false, {false, false, false}, 8,
         {{10, true}, {13, true}}, false},
        {"paid coupon of period 1 at pay period 1 blocks pay period 2", true, false, {false, false, false}, 17,
         {{19, true}}, false},
        {"redemption 0 ends redemptions 1, 2 and blocks later coupons", true, false, {false, false, false}, 26,
         {{27, false}, {28, false}, {29, false}, {10, true}, {16, true},
          {30, false}, {31, false}, {32, false}, {13, true}, {19, true}, {22, true}}, false},
        {"redemption 1 with plus also ends the plus", false, true, {false, false, false}, 32,
         {{33, false}, {34, false}, {35, false}, {16, true}, {22, true}, {25, true}, {0, false}, {1, false},
          {2, false}}, false},
        {"last redemption with plus ends nothing", false, true, {false, false, false}, 35, {}, true},
        {"plus payment switches off the last redemption", false, true, {false, false, false}, 2, {{35, false}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terms t(3);
        t.memory = c.memory;
        t.plus = c.plus;
        t.cpnIn = c.cpnIn;
        const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
        ASSERT_EQ(r->getBarriers().size(), c.plus ? 36u : 33u);
        const auto& b = *r->getBarriers()[c.barrier];
        EXPECT_EQ(b.barrierActivations_, c.links);
        EXPECT_EQ(b.isActive_, c.active);
    }
}

TEST(ExpressPlus, WeightsOfTheUnderlyingTypes) {
    struct Case {
        std::string type;
        std::vector<double> weights, before, after;
        RainbowUnderlyingSpec::ReferenceValueType::Type ref;
    };
    using R = RainbowUnderlyingSpec::ReferenceValueType;
    const std::vector<Case> cases = {
        {"PerformanceOfBasket", {0.2, 0.3, 0.5}, {1, 1, 1}, {1, 1, 1}, R::FwdStartBasket},
        {"basketofperformances", {1, 1, 1}, {0.2, 0.3, 0.5}, {1, 1, 1}, R::FwdStartSingle},
        {"WORSTOF", {0.2, 0.3, 0.5}, {1, 1, 1}, {1, 0, 0}, R::FwdStartSingle},
        {"BestOf", {0.2, 0.3, 0.5}, {1, 1, 1}, {0, 0, 1}, R::FwdStartSingle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Terms t(1);
        t.type = c.type;
        t.floatRel = true;
        const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
        for (const auto& u : r->getUnderlyings()) {
            EXPECT_EQ(u->underlyingWeights_, c.weights);
            EXPECT_EQ(u->weightsBeforeSort_, c.before);
            EXPECT_EQ(u->weightsAfterSort_, c.after);
            EXPECT_EQ(u->refType_, c.ref);
            EXPECT_EQ(u->referenceDates_, Dates{t.fwdStartDate});
        }
    }
}

TEST(ExpressPlus, ConversionRefusals) {
    const std::string e = "Exception ";
    struct Case {
        const char* name;
        std::size_t n;
        std::function<void(Terms&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no periods", 0, [](Terms&) {}, e + "ExpressPlusSpecification XP has no periods"},
        {"plus without periods", 0, [](Terms& t) { t.plus = true; }, e + "ExpressPlusSpecification XP has no periods"},
        {"plus payoff without nodes", 2,
         [](Terms& t) {
             t.plus = true;
             t.plusX.clear();
             t.plusY.clear();
         },
         e + "ExpressPlusSpecification XP: the plus payoff has no nodes"},
        {"coupon payoff without nodes", 2, [](Terms& t) { t.cpnX[1].clear(); },
         e + "ExpressPlusSpecification XP: the coupon payoff of period 1 has no nodes"},
        {"redemption payoff values short", 2, [](Terms& t) { t.redY[0].pop_back(); },
         e + "ExpressPlusSpecification XP: the redemption payoff of period 0 has 2 nodes but 1 values"},
        {"payoff nodes not increasing", 1, [](Terms& t) { t.cpnX[0] = {1.0, 0.0}; },
         e + "Error: gridpoints are not monotonically increasing: 1 0 at position 1"},
        {"unknown basket type", 1, [](Terms& t) { t.type = "Worst Of"; },
         e + "Could not parse underlying type Worst Of; accepted values (in any letter case): PerformanceOfBasket, "
             "BasketOfPerformances, WorstOf, BestOf"},
        {"empty basket", 1,
         [](Terms& t) {
             t.basket.clear();
             t.weights.clear();
         },
         e + "ExpressPlusSpecification XP: the basket has no members"},
        {"weights do not fit the basket", 1, [](Terms& t) { t.weights.pop_back(); },
         e + "Error: dim underlying weights != dim basket 2 3"},
        {"pay date before the reference date", 1, [](Terms& t) { t.fwdStartDate = at("2025-01-29"); },
         e + "Error: fixing dates are >= all refernce dates 2025-Jan-28 00:00:00 < 2025-Jan-29 00:00:00"},
        {"observation outside the window", 1, [](Terms& t) { t.redObs[0] = {day(0, 21)}; },
         e + "Error observation dates must be [startDate , endDate]2025-Jan-01 00:00:00 2025-Jan-21 00:00:00 "
             "2025-Jan-20 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terms t(c.n);
        c.change(t);
        const auto x = t.make();
        EXPECT_RAISES(x->convertIntoRainbowSpecification(nullptr), c.error);
    }
}

namespace {

// A one-period product with plus, as written by the JSON archive.
const char* const kSample = R"({
    "v": {
        "cereal_class_version": 0,
        "BaseSpecification": {
            "cereal_class_version": 1,
            "BaseObject": {
                "cereal_class_version": 0,
                "Clonable": {
                    "cereal_class_version": 0
                },
                "objId_": "XP",
                "UID_": "00000000-0000-4000-8000-000000000000"
            },
            "expiry_": {
                "Date": "20260115T000000"
            },
            "issuer_": "ISS",
            "curr_": "EUR",
            "udlIds_": [
                {
                    "key": "A",
                    "value": ""
                }
            ],
            "holidays_": "TARGET",
            "exSettle_": 1,
            "tradeSettle_": 2,
            "descriptionFields_": [],
            "productType_": "MULTI_MEMORY_EXPRESS",
            "secLvl_": "EQUITY"
        },
        "secLvl_": "EQUITY",
        "basket_": [
            "A"
        ],
        "underlyingWeights_": [
            1.0
        ],
        "underlyingType_": "BestOf",
        "fwdStart_": false,
        "fwdStartDate_": {
            "Date": "not_a_date_time"
        },
        "nPeriods_": 1,
        "shareRatio_": 1.0,
        "plus_": true,
        "memory_": true,
        "floatCpnRelative_": false,
        "couponPayoffX_": [
            [
                0.0,
                1.0
            ]
        ],
        "couponPayoffY_": [
            [
                1.0,
                2.0
            ]
        ],
        "couponLevelLower_": [
            0.5
        ],
        "couponLevelUpper_": [
            1.1
        ],
        "couponStart_": [
            {
                "Date": "20250101T000000"
            }
        ],
        "couponEnd_": [
            {
                "Date": "20250120T000000"
            }
        ],
        "couponPay_": [
            {
                "Date": "20250125T000000"
            }
        ],
        "couponObsDates_": [
            [
                {
                    "Date": "20250110T000000"
                }
            ]
        ],
        "couponIn_": [
            true
        ],
        "redemptionPayoffX_": [
            [
                0.0,
                1.0
            ]
        ],
        "redemptionPayoffY_": [
            [
                0.0,
                100.0
            ]
        ],
        "redemptionLevelLower_": [
            0.4
        ],
        "redemptionLevelUpper_": [
            1.0
        ],
        "redemptionStart_": [
            {
                "Date": "20250101T000000"
            }
        ],
        "redemptionEnd_": [
            {
                "Date": "20250120T000000"
            }
        ],
        "redemptionPay_": [
            {
                "Date": "20250128T000000"
            }
        ],
        "redemptionObsDates_": [
            []
        ],
        "redemptionIn_": [
            false
        ],
        "plusPayoffX_": [
            0.5,
            1.5
        ],
        "plusPayoffY_": [
            0.0,
            10.0
        ],
        "plusLevelLower_": 0.6,
        "plusLevelUpper_": 1.2,
        "plusStart_": {
            "Date": "20251201T000000"
        },
        "plusEnd_": {
            "Date": "20251210T000000"
        },
        "plusPay_": {
            "Date": "20251215T000000"
        },
        "plusObsDates_": [
            {
                "Date": "20251205T000000"
            }
        ],
        "plusIn_": true
    }
})";

// The sample's product with the sample's UID.
struct SampleProduct : X {
    using X::X;
    void setUID(const std::string& uid) { UID_ = uid; }
};

SampleProduct sampleProduct() {
    SampleProduct x("XP", "ISS", SecuritizationLevel::EQUITY, Currency::EUR, {"A"}, {1.0}, at("2026-01-15"), false, ptime(),
        {{0.0, 1.0}}, {{1.0, 2.0}}, {0.5}, {1.1}, {day(0, 1)}, {day(0, 20)}, {day(0, 25)}, {{day(0, 10)}}, {true},
        {{0.0, 1.0}}, {{0.0, 100.0}}, {0.4}, {1.0}, {day(0, 1)}, {day(0, 20)}, {day(0, 28)}, {{}}, {false}, true,
        {0.5, 1.5}, {0.0, 10.0}, 0.6, 1.2, at("2025-12-01"), at("2025-12-10"), at("2025-12-15"), {at("2025-12-05")},
        true, true, false, "BestOf", "TARGET", 1, 2, {});
    x.setUID("00000000-0000-4000-8000-000000000000");
    return x;
}

}  // namespace

TEST(ExpressPlus, PersistedLayout) {
    const SampleProduct x = sampleProduct();
    EXPECT_EQ(TessrinTest::jsonText(x), kSample);
    const auto back = TessrinTest::fromJsonText<X>(kSample);
    SpecTest::expectSameBase(back, x);
    EXPECT_EQ(TessrinTest::jsonText(back), kSample);
    // The loaded product converts like the original, with its level.
    EXPECT_EQ(TessrinTest::jsonText(back.convertIntoRainbowSpecification(nullptr)->getBarriers()),
              TessrinTest::jsonText(x.convertIntoRainbowSpecification(nullptr)->getBarriers()));
    EXPECT_EQ(back.getIdxRedBarriers(0), 3u + 2u + 3u);
}

TEST(ExpressPlus, RoundTripsThroughItsBases) {
    Terms t(2);
    t.plus = true;
    t.memory = true;
    const auto x = t.make();
    for (const auto& back : {SpecTest::jsonBack(x), SpecTest::binaryBack(x)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *x);
        EXPECT_EQ(back->getNBarriers(), 22u);
        EXPECT_EQ(TessrinTest::jsonText(*back), TessrinTest::jsonText(*x));
    }
    // Through the Monte Carlo interface, as the pricing data hold it.
    const std::shared_ptr<const LocalVolMonteCarloSpecification> mc = x;
    const auto viaMc = TessrinTest::fromJsonText<std::shared_ptr<const LocalVolMonteCarloSpecification>>(
        TessrinTest::jsonText(mc));
    const auto asX = std::dynamic_pointer_cast<const X>(viaMc);
    ASSERT_TRUE(asX);
    EXPECT_EQ(asX->getObjectId(), "XP");
    EXPECT_NE(TessrinTest::jsonText(mc).find("\"polymorphic_name\": \"Finance::ExpressPlusSpecification\""),
              std::string::npos);
}

TEST(ExpressPlus, LoadRefusesPeriodListsThatDoNotFit) {
    struct Case {
        const char* name;
        std::string from, to;
    };
    const std::vector<Case> cases = {
        {"period count too large", "\"nPeriods_\": 1", "\"nPeriods_\": 2"},
        {"period count zero", "\"nPeriods_\": 1", "\"nPeriods_\": 0"},
        {"a flag list too long", "\"redemptionIn_\": [\n            false", "\"redemptionIn_\": [\n            false, true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kSample;
        text.replace(text.find(c.from), c.from.size(), c.to);
        EXPECT_RAISES(TessrinTest::fromJsonText<X>(text), "Exception Invalid initialization of ExpressPlus");
    }
}

namespace {

using CashFlows = std::vector<std::pair<ptime, double>>;

// Runs the description along one path as the Monte Carlo pricing function
// does: at each observation date the active barriers observing it are taken
// in index order; a value inside the band is a hit, which pays the hit payoff,
// applies the activation links and switches the barrier off. The barrier
// underlying takes the given values (0.9 on other dates), every coupon
// underlying 0 and every redemption underlying 1.
CashFlows runPath(const RainbowSpecification& r, std::size_t n, const std::map<ptime, double>& barrierUdl) {
    const auto& barriers = r.getBarriers();
    std::set<ptime> dates;
    std::vector<bool> on;
    for (const auto& b : barriers) {
        dates.insert(b->observationDates_.begin(), b->observationDates_.end());
        on.push_back(b->isActive_);
    }
    const auto value = [&](std::uint64_t udl, const ptime& d) {
        if (udl == 0) {
            const auto v = barrierUdl.find(d);
            return v == barrierUdl.end() ? 0.9 : v->second;
        }
        return udl <= n ? 0.0 : 1.0;
    };
    CashFlows paid;
    for (const auto& d : dates)
        for (std::size_t i = 0; i < barriers.size(); ++i) {
            const auto& b = *barriers[i];
            const auto& obs = b.observationDates_;
            if (!on[i] || std::find(obs.begin(), obs.end(), d) == obs.end()) continue;
            const double x = value(b.tUdlId_, d);
            if (x < b.lowerLevel_ || x > b.upperLevel_) continue;
            if (b.hitPayoff_ && b.hitPayoff_->eval1(x) != 0.0) paid.emplace_back(b.payDate_, b.hitPayoff_->eval1(x));
            for (const auto& link : b.barrierActivations_) on[link.first] = link.second;
            on[i] = false;
        }
    return paid;
}

}  // namespace

// Paths through a two-period certificate with plus: coupons 1 and 2 (paid on
// the 25th), redemptions 100 and 101 (on the 28th), plus 5 (on Feb 27).
TEST(ExpressPlus, PathsThroughTheDescription) {
    const ptime jan10 = day(0, 10), jan20 = day(0, 20), feb10 = day(1, 10), feb12 = day(1, 12);
    struct Case {
        const char* name;
        bool memory;
        std::map<ptime, double> path;
        CashFlows expected;
    };
    const std::vector<Case> cases = {
        {"quiet path: the last redemption only", true, {}, {{day(1, 28), 101.0}}},
        {"trigger in period 1 with memory pays both coupons", true, {{feb10, 1.2}},
         {{day(1, 25), 1.0}, {day(1, 25), 2.0}, {day(1, 28), 101.0}}},
        {"trigger in period 1 without memory pays its own", false, {{feb10, 1.2}},
         {{day(1, 25), 2.0}, {day(1, 28), 101.0}}},
        {"lower trigger arms as well", false, {{feb10, 0.3}}, {{day(1, 25), 2.0}, {day(1, 28), 101.0}}},
        {"triggers in both periods: no coupon twice", true, {{jan10, 1.2}, {feb10, 1.2}},
         {{day(0, 25), 1.0}, {day(1, 25), 2.0}, {day(1, 28), 101.0}}},
        {"early redemption ends the certificate", true, {{jan10, 1.2}, {jan20, 1.05}, {feb10, 1.2}, {feb12, 1.3}},
         {{day(0, 25), 1.0}, {day(0, 28), 100.0}}},
        {"plus replaces the last redemption", true, {{feb12, 1.25}}, {{day(1, 27), 5.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terms t(2);
        t.plus = true;
        t.memory = c.memory;
        t.plusStart = day(1, 1);
        t.plusEnd = day(1, 15);
        t.plusObs = {feb12};
        t.plusPay = day(1, 27);
        EXPECT_EQ(runPath(*t.make()->convertIntoRainbowSpecification(nullptr), 2, c.path), c.expected);
    }
}

}  // namespace ExpressPlusSpecificationTestUnit
}  // namespace
