// Basis swaps: leg roles, the convention factory and the persisted form with
// the typed legs derived on reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "RatesTestCalendar.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BasisSwapTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::gregorian::date;
using boost::posix_time::ptime;
typedef InterestRateBasisSwapSpecification Basis;

using RatesTest::at;
using RatesTest::weekends;

namespace {

// 3M against 6M floating legs from Friday 15 September 2023, spread leg
// annual; the receive leg's pay roll is given separately.
std::shared_ptr<Basis> make(double spread, RollConvention receiveRoll = RollConvention::Following,
                            const std::string& payId = "EUR3M", const std::string& receiveId = "EUR6M") {
    const RollConvention f(RollConvention::Following);
    return Basis::makeSpecification("B", "", SecuritizationLevel::NONE, Currency::EUR, date(2023, 9, 13), 2,
                                    Period(1, 0, 0), 1.0, spread, payId, payId.empty() ? "" : payId + "-F",
                                    receiveId, receiveId.empty() ? "" : receiveId + "-F", weekends(),
                                    Period(1, 0, 0), DayCounter::ThirtyU360, RollConvention::Unadjusted,
                                    Period(0, 3, 0), DayCounter::Act360, f, Period(0, 3, 0), DayCounter::Act360, f,
                                    Period(0, 6, 0), DayCounter::Act360, receiveRoll, Period(0, 6, 0),
                                    DayCounter::Act360, f);
}

}  // namespace

TEST(BasisSwapTest, LegRolesAndTheirViewsThroughTheBase) {
    const auto built = make(0.0025);
    const auto a = built->getReceiveLeg(), b = built->getPayLeg();
    const auto swap = std::make_shared<Basis>("X", "", SecuritizationLevel::NONE, Currency::EUR, at(2024, 9, 16), a,
                                              b, built->getSpreadLeg());
    EXPECT_EQ(swap->getPayLeg(), b);
    EXPECT_EQ(swap->getReceiveLeg(), a);
    ASSERT_EQ(swap->getLegs().size(), 3u);
    EXPECT_EQ(swap->getLegs()[0], (InterestRateSwapSpecification::Leg{true, b}));
    EXPECT_EQ(swap->getLegs()[1], (InterestRateSwapSpecification::Leg{false, a}));
    EXPECT_EQ(swap->getLegs()[2], (InterestRateSwapSpecification::Leg{true, built->getSpreadLeg()}));
    EXPECT_EQ(swap->getProductType(), "INTEREST_RATE_SWAP");
    EXPECT_EQ(swap->getClassName(), "InterestRateBasisSwapSpecification");
    EXPECT_EQ(swap->getUdlIds(), (BaseSpecification::StringMap{{"EUR3M", "EUR3M-F"}, {"EUR6M", "EUR6M-F"}}));
    const InterestRateSwapSpecification& base = *swap;
    EXPECT_RAISES(base.getPayLeg(), "Exception Swap Specification is not pay/receive swap!");
    EXPECT_RAISES(base.getReceiveLeg(), "Exception Swap Specification is not pay/receive swap!");
    EXPECT_RAISES(base.getFixedLeg(), "Exception Swap Specification is not fixed vs float/ois!");
    EXPECT_RAISES(base.getFloatLeg(), "Exception Swap Specification is not fixed vs float/ois!");
    EXPECT_RAISES(Basis("X", "", SecuritizationLevel::NONE, Currency::EUR, at(2024, 9, 16), a, nullptr,
                        built->getSpreadLeg()),
                  "Exception Leg 0 of interest rate swap spec must not be null");
}

TEST(BasisSwapTest, ConventionFactory) {
    const auto swap = make(0.0025);
    EXPECT_EQ(swap->getSpreadLeg()->getFixedRate(), 0.0025);
    EXPECT_EQ(swap->getPayLeg()->getSpread(), 0.0);
    EXPECT_EQ(swap->getReceiveLeg()->getSpread(), 0.0);
    EXPECT_EQ(swap->getPayLeg()->getNumberOfPeriods(), 4u);
    EXPECT_EQ(swap->getReceiveLeg()->getNumberOfPeriods(), 2u);
    // The unadjusted spread leg ends on Sunday 15 September 2024, the floating legs on Monday the 16th.
    EXPECT_EQ(swap->getSpreadLeg()->getEndDates().back(), at(2024, 9, 15));
    EXPECT_EQ(swap->getExpiry(), at(2024, 9, 16));
    EXPECT_EQ(swap->getHolidays(), "");
    // Preceding on the receive leg moves its end to Friday the 13th; the pay leg still ends later.
    EXPECT_EQ(make(0.0, RollConvention::Preceding)->getReceiveLeg()->getEndDates().back(), at(2024, 9, 13));
    EXPECT_EQ(make(0.0, RollConvention::Preceding)->getExpiry(), at(2024, 9, 16));
    // Bootstrapping instruments: empty index and fixing ids give one entry.
    EXPECT_EQ(make(0.0, RollConvention::Following, "", "")->getUdlIds(), (BaseSpecification::StringMap{{"", ""}}));
}

TEST(BasisSwapTest, PersistedWithTypedLegs) {
    const std::shared_ptr<BaseSpecification> written = make(0.001);
    const std::string json = TessrinTest::jsonText(written);
    EXPECT_NE(json.find("\"polymorphic_name\": \"Finance::InterestRateBasisSwapSpecification\""), std::string::npos);
    EXPECT_NE(json.find("\"InterestRateSwapSpecification\": {"), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(json),
                             TessrinTest::binaryRoundTrip(written)}) {
        const auto swap = std::dynamic_pointer_cast<Basis>(back);
        ASSERT_TRUE(swap);
        EXPECT_EQ(swap->getPayLeg(), swap->getLegs()[0].second);
        EXPECT_EQ(swap->getReceiveLeg(), swap->getLegs()[1].second);
        EXPECT_EQ(swap->getSpreadLeg(), swap->getLegs()[2].second);
        EXPECT_EQ(swap->getSpreadLeg()->getFixedRate(), 0.001);
        EXPECT_EQ(swap->getReceiveLeg()->getUdlId(), "EUR6M");
    }
}

TEST(BasisSwapTest, ReadingRefusesOtherLegLists) {
    const auto basis = make(0.0);
    const auto fixed = basis->getSpreadLeg();
    const auto floating = basis->getPayLeg();
    const auto asBasis = [](const InterestRateSwapSpecification& swap) {
        // A swap's own data read as a basis swap.
        std::string json = TessrinTest::jsonText(swap);
        const std::string from = "\"v\": {";
        json.replace(json.find(from), from.size(), "\"v\": {\"cereal_class_version\": 0, \"InterestRateSwapSpecification\": {");
        json.insert(json.rfind('}'), "}");
        TessrinTest::fromJsonText<Basis>(json);
    };
    const InterestRateSwapSpecification two("T", "", SecuritizationLevel::NONE, Currency::EUR, at(2024, 9, 16),
                                            floating, fixed, "", 0, 0);
    EXPECT_RAISES(asBasis(two), "Exception Not a basis swap!");
    const InterestRateSwapSpecification three("T", "", SecuritizationLevel::NONE, Currency::EUR, at(2024, 9, 16),
                                              {{true, floating}, {false, floating}, {true, floating}}, "", 0, 0);
    EXPECT_RAISES(asBasis(three), "Exception Cannot cast basis swap leg!");
    const InterestRateSwapSpecification good("T", "", SecuritizationLevel::NONE, Currency::EUR, at(2024, 9, 16),
                                             {{true, floating}, {false, floating}, {true, fixed}}, "", 0, 0);
    EXPECT_NO_THROW(asBasis(good));
}

}  // namespace BasisSwapTestUnit
}  // namespace
