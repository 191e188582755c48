// Interest-rate swaps: legs by flag and by type, the underlying map, fixing
// dates and the persisted form behind a BaseSpecification pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "support/ArchiveRoundTrip.h"
#include "RatesTestCalendar.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterestRateSwapTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using Zureduzad::Utilities::Period;
typedef std::vector<ptime> Dates;
typedef InterestRateSwapSpecification Swap;
typedef Swap::LegPtr LegPtr;

using RatesTest::at;
using RatesTest::weekends;

namespace {

// Semi-annual periods from 15 January 2024.
Dates starts() { return {at(2024, 1, 15), at(2024, 7, 15)}; }
Dates ends() { return {at(2024, 7, 15), at(2025, 1, 15)}; }

std::shared_ptr<const NotionalStructure> unit() { return std::make_shared<ConstNotionalStructure>(1.0); }

LegPtr fixedLeg() {
    return std::make_shared<IrFixedLegSpecification>(0.03, unit(), starts(), ends(), ends(), Currency::EUR,
                                                     DayCounter::ThirtyU360);
}

// Fixed two days before each start.
LegPtr floatLeg(const std::string& udl = "EURIBOR6M", const std::string& fixing = "EUR6M-FIX") {
    Dates resets{at(2024, 1, 11), at(2024, 7, 11)};
    return std::make_shared<IrFloatLegSpecification>(unit(), resets, starts(), ends(), starts(), ends(), ends(),
                                                     Currency::EUR, udl, fixing, DayCounter::Act360,
                                                     DayCounter::Act360, 0.0);
}

LegPtr oisLeg() {
    std::vector<Dates> resets{{at(2024, 1, 15)}, {at(2024, 7, 15)}};
    return std::make_shared<IrOISLegSpecification>(unit(), resets, starts(), ends(), resets,
                                                   std::vector<Dates>{{at(2024, 7, 15)}, {at(2025, 1, 15)}}, ends(),
                                                   Currency::EUR, "ESTR", "ESTR-FIX", DayCounter::Act360,
                                                   DayCounter::Act360, 0.0);
}

std::shared_ptr<Swap> twoLegs(const LegPtr& pay, const LegPtr& receive) {
    return std::make_shared<Swap>("SWAP1", "", SecuritizationLevel::NONE, Currency::EUR, at(2025, 1, 15), pay,
                                  receive, "TARGET", 1, 2);
}

std::shared_ptr<Swap> listed(const Swap::Legs& legs) {
    return std::make_shared<Swap>("SWAP2", "", SecuritizationLevel::NONE, Currency::EUR, at(2025, 1, 15), legs, "",
                                  0, 0);
}

}  // namespace

TEST(InterestRateSwapTest, FixedAgainstFloatOnEitherSide) {
    const auto fixed = fixedLeg(), floating = floatLeg();
    for (bool payFixed : {true, false}) {
        SCOPED_TRACE(payFixed);
        const auto swap = payFixed ? twoLegs(fixed, floating) : twoLegs(floating, fixed);
        EXPECT_EQ(swap->getProductType(), "INTEREST_RATE_SWAP");
        EXPECT_EQ(swap->getClassName(), "InterestRateSwapSpecification");
        EXPECT_EQ(swap->getUdlIds(), (Swap::StringMap{{"EURIBOR6M", "EUR6M-FIX"}}));
        EXPECT_EQ(swap->getCurrencyText(), "EUR");
        EXPECT_EQ(swap->getSecuritizationLevel(), "NONE");
        EXPECT_EQ(swap->getHolidays(), "TARGET");
        EXPECT_EQ(swap->getExSettle(), 1);
        EXPECT_EQ(swap->getTradeSettle(), 2);
        EXPECT_EQ(swap->getPayLeg(), payFixed ? fixed : floating);
        EXPECT_EQ(swap->getReceiveLeg(), payFixed ? floating : fixed);
        EXPECT_EQ(swap->getFixedLeg(), fixed);
        EXPECT_EQ(swap->getFloatLeg(), floating);
        ASSERT_EQ(swap->getLegs().size(), 2u);
        EXPECT_TRUE(swap->getLegs()[0].first);
        EXPECT_FALSE(swap->getLegs()[1].first);
    }
}

TEST(InterestRateSwapTest, UnderlyingMapOfTheLegs) {
    EXPECT_EQ(twoLegs(floatLeg(), floatLeg())->getUdlIds(), (Swap::StringMap{{"EURIBOR6M", "EUR6M-FIX"}}));
    EXPECT_EQ(twoLegs(floatLeg(), oisLeg())->getUdlIds(),
              (Swap::StringMap{{"ESTR", "ESTR-FIX"}, {"EURIBOR6M", "EUR6M-FIX"}}));
    EXPECT_TRUE(twoLegs(fixedLeg(), fixedLeg())->getUdlIds().empty());
    EXPECT_RAISES(twoLegs(floatLeg(), floatLeg("EURIBOR6M", "OTHER")), "Exception incompatible fixing ids");
    EXPECT_RAISES(listed({{true, floatLeg()}, {true, fixedLeg()}, {false, floatLeg("EURIBOR6M", "")}}),
                  "Exception incompatible fixing ids");
    EXPECT_TRUE(Swap::collectUnderlyings({}).empty());
}

TEST(InterestRateSwapTest, LegAccessorsRefuseOtherShapes) {
    const std::string notPayReceive = "Exception Swap Specification is not pay/receive swap!";
    const std::string notFixedFloat = "Exception Swap Specification is not fixed vs float/ois!";
    const auto twoFixed = twoLegs(fixedLeg(), fixedLeg());
    EXPECT_TRUE(twoFixed->getPayLeg() && twoFixed->getReceiveLeg());
    EXPECT_RAISES(twoFixed->getFixedLeg(), notFixedFloat);
    EXPECT_RAISES(twoFixed->getFloatLeg(), notFixedFloat);

    const auto floatOis = twoLegs(floatLeg(), oisLeg());
    EXPECT_RAISES(floatOis->getFixedLeg(), notFixedFloat);
    EXPECT_RAISES(floatOis->getFloatLeg(), notFixedFloat);

    const auto fixedOis = listed({{false, oisLeg()}, {false, fixedLeg()}});
    EXPECT_RAISES(fixedOis->getPayLeg(), notPayReceive);
    EXPECT_RAISES(fixedOis->getReceiveLeg(), notPayReceive);
    EXPECT_EQ(fixedOis->getFixedLeg()->getType(), IrLegType::FIXED);
    EXPECT_EQ(fixedOis->getFloatLeg()->getType(), IrLegType::OIS);

    for (const auto& swap : {listed({{true, fixedLeg()}, {false, floatLeg()}, {false, floatLeg()}}),
                             listed({{true, fixedLeg()}}), std::make_shared<Swap>()}) {
        EXPECT_RAISES(swap->getPayLeg(), notPayReceive);
        EXPECT_RAISES(swap->getReceiveLeg(), notPayReceive);
        if (swap->getLegs().size() != 3) {
            EXPECT_RAISES(swap->getFixedLeg(), notFixedFloat);
            EXPECT_RAISES(swap->getFloatLeg(), notFixedFloat);
        }
    }
}

TEST(InterestRateSwapTest, EmptyLegsAreRefused) {
    EXPECT_RAISES(twoLegs(nullptr, nullptr), "Exception Payleg of interest rate swap sepc must not be null");
    EXPECT_RAISES(twoLegs(fixedLeg(), nullptr), "Exception receiveleg of interest rate swap sepc must not be null");
    EXPECT_RAISES(listed({{true, fixedLeg()}, {false, nullptr}}),
                  "Exception Leg 1 of interest rate swap spec must not be null");
}

TEST(InterestRateSwapTest, FixingDatesUpToTheValuationDate) {
    const auto swap = twoLegs(floatLeg(), floatLeg());
    std::vector<ptime> dates{at(2000, 1, 1)};
    swap->getFixingDates(dates, at(2024, 7, 11), "EURIBOR6M");
    // The first period's fixing is paid later than the date, the second's is on it; both legs give each once.
    EXPECT_EQ(dates, (Dates{at(2024, 1, 11), at(2024, 7, 11)}));
    swap->getFixingDates(dates, at(2024, 7, 11) - boost::posix_time::seconds(1), "EURIBOR6M");
    EXPECT_EQ(dates, (Dates{at(2024, 1, 11)}));
    // On the first period's payment date its coupon counts as paid: its fixing no longer matters.
    swap->getFixingDates(dates, at(2024, 7, 15), "EURIBOR6M");
    EXPECT_EQ(dates, (Dates{at(2024, 7, 11)}));
    swap->getFixingDates(dates, at(2024, 7, 11), "ESTR");
    EXPECT_TRUE(dates.empty());
    std::set<ptime> set;
    EXPECT_RAISES(swap->getFixingDates(set, at(2024, 7, 11)), "Exception Not implemented");
}

// The convention factory's overnight swap pays two business days after its
// last accrual end; it is over only after that payment, whatever its expiry.
TEST(InterestRateSwapTest, LastPaymentDateIsTheLatestPaymentOfTheLegs) {
    const RollConvention mf(RollConvention::ModifiedFollowing);
    const auto ois = Swap::makeSpecification(
        "OIS1", "", SecuritizationLevel::NONE, Currency::EUR, boost::gregorian::date(2024, 1, 10), 2, Period(1, 0, 0),
        1.0, 0.03, "ESTR", "", weekends(), weekends(), Period(1, 0, 0), DayCounter::Act360, mf, IrLegType::OIS,
        Period(1, 0, 0), DayCounter::Act360, mf, Period(0, 0, 1), DayCounter::Act360, mf, 0, 2, true);
    // Spot 12 January 2024 (a Friday), one year to Monday 13 January 2025, paid on Wednesday 15 January.
    EXPECT_EQ(ois->getExpiry(), at(2025, 1, 13));
    EXPECT_EQ(ois->getFloatLeg()->getPayDates().back(), at(2025, 1, 15));
    EXPECT_EQ(ois->getLastPaymentDate(), at(2025, 1, 15));
    // A hand-made swap keeps a later expiry; notional exchanges count as payments.
    EXPECT_EQ(twoLegs(fixedLeg(), floatLeg())->getLastPaymentDate(), at(2025, 1, 15));
    const auto exchanged = std::make_shared<IrFixedLegSpecification>(
        0.03, std::make_shared<VariableNotionalStructure>(std::vector<double>{1.0, 1.0}, starts(),
                                                          Dates{at(2024, 7, 15), at(2025, 2, 3)}),
        starts(), ends(), ends(), Currency::EUR, DayCounter::ThirtyU360);
    EXPECT_EQ(twoLegs(exchanged, floatLeg())->getLastPaymentDate(), at(2025, 2, 3));
    EXPECT_EQ(Swap::latestPayment({{true, exchanged}}), at(2025, 2, 3));
}

TEST(InterestRateSwapTest, PersistedThroughTheBase) {
    const auto fixed = fixedLeg();
    const std::shared_ptr<BaseSpecification> written = listed({{true, fixed}, {false, floatLeg()}, {true, fixed}});
    const std::string json = TessrinTest::jsonText(written);
    EXPECT_NE(json.find("\"polymorphic_name\": \"Finance::InterestRateSwapSpecification\""), std::string::npos);
    EXPECT_NE(json.find("\"legs_\": ["), std::string::npos);
    EXPECT_LT(json.find("\"BaseSpecification\""), json.find("\"legs_\""));
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(json),
                             TessrinTest::binaryRoundTrip(written)}) {
        const auto swap = std::dynamic_pointer_cast<Swap>(back);
        ASSERT_TRUE(swap);
        EXPECT_EQ(swap->getObjectId(), "SWAP2");
        EXPECT_EQ(swap->getProductType(), "INTEREST_RATE_SWAP");
        EXPECT_EQ(swap->getUdlIds(), (Swap::StringMap{{"EURIBOR6M", "EUR6M-FIX"}}));
        ASSERT_EQ(swap->getLegs().size(), 3u);
        EXPECT_EQ(swap->getLegs()[0].first, true);
        EXPECT_EQ(swap->getLegs()[1].first, false);
        EXPECT_EQ(swap->getLegs()[1].second->getType(), IrLegType::FLOAT);
        EXPECT_EQ(swap->getLegs()[1].second->getResetDates(), (Dates{at(2024, 1, 11), at(2024, 7, 11)}));
        // A leg shared twice is read back as one object.
        EXPECT_EQ(swap->getLegs()[0].second, swap->getLegs()[2].second);
    }
}

}  // namespace InterestRateSwapTestUnit
}  // namespace
