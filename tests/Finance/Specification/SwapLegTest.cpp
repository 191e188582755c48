// Swap legs: construction checks, reset and fixing dates, underlyings and the
// persisted forms behind an IrSwapLegSpecification pointer.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwapLegTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::seconds;
using TessrinTest::compactJson;
typedef std::vector<ptime> Dates;
typedef std::vector<Dates> DailyDates;
typedef std::shared_ptr<const IrSwapLegSpecification> LegPtr;

namespace {

ptime at(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }
const ptime nadt(boost::posix_time::not_a_date_time);

std::string readText(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& file, const std::string& text) { std::ofstream(file) << text; }

std::shared_ptr<const NotionalStructure> unit() { return std::make_shared<ConstNotionalStructure>(1.0); }

// Quarterly periods from 15 January 2024, paid two days after their end.
struct Periods {
    Dates starts, ends, pays;
    explicit Periods(int n) {
        for (int i = 0; i < n; ++i) {
            const auto start = boost::gregorian::date(2024, 1, 15) + boost::gregorian::months(3 * i);
            starts.push_back(ptime(start));
            ends.push_back(ptime(start + boost::gregorian::months(3)));
            pays.push_back(ends.back() + boost::posix_time::hours(48));
        }
    }
};

std::shared_ptr<const IrFixedLegSpecification> fixedLeg(const Periods& p, double rate = 0.03) {
    return std::make_shared<IrFixedLegSpecification>(rate, unit(), p.starts, p.ends, p.pays, Currency::EUR,
                                                     DayCounter::ThirtyU360);
}

// Reset two days before each start; the rate runs over the accrual period.
std::shared_ptr<const IrFloatLegSpecification> floatLeg(const Periods& p, const std::string& fixingId = "EUR6M-FIX") {
    Dates resets;
    for (const auto& s : p.starts) resets.push_back(s - boost::posix_time::hours(48));
    return std::make_shared<IrFloatLegSpecification>(unit(), resets, p.starts, p.ends, p.starts, p.ends, p.pays,
                                                     Currency::EUR, "EURIBOR6M", fixingId, DayCounter::Act360,
                                                     DayCounter::Act365Fixed, 0.001);
}

// One overnight rate per week of each period.
std::shared_ptr<const IrOISLegSpecification> oisLeg(const Periods& p) {
    DailyDates resets, starts, ends;
    for (std::size_t i = 0; i < p.starts.size(); ++i) {
        resets.emplace_back();
        starts.emplace_back();
        ends.emplace_back();
        for (ptime d = p.starts[i]; d < p.ends[i]; d += boost::posix_time::hours(24 * 7)) {
            resets.back().push_back(d);
            starts.back().push_back(d);
            ends.back().push_back(std::min(d + boost::posix_time::hours(24 * 7), p.ends[i]));
        }
    }
    return std::make_shared<IrOISLegSpecification>(unit(), resets, p.starts, p.ends, starts, ends, p.pays,
                                                   Currency::EUR, "ESTR", "ESTR-FIX", DayCounter::Act360,
                                                   DayCounter::Act360, -0.0005);
}

void expectSameBase(const IrSwapLegSpecification& a, const IrSwapLegSpecification& b) {
    EXPECT_EQ(a.getType(), b.getType());
    ASSERT_TRUE(a.getDayCounter() && b.getDayCounter());
    EXPECT_EQ(a.getDayCounter()->getType(), b.getDayCounter()->getType());
    EXPECT_EQ(a.getCurrency().getCode(), b.getCurrency().getCode());
    EXPECT_EQ(a.getStartDates(), b.getStartDates());
    EXPECT_EQ(a.getEndDates(), b.getEndDates());
    EXPECT_EQ(a.getPayDates(), b.getPayDates());
    ASSERT_TRUE(a.getNotionalStructure() && b.getNotionalStructure());
    for (unsigned long i = 0; i < a.getNumberOfPeriods(); ++i)
        EXPECT_EQ(a.getNotionalStructure()->getAmount(i), b.getNotionalStructure()->getAmount(i));
}

void expectSameLegs(const LegPtr& a, const LegPtr& b) {
    expectSameBase(*a, *b);
    if (const auto* fa = dynamic_cast<const IrFixedLegSpecification*>(a.get())) {
        const auto* fb = dynamic_cast<const IrFixedLegSpecification*>(b.get());
        ASSERT_TRUE(fb);
        EXPECT_EQ(fa->getFixedRate(), fb->getFixedRate());
    } else if (const auto* la = dynamic_cast<const IrFloatLegSpecification*>(a.get())) {
        const auto* lb = dynamic_cast<const IrFloatLegSpecification*>(b.get());
        ASSERT_TRUE(lb);
        EXPECT_EQ(la->getResetDates(), lb->getResetDates());
        EXPECT_EQ(la->getRateStartDates(), lb->getRateStartDates());
        EXPECT_EQ(la->getRateEndDates(), lb->getRateEndDates());
        EXPECT_EQ(la->getRateDayCounter()->getType(), lb->getRateDayCounter()->getType());
        EXPECT_EQ(la->getUdlId(), lb->getUdlId());
        EXPECT_EQ(la->getFixingId(), lb->getFixingId());
        EXPECT_EQ(la->getSpread(), lb->getSpread());
    } else {
        const auto* oa = dynamic_cast<const IrOISLegSpecification*>(a.get());
        const auto* ob = dynamic_cast<const IrOISLegSpecification*>(b.get());
        ASSERT_TRUE(oa && ob);
        EXPECT_EQ(oa->getDailyResetDates(), ob->getDailyResetDates());
        EXPECT_EQ(oa->getDailyRateStartDates(), ob->getDailyRateStartDates());
        EXPECT_EQ(oa->getDailyRateEndDates(), ob->getDailyRateEndDates());
        EXPECT_EQ(oa->getRateDayCounter()->getType(), ob->getRateDayCounter()->getType());
        EXPECT_EQ(oa->getUdlId(), ob->getUdlId());
        EXPECT_EQ(oa->getFixingId(), ob->getFixingId());
        EXPECT_EQ(oa->getSpread(), ob->getSpread());
    }
}

}  // namespace

TEST(SwapLegTest, LegTypeNames) {
    EXPECT_EQ(IrLegType::toString(IrLegType::FIXED), "FIXED");
    EXPECT_EQ(IrLegType::toString(IrLegType::FLOAT), "FLOAT");
    EXPECT_EQ(IrLegType::toString(IrLegType::OIS), "OIS");
    EXPECT_RAISES(IrLegType::toString(static_cast<IrLegType::Type>(3)), "Exception Error: unknown leg type 3");
    EXPECT_RAISES(IrLegType::toString(static_cast<IrLegType::Type>(-1)), "Exception Error: unknown leg type -1");
}

TEST(SwapLegTest, PeriodChecksInTheirOrder) {
    const ptime a = at(2024, 1, 15), b = at(2024, 4, 15), c = at(2024, 7, 15), d = at(2024, 10, 15);
    const ptime e = at(2025, 1, 15);
    struct Case {
        const char* what;
        Dates starts, ends, pays;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"one period", {a}, {b}, {b}, ""},
        {"end equal to payment", {a, b}, {b, c}, {b, c}, ""},
        {"end equal to start", {a, b}, {b, b}, {b, c}, "Assertion failed startDates[1] must be before endDates[1]"},
        {"empty starts, one end", {}, {b}, {b}, "Exception startDates and endDates must be vectors of same length"},
        {"short payment dates", {a}, {b}, {}, "Exception startDates and payDates must be vectors of same length"},
        {"nothing at all", {}, {}, {}, "Exception startDates must contain at least one element"},
        {"end after payment at 3 before equal starts at 0 and 1",
         {a, a, c, d},
         {b, b, d, e},
         {b, b, d, d},
         "Assertion failed endDates[3] must be before or equal to payDates[3]"},
        {"starts not increasing", {b, a}, {c, c}, {c, c}, "Assertion failed startDates[0] must be before startDates[1]"},
        {"payment date not set", {a}, {b}, {nadt}, "Assertion failed endDates[0] must be before or equal to payDates[0]"},
        {"start not set", {nadt}, {b}, {b}, "Assertion failed startDates[0] must be before endDates[0]"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto build = [&] {
            IrFixedLegSpecification(0.01, unit(), k.starts, k.ends, k.pays, Currency::EUR, DayCounter::Act360);
        };
        if (k.error.empty()) {
            EXPECT_EQ(TessrinTest::quietErrorOf(build), "");
        } else {
            EXPECT_RAISES(build(), k.error);
        }
    }
}

TEST(SwapLegTest, NotionalsRatesAndDayCountersAreChecked) {
    const Periods p(3);
    EXPECT_RAISES(IrFixedLegSpecification(0.01, nullptr, p.starts, p.ends, p.pays, Currency::EUR, DayCounter::Act360),
                  "Exception notionalStructure must not be empty");
    const auto two = std::make_shared<VariableNotionalStructure>(std::vector<double>{1.0, 2.0});
    EXPECT_RAISES(IrFixedLegSpecification(0.01, two, p.starts, p.ends, p.pays, Currency::EUR, DayCounter::Act360),
                  "Exception notionalStructure must give a notional for each of the 3 periods");
    const auto three = std::make_shared<VariableNotionalStructure>(std::vector<double>{1.0, 2.0, 3.0});
    EXPECT_EQ(IrFixedLegSpecification(0.01, three, p.starts, p.ends, p.pays, Currency::EUR, DayCounter::Act360)
                  .getNotionalStructure()
                  ->getAmount(2),
              3.0);
    EXPECT_RAISES(IrFixedLegSpecification(std::nan(""), unit(), p.starts, p.ends, p.pays, Currency::EUR,
                                          DayCounter::Act360),
                  "Exception fixedRate must be a finite number, not nan");
    // The day counter is made before the dates are checked.
    EXPECT_RAISES(IrFixedLegSpecification(0.01, unit(), {}, {}, {}, Currency::EUR, DayCounter::UNDEF),
                  "Exception Unknown daycounter type");
    // The rate day counter of a floating leg after the base's checks.
    EXPECT_RAISES(IrFloatLegSpecification(unit(), {}, {}, {}, {}, {}, {}, Currency::EUR, "U", "F", DayCounter::Act360,
                                          DayCounter::UNDEF, 0.0),
                  "Exception startDates must contain at least one element");
    EXPECT_RAISES(IrFloatLegSpecification(unit(), p.starts, p.starts, p.ends, p.starts, p.ends, p.pays, Currency::EUR,
                                          "U", "F", DayCounter::Act360, DayCounter::UNDEF, 0.0),
                  "Exception Unknown daycounter type");
}

// Per-period vectors of the floating and OIS legs must line up with the periods.
TEST(SwapLegTest, PerPeriodVectorsHaveOneEntryPerPeriod) {
    const Periods p(2);
    const Dates one{p.starts[0]};
    const auto floating = [&](const Dates& resets, const Dates& rateStarts, const Dates& rateEnds) {
        IrFloatLegSpecification(unit(), resets, p.starts, p.ends, rateStarts, rateEnds, p.pays, Currency::EUR, "U",
                                "F", DayCounter::Act360, DayCounter::Act360, 0.0);
    };
    EXPECT_RAISES(floating(one, p.starts, p.ends),
                  "Exception resetDates must hold one element per period: 1 elements for 2 periods");
    EXPECT_RAISES(floating(p.starts, one, p.ends),
                  "Exception rateStartDates must hold one element per period: 1 elements for 2 periods");
    EXPECT_RAISES(floating(p.starts, p.starts, Dates{}),
                  "Exception rateEndDates must hold one element per period: 0 elements for 2 periods");
    EXPECT_RAISES(IrFloatLegSpecification(unit(), p.starts, p.starts, p.ends, p.starts, p.ends, p.pays, Currency::EUR,
                                          "U", "F", DayCounter::Act360, DayCounter::Act360, std::nan("")),
                  "Exception spread must be a finite number, not nan");

    const DailyDates good{{p.starts[0]}, {p.starts[1]}};
    const auto ois = [&](const DailyDates& resets, const DailyDates& starts, const DailyDates& ends) {
        IrOISLegSpecification(unit(), resets, p.starts, p.ends, starts, ends, p.pays, Currency::EUR, "U", "F",
                              DayCounter::Act360, DayCounter::Act360, 0.0);
    };
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { ois(good, good, good); }), "");
    EXPECT_RAISES(ois(DailyDates{{p.starts[0]}}, good, good),
                  "Exception dailyResetDates must hold one element per period: 1 elements for 2 periods");
    EXPECT_RAISES(ois(good, DailyDates(3), good),
                  "Exception dailyRateStartDates must hold one element per period: 3 elements for 2 periods");
    EXPECT_RAISES(ois(good, good, DailyDates{}),
                  "Exception dailyRateEndDates must hold one element per period: 0 elements for 2 periods");
    EXPECT_RAISES(ois(good, good, DailyDates{{p.starts[0]}, {}}),
                  "Exception dailyResetDates[1], dailyRateStartDates[1] and dailyRateEndDates[1] must be vectors of "
                  "same length, not 1, 1 and 0");
}

TEST(SwapLegTest, FixedLegPaysNoIndex) {
    const Periods p(4);
    const auto leg = fixedLeg(p);
    EXPECT_EQ(leg->getType(), IrLegType::FIXED);
    EXPECT_EQ(leg->getResetDates(), p.starts);
    EXPECT_EQ(leg->getUdlId(), "");
    EXPECT_TRUE(leg->getUnderlyings().empty());
    EXPECT_EQ(leg->getFixedRate(), 0.03);
    EXPECT_EQ(leg->getNumberOfPeriods(), 4u);
    EXPECT_EQ(leg->getDayCounter()->getType(), DayCounter::ThirtyU360);
    EXPECT_EQ(leg->getCurrency().getCode(), Currency::EUR);
    std::set<ptime> fixings{at(2000, 1, 1)};
    leg->getFixingDates(fixings, "", at(2024, 6, 1));
    EXPECT_EQ(fixings, (std::set<ptime>{at(2000, 1, 1)}));
}

TEST(SwapLegTest, FloatLegFixingDatesBetweenResetAndPayment) {
    const Periods p(4);
    const auto leg = floatLeg(p);
    EXPECT_EQ(leg->getType(), IrLegType::FLOAT);
    EXPECT_EQ(leg->getResetDates()[1], at(2024, 4, 13));
    EXPECT_EQ(leg->getRateStartDates(), p.starts);
    EXPECT_EQ(leg->getRateEndDates(), p.ends);
    EXPECT_EQ(leg->getUdlId(), "EURIBOR6M");
    EXPECT_EQ(leg->getUnderlyings(), (std::map<std::string, std::string>{{"EURIBOR6M", "EUR6M-FIX"}}));
    EXPECT_EQ(floatLeg(p, "")->getUnderlyings(), (std::map<std::string, std::string>{{"EURIBOR6M", ""}}));
    EXPECT_EQ(leg->getRateDayCounter()->getType(), DayCounter::Act365Fixed);
    EXPECT_EQ(leg->getDayCounter()->getType(), DayCounter::Act360);
    EXPECT_EQ(leg->getSpread(), 0.001);

    // Resets 13 Jan, 13 Apr, 13 Jul, 13 Oct 2024; payments 17 Apr, 17 Jul, 17 Oct 2024, 17 Jan 2025.
    const ptime jan13 = at(2024, 1, 13), apr13 = at(2024, 4, 13), jul13 = at(2024, 7, 13);
    ASSERT_EQ(leg->getResetDates(), (Dates{jan13, apr13, jul13, at(2024, 10, 13)}));
    struct Case {
        const char* what;
        ptime date;
        std::set<ptime> expected;
    };
    const std::vector<Case> cases = {
        {"on reset date 1", apr13, {jan13, apr13}},
        {"a second before reset 1", apr13 - seconds(1), {jan13}},
        {"a second before period 0 is paid", at(2024, 4, 17) - seconds(1), {jan13, apr13}},
        // A coupon paid on the date counts as paid: its fixing no longer matters.
        {"period 0 paid exactly then", at(2024, 4, 17), {apr13}},
        {"period 0 paid a second before", at(2024, 4, 17) + seconds(1), {apr13}},
        {"period 1 paid exactly then", at(2024, 7, 17), {jul13}},
        {"before every reset", at(2023, 1, 1), {}},
        {"after every payment", at(2025, 2, 1), {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::set<ptime> fixings;
        leg->getFixingDates(fixings, "EURIBOR6M", k.date);
        EXPECT_EQ(fixings, k.expected);
    }
    std::set<ptime> other;
    leg->getFixingDates(other, "EURIBOR3M", apr13);
    EXPECT_TRUE(other.empty());
}

TEST(SwapLegTest, OisLegFixingDatesOfUnpaidPeriods) {
    const Periods p(3);
    const auto leg = oisLeg(p);
    EXPECT_EQ(leg->getType(), IrLegType::OIS);
    EXPECT_EQ(leg->getResetDates(), p.starts);
    EXPECT_EQ(leg->getUnderlyings(), (std::map<std::string, std::string>{{"ESTR", "ESTR-FIX"}}));
    EXPECT_EQ(leg->getDailyResetDates().size(), 3u);
    EXPECT_EQ(leg->getDailyResetDates()[0].size(), leg->getDailyRateEndDates()[0].size());

    // Three weeks into period 1: period 0 is paid, period 1 contributes its first three weeks.
    const ptime date = p.starts[1] + boost::posix_time::hours(24 * 14);
    std::set<ptime> fixings;
    leg->getFixingDates(fixings, "ESTR", date);
    const auto& daily1 = leg->getDailyResetDates()[1];
    EXPECT_EQ(fixings, (std::set<ptime>(daily1.begin(), daily1.begin() + 3)));

    // A second before the payment date of period 0 its thirteen weekly resets
    // count, with the first reset of period 1; on the payment date (period 0
    // paid) and after it only the latter.
    const auto& daily0 = leg->getDailyResetDates()[0];
    ASSERT_EQ(daily0.size(), 13u);
    std::set<ptime> beforePay;
    leg->getFixingDates(beforePay, "ESTR", p.pays[0] - seconds(1));
    std::set<ptime> expected(daily0.begin(), daily0.end());
    expected.insert(daily1[0]);
    EXPECT_EQ(beforePay, expected);
    std::set<ptime> atPay;
    leg->getFixingDates(atPay, "ESTR", p.pays[0]);
    EXPECT_EQ(atPay, (std::set<ptime>{daily1[0]}));
    std::set<ptime> after;
    leg->getFixingDates(after, "ESTR", p.pays[0] + seconds(1));
    EXPECT_EQ(after, (std::set<ptime>{daily1[0]}));
    std::set<ptime> other;
    leg->getFixingDates(other, "SOFR", date);
    EXPECT_TRUE(other.empty());
}

TEST(SwapLegTest, FixedLegPersistedFormMatchesTheSample) {
    const LegPtr leg = std::make_shared<IrFixedLegSpecification>(
        0.0325, std::make_shared<ConstNotionalStructure>(1000000.0), Dates{at(2024, 1, 15)}, Dates{at(2025, 1, 15)},
        Dates{at(2025, 1, 17)}, Currency::EUR, DayCounter::ThirtyU360);
    const std::string expected =
        R"({"leg":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::IrFixedLegSpecification",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("IrSwapLegSpecification":{"cereal_class_version":0,)"
        R"("dc_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483650,"data":{"cereal_class_version":0,)"
        R"("dc":"30U360"}}},)"
        R"("cur_":{"cereal_class_version":0,"curr":"EUR"},)"
        R"("notionalStructure_":{"polymorphic_id":2147483650,"polymorphic_name":"Finance::ConstNotionalStructure",)"
        R"("ptr_wrapper":{"id":2147483651,"data":{"cereal_class_version":0,"notional_":1000000.0}}},)"
        R"("startDates_":[{"Date":"20240115T000000"}],"endDates_":[{"Date":"20250115T000000"}],)"
        R"("payDates_":[{"Date":"20250117T000000"}]},)"
        R"("fixedRate_":0.0325}}}})";
    const std::string text = TessrinTest::jsonText(leg, "leg");
    EXPECT_EQ(compactJson(text), expected);
    expectSameLegs(TessrinTest::fromJsonText<LegPtr>(text), leg);
}

TEST(SwapLegTest, FloatAndOisKeysInOrder) {
    const Periods p(2);
    const std::string floating = compactJson(TessrinTest::jsonText(LegPtr(floatLeg(p)), "leg"));
    const std::string ois = compactJson(TessrinTest::jsonText(LegPtr(oisLeg(p)), "leg"));
    const auto inOrder = [](const std::string& text, const std::vector<std::string>& keys) {
        std::size_t last = 0;
        for (const auto& key : keys) {
            const std::size_t pos = text.find("\"" + key + "\":", last);
            if (pos == std::string::npos) return ::testing::AssertionFailure() << key << " missing or out of order";
            last = pos;
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(inOrder(floating, {"IrSwapLegSpecification", "dc_", "cur_", "notionalStructure_", "startDates_",
                                   "endDates_", "payDates_", "resetDates_", "rateStartDates_", "rateEndDates_",
                                   "rateDc_", "udlId_", "fixingId_", "spread_"}));
    EXPECT_NE(floating.find(R"("rateDc_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483652,"data":{)"
                            R"("dc":"Act365Fixed"}}},"udlId_":"EURIBOR6M","fixingId_":"EUR6M-FIX","spread_":0.001})"),
              std::string::npos)
        << floating;
    EXPECT_TRUE(inOrder(ois, {"IrSwapLegSpecification", "payDates_", "dailyResetDates_", "dailyRateStartDates_",
                              "dailyRateEndDates_", "rateDc_", "udlId_", "fixingId_", "spread_"}));
    EXPECT_NE(ois.find(R"("dailyResetDates_":[[{"Date":"20240115T000000"},)"), std::string::npos) << ois;
}

// A list of legs written at once: class versions only at first occurrence,
// a shared notional structure written once, every member read back.
TEST(SwapLegTest, RoundTripsKeepEveryMember) {
    const Periods p(3);
    const auto shared = std::make_shared<VariableNotionalStructure>(std::vector<double>{3.0, 2.0, 1.0});
    Dates resets = p.starts;
    const std::vector<LegPtr> legs{
        fixedLeg(p), floatLeg(p),
        std::make_shared<IrFloatLegSpecification>(shared, resets, p.starts, p.ends, p.starts, p.ends, p.pays,
                                                  Currency::USD, "USDLIBOR3M", "", DayCounter::Act360,
                                                  DayCounter::Act360, -0.002),
        std::make_shared<IrFixedLegSpecification>(0.01, shared, p.starts, p.ends, p.pays, Currency::USD,
                                                  DayCounter::ActAct),
        oisLeg(p)};
    const std::string text = TessrinTest::jsonText(legs);
    const std::string compact = compactJson(text);
    const std::string baseVersion = R"("IrSwapLegSpecification":{"cereal_class_version":0,)";
    EXPECT_EQ(compact.find(baseVersion), compact.rfind(baseVersion)) << "base version once";
    EXPECT_EQ(compact.find("\"notional_\":[3.0,2.0,1.0]"), compact.rfind("\"notional_\":[3.0,2.0,1.0]"));
    for (const auto& back : {TessrinTest::fromJsonText<std::vector<LegPtr>>(text), TessrinTest::binaryRoundTrip(legs)}) {
        ASSERT_EQ(back.size(), legs.size());
        for (std::size_t i = 0; i < legs.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameLegs(back[i], legs[i]);
        }
        EXPECT_EQ(back[2]->getNotionalStructure(), back[3]->getNotionalStructure());
        EXPECT_TRUE(dynamic_cast<const VariableNotionalStructure*>(back[2]->getNotionalStructure().get()));
    }
}

// A floating leg's rate periods: each starts before it ends, and they start in order
// (a rate period of no length would price 0 / 0).
TEST(SwapLegTest, FloatLegRatePeriodsAreChecked) {
    const Periods p(2);
    const auto floating = [&](const Dates& rateStarts) {
        IrFloatLegSpecification(unit(), p.starts, p.starts, p.ends, rateStarts, p.ends, p.pays, Currency::EUR, "U",
                                "F", DayCounter::Act360, DayCounter::Act360, 0.0);
    };
    EXPECT_RAISES(floating(Dates{p.starts[1], p.starts[0]}),
                  "Assertion failed rateStartDates[0] must be before rateEndDates[0]");
    EXPECT_RAISES(floating(Dates{p.starts[0] + boost::posix_time::hours(24), p.starts[0]}),
                  "Assertion failed rateStartDates[0] must be before rateStartDates[1]");
    EXPECT_RAISES(floating(Dates{p.starts[0], nadt}), "Assertion failed rateStartDates[1] must be before rateEndDates[1]");
}

// A leg read from a file is checked as the constructor checks it; a leg written
// before still reads back whole.
TEST(SwapLegTest, ReadLegsAreCheckedAsConstructed) {
    const Periods p(2);
    const TessrinTest::TempDir dir;
    const std::string file = dir.file("leg.json");
    const LegPtr leg = floatLeg(p);
    Zureduzad::Utilities::JsonArchive::save(file, leg);
    const std::string text = readText(file);
    expectSameLegs(Zureduzad::Utilities::JsonArchive::load<const IrSwapLegSpecification>(file), leg);

    // The array of `key` in the saved text replaced by `dates`.
    const auto edited = [&](const std::string& key, const std::string& dates) {
        std::string t = text;
        const std::string open = "\"" + key + "\": [";
        const auto from = t.find(open) + open.size();
        t.replace(from, t.find(']', from) - from, dates);
        return t;
    };
    const auto date = [](const ptime& d) { return "{\"Date\": \"" + boost::posix_time::to_iso_string(d) + "\"}"; };
    const struct {
        std::string key, dates, error;
    } cases[] = {
        // Rate start dates swapped: the first rate period has no length.
        {"rateStartDates_", date(p.starts[1]) + ", " + date(p.starts[0]),
         "Assertion failed rateStartDates[0] must be before rateEndDates[0]"},
        {"resetDates_", date(p.starts[0]), "Exception resetDates must hold one element per period: 1 elements for 2 periods"},
        {"payDates_", date(p.pays[0]) + ", " + date(p.starts[1]),
         "Assertion failed endDates[1] must be before or equal to payDates[1]"},
    };
    for (const auto& c : cases) {
        writeText(file, edited(c.key, c.dates));
        EXPECT_RAISES(Zureduzad::Utilities::JsonArchive::load<const IrSwapLegSpecification>(file),
                      "JSON file '" + file + "': " + c.error)
            << c.key;
    }
}

}  // namespace SwapLegTestUnit
}  // namespace
