// Swaptions: underlying maps and expiry from the exercises, settlement names,
// the European factories and the persisted parallel arrays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "RatesTestCalendar.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwaptionTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::gregorian::date;
using boost::posix_time::ptime;
typedef SwaptionSpecification Swaption;
typedef Swaption::Exercise Exercise;
typedef Swaption::Payment Payment;
typedef BaseSpecification::StringMap StringMap;

using RatesTest::at;
using RatesTest::weekends;

namespace {

const RollConvention mf(RollConvention::ModifiedFollowing);

std::shared_ptr<const InterestRateSwapSpecification> swapOn(const std::string& index, const std::string& fixing) {
    return InterestRateSwapSpecification::makeSpecification(
        "SW", "", SecuritizationLevel::NONE, Currency::EUR, date(2024, 1, 10), 2, Period(2, 0, 0), 1.0, 0.03, index,
        fixing, weekends(), weekends(), Period(1, 0, 0), DayCounter::ThirtyU360, mf, IrLegType::FLOAT,
        Period(0, 6, 0), DayCounter::Act360, mf, Period(0, 6, 0), DayCounter::Act360, mf, 0, 0, true);
}

std::shared_ptr<Swaption> swaption(const std::vector<Exercise>& exercises, const std::string& udlId = "",
                                   const std::string& fixingId = "",
                                   const std::vector<Payment>& payments = std::vector<Payment>()) {
    return std::make_shared<Swaption>("SWO", "", Currency::EUR, SecuritizationLevel::NONE, exercises, payments,
                                      Swaption::SettlementMethod::CASH, udlId, fixingId, false);
}

std::shared_ptr<Swaption> european(const ptime& expiry, const std::string& id = "S1") {
    return Swaption::makeEuropeanSwaption(id, "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::USD, expiry,
                                          Swaption::SettlementMethod::PHYSICAL, 0.015, 2, Period(5, 0, 0), 1e6, 0.04,
                                          "USD-VOL", "", "LIBOR3M", "", weekends(), weekends(), Period(0, 6, 0),
                                          DayCounter::ThirtyU360, mf, IrLegType::FLOAT, Period(0, 3, 0),
                                          DayCounter::Act360, mf, Period(0, 3, 0), DayCounter::Act360, mf, 0, 0,
                                          true, true);
}

}  // namespace

TEST(SwaptionTest, ExpiryAndUnderlyingsFromTheExercises) {
    const auto swap = swapOn("EUR6M", "EUR6M-F");
    const auto empty = swaption({}, "VOL", "");
    EXPECT_EQ(empty->getExpiry(), ptime(boost::posix_time::min_date_time));
    EXPECT_EQ(empty->getExpiry(), at(1400, 1, 1));
    EXPECT_EQ(empty->getUdlIds(), (StringMap{{"VOL", ""}}));
    EXPECT_TRUE(swaption({})->getUdlIds().empty());

    // Out of order, sharing one swap: order kept, latest date as expiry, one entry from the swap.
    const auto bermudan = swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), swap, false),
                                    Exercise(at(2026, 1, 12), at(2026, 1, 14), swap, true),
                                    Exercise(at(2024, 7, 10), at(2024, 7, 12), swap, false)},
                                   "EUR6M", "EUR6M-F");
    EXPECT_EQ(bermudan->getExpiry(), at(2026, 1, 12));
    EXPECT_EQ(bermudan->getExercises()[2].exerciseDate, at(2024, 7, 10));
    EXPECT_EQ(bermudan->getUdlIds(), (StringMap{{"EUR6M", "EUR6M-F"}}));
    EXPECT_EQ(bermudan->getProductType(), "SWAPTION");
    EXPECT_EQ(bermudan->getClassName(), "SwaptionSpecification");

    const auto other = swapOn("EUR6M", "OTHER");
    EXPECT_RAISES(swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), swap, false),
                            Exercise(at(2025, 1, 10), at(2025, 1, 14), other, false)}),
                  "Exception Incompatible fixing ids");
    EXPECT_RAISES(swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), swap, false)}, "EUR6M", "X"),
                  "Exception Incompatible fixing ids");
    // An empty udlId is checked too: a swap on an empty index id with a fixing id.
    EXPECT_RAISES(swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), swapOn("", "F"), false)}, "", ""),
                  "Exception Incompatible fixing ids");
    EXPECT_RAISES(swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), nullptr, false)}),
                  "Exception Exercise 0 of swaption SWO has no swap");

    std::set<ptime> dates;
    EXPECT_RAISES(bermudan->getFixingDates(dates, at(2025, 1, 1)), "Exception Not implemented");
}

TEST(SwaptionTest, SettlementMethodNames) {
    EXPECT_EQ(Swaption::SettlementMethod::fromString("cash"), Swaption::SettlementMethod::CASH);
    EXPECT_EQ(Swaption::SettlementMethod::fromString("Par_Yield_Unadjusted"),
              Swaption::SettlementMethod::PAR_YIELD_UNADJUSTED);
    EXPECT_EQ(Swaption::SettlementMethod::fromString("PHYSICAL"), 0);
    EXPECT_RAISES(Swaption::SettlementMethod::fromString(" cash"),
                  "Exception Unknown settlement method:  cash; accepted values (in any letter case): PHYSICAL, CASH, "
                  "CASH_ALTERNATE, PAR_YIELD_ADJUSTED, ZERO_YIELD_ADJUSTED, PAR_YIELD_UNADJUSTED");
}

TEST(SwaptionTest, EuropeanFromConventions) {
    // Friday 12 January 2024 at 17:30; spot two business days later is Tuesday the 16th.
    const auto s = european(at(2024, 1, 12, 17, 30));
    ASSERT_EQ(s->getExercises().size(), 1u);
    const auto& e = s->getExercises()[0];
    EXPECT_EQ(e.exerciseDate, at(2024, 1, 12, 17, 30));
    EXPECT_EQ(e.swapStartDate, at(2024, 1, 16));
    EXPECT_FALSE(e.includeAccrued);
    EXPECT_EQ(e.underlyingSwap->getObjectId(), "S1_UDL_SWAP");
    EXPECT_EQ(e.underlyingSwap->getIssuer(), "ISS");
    EXPECT_EQ(e.underlyingSwap->getPayLeg(), e.underlyingSwap->getFixedLeg());
    EXPECT_EQ(e.underlyingSwap->getFixedLeg()->getFixedRate(), 0.04);
    ASSERT_EQ(s->getPayments().size(), 1u);
    EXPECT_EQ(s->getPayments()[0].payDate, at(2024, 1, 16));
    EXPECT_EQ(s->getPayments()[0].payAmount, 0.015);
    EXPECT_EQ(s->getPayments()[0].payCcy.toString(), "USD");
    EXPECT_EQ(s->getExpiry(), at(2024, 1, 12, 17, 30));
    EXPECT_EQ(s->getUdlIds(), (StringMap{{"LIBOR3M", ""}, {"USD-VOL", ""}}));
    EXPECT_EQ(s->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_TRUE(s->isLongPosition());
    EXPECT_EQ(european(at(2024, 1, 12), "")->getExercises()[0].underlyingSwap->getObjectId(), "_UDL_SWAP");
}

TEST(SwaptionTest, EuropeanFromASwapIndex) {
    const auto cal = weekends();
    const auto libor = std::make_shared<LiborIndex>("EURIBOR6M", Period(0, 6, 0), DayCounter::Act360, mf, -2, cal);
    const SwapIndex index("EURSWAP", libor, Period(1, 0, 0), DayCounter::ThirtyU360, mf, Period(0, 6, 0),
                          DayCounter::Act360, mf, cal);
    const auto s = Swaption::makeEuropeanSwaption("", "", SecuritizationLevel::NONE, Currency::UNDEFINED,
                                                  at(2024, 1, 12), Swaption::SettlementMethod::PHYSICAL, 0.0, 0,
                                                  Period(2, 0, 0), 1.0, 0.03, "", "", index, false, true);
    const auto swap = s->getExercises()[0].underlyingSwap;
    EXPECT_EQ(s->getUdlId(), "EURSWAP");
    EXPECT_EQ(swap->getFloatLeg()->getUdlId(), "EURIBOR6M");
    EXPECT_EQ(swap->getReceiveLeg(), swap->getFixedLeg());
    EXPECT_EQ(swap->getFixedLeg()->getEndDates(), (std::vector<ptime>{at(2025, 1, 13), at(2026, 1, 12)}));
    EXPECT_EQ(swap->getFloatLeg()->getStartDates().size(), 4u);
    EXPECT_EQ(swap->getFixedLeg()->getDayCounter()->getType(), DayCounter::ThirtyU360);
}

TEST(SwaptionTest, PersistedAsParallelArrays) {
    const auto swap = swapOn("EUR6M", "EUR6M-F");
    const std::shared_ptr<BaseSpecification> written =
        swaption({Exercise(at(2025, 1, 10), at(2025, 1, 14), swap, false),
                  Exercise(at(2026, 1, 12), at(2026, 1, 14), swap, true),
                  Exercise(at(2024, 7, 10), at(2024, 7, 12), swap, false)},
                 "VOL", "VF", {Payment(at(2024, 1, 12), "usd", 100.0), Payment(at(2024, 2, 12), Currency::EUR, 5.0)});
    const std::string json = TessrinTest::jsonText(written);
    std::size_t last = 0;
    for (const char* key : {"\"BaseSpecification\"", "\"exerciseDates\"", "\"swapStartDates\"", "\"underlyingSwaps\"",
                            "\"includeAccrueds\"", "\"payDates\"", "\"payCcies\"", "\"payAmounts\"",
                            "\"settlementMethod_\"", "\"udlId_\"", "\"fixingId_\"", "\"longPosition_\""}) {
        const auto found = json.find(key, last);
        ASSERT_NE(found, std::string::npos) << key;
        last = found;
    }
    // The shared swap is written once in full.
    EXPECT_EQ(json.find("\"legs_\""), json.rfind("\"legs_\""));
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(json),
                             TessrinTest::binaryRoundTrip(written)}) {
        const auto s = std::dynamic_pointer_cast<Swaption>(back);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->getExercises().size(), 3u);
        EXPECT_EQ(s->getExercises()[1].exerciseDate, at(2026, 1, 12));
        EXPECT_TRUE(s->getExercises()[1].includeAccrued);
        EXPECT_EQ(s->getExercises()[0].underlyingSwap, s->getExercises()[2].underlyingSwap);
        ASSERT_EQ(s->getPayments().size(), 2u);
        EXPECT_EQ(s->getPayments()[0].payCcy.toString(), "USD");
        EXPECT_EQ(s->getPayments()[1].payAmount, 5.0);
        EXPECT_EQ(s->getSettlementMethod(), Swaption::SettlementMethod::CASH);
        EXPECT_EQ(s->getUdlId(), "VOL");
        EXPECT_EQ(s->getFixingId(), "VF");
        EXPECT_FALSE(s->isLongPosition());
        EXPECT_EQ(s->getExpiry(), at(2026, 1, 12));
        EXPECT_EQ(s->getUdlIds(), (StringMap{{"EUR6M", "EUR6M-F"}, {"VOL", "VF"}}));
    }
    // A file whose exercise arrays differ in length is refused.
    std::string ragged = json;
    const auto includes = ragged.find("\"includeAccrueds\": [");
    const auto firstFlag = ragged.find("false", includes);
    ragged.erase(firstFlag, ragged.find("true", firstFlag) - firstFlag);
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(ragged),
                  "Exception Swaption SWO: the stored exercise arrays differ in length");
}

}  // namespace SwaptionTestUnit
}  // namespace
