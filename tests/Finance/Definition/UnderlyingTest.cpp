#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace UnderlyingTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;
using Zureduzad::Utilities::Period;
using TessrinTest::errorOf;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::shared_ptr<const SimpleHolidayCalendar> target() {
    auto cal = std::make_shared<SimpleHolidayCalendar>("TARGET");
    cal->setWeekdayAsHoliday(0);
    cal->setWeekdayAsHoliday(6);
    cal->setHolidays(std::set<boost::gregorian::date>{boost::gregorian::date(2024, 12, 25)});
    return cal;
}

// Holder with the same member shape as the curves that persist indices.
struct Holder {
    std::shared_ptr<const LiborIndex> liborIndex_;
    std::shared_ptr<const SwapIndex> swapIndex_;
    template <class Archive>
    void serialize(Archive& ar) {
        ar(CEREAL_NVP(liborIndex_), CEREAL_NVP(swapIndex_));
    }
};
}  // namespace

TEST(UnderlyingTest, EquityAndFxUnderlyings) {
    EquityUnderlying eq("SX5E");
    EXPECT_EQ(eq.getObjectId(), "SX5E");
    EXPECT_EQ(eq.getUID().size(), 36u);
    EXPECT_NE(eq.getUID(), EquityUnderlying("SX5E").getUID());
    EXPECT_EQ(eq.volDc, "Act365Fixed");
    EXPECT_TRUE(eq.fullName.empty() && eq.quoteKey.empty() && eq.volKey.empty());
    EXPECT_TRUE(eq.issuerId.empty() && eq.borrowKey.empty() && eq.survivalKey.empty() && eq.divKey.empty() &&
                eq.irKey.empty());
    EXPECT_EQ(eq.getCurrency().getCode(), Currency::UNDEFINED);
    EXPECT_EQ(eq.getType(), "EQUITY");
    EXPECT_EQ(eq.getClassName(), "EquityUnderlying");
    EXPECT_EQ(eq.getObjectType(), ObjectType::UNDERLYING);
    EXPECT_EQ(eq.getObjectCategory(), ObjectCategory::CONFIGURATION);

    FxUnderlying fx("EURUSD");
    EXPECT_EQ(fx.getType(), "FX");
    EXPECT_EQ(fx.getClassName(), "FxUnderlying");
    EXPECT_EQ(fx.getBaseCurrency().getCode(), Currency::UNDEFINED);
    fx.setCurrency("eur");
    fx.setBaseCurrency("USD");
    EXPECT_EQ(fx.getCurrency().getCode(), Currency::EUR);
    EXPECT_EQ(fx.getBaseCurrency().getCode(), Currency::USD);
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_TRUE(contains(errorOf([&] { fx.setCurrency("EURO"); }), "Unknown currency EURO"));
    EXPECT_TRUE(contains(errorOf([&] { fx.setBaseCurrency("xx"); }), "Unknown currency XX"));
    EXPECT_EQ(fx.getCurrency().getCode(), Currency::EUR);
    EXPECT_EQ(fx.getBaseCurrency().getCode(), Currency::USD);

    EXPECT_STREQ(UnderlyingType::toString(UnderlyingType::IR), "IR");
    for (int bad : {5, -1}) {
        EXPECT_EQ(errorOf([&] { UnderlyingType::toString(static_cast<UnderlyingType::Enum>(bad)); })
                      .rfind("Exception Error in Fancy Enum: ", 0),
                  0u);
    }
    // Kinds without a persisted form cannot be written through a base pointer.
    std::shared_ptr<const Zureduzad::Utilities::Clonable> asClonable = std::make_shared<EquityUnderlying>("E");
    EXPECT_ANY_THROW(TessrinTest::jsonText(asClonable));
}

TEST(UnderlyingTest, IrUnderlyingParsesItsConventions) {
    const IrUnderlying ir("EUR", "EUR-OIS", "SA", "Act360", "ModifiedFollowing");
    EXPECT_EQ(ir.period_, Period(0, 6, 0));
    EXPECT_EQ(ir.dayCounter_, DayCounter::Act360);
    EXPECT_EQ(ir.rollConvention_.getType(), RollConvention::ModifiedFollowing);
    EXPECT_EQ(ir.discountCurve_, "EUR-OIS");
    EXPECT_EQ(ir.getUnderlyingType(), UnderlyingType::IR);
    EXPECT_EQ(ir.getType(), "IR");
    EXPECT_EQ(ir.getClassName(), "IrUnderlying");
    EXPECT_EQ(ir.getObjectType(), ObjectType::UNDERLYING);
    EXPECT_EQ(ir.volDc, "Act365Fixed");
    EXPECT_EQ(ir.getCurrency().getCode(), Currency::UNDEFINED);
    EXPECT_EQ(IrUnderlying("X", "C", "q", "act360", "Following").dayCounter_, DayCounter::Act360);

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_TRUE(contains(errorOf([] { IrUnderlying("X", "C", "W", "bad", "bad"); }),
                         "Conversion to Frequency was not possible"));
    EXPECT_TRUE(contains(errorOf([] { IrUnderlying("X", "C", "A", "bad", "bad"); }),
                         "Error: could not parse DayCounter::Type bad"));
    EXPECT_TRUE(contains(errorOf([] { IrUnderlying("X", "C", "A", "Act360", "modifiedFollowing"); }),
                         "Unknown rollconvention modifiedFollowing"));
}

TEST(UnderlyingTest, IndicesShareWhatTheyAreGiven) {
    const auto cal = target();
    const auto libor = std::make_shared<const LiborIndex>("LiborIndex:EUR6M", Period(0, 6, 0), DayCounter::Act360,
                                                          RollConvention(RollConvention::ModifiedFollowing), 2, cal);
    EXPECT_EQ(libor->getType(), "LIBOR");
    EXPECT_EQ(libor->getClassName(), "LiborIndex");
    EXPECT_EQ(libor->dc_->getType(), DayCounter::Act360);
    EXPECT_EQ(libor->holidays_, cal);
    const SwapIndex a("SwapIndex:EUR", libor, Period(1, 0, 0), DayCounter::ThirtyU360,
                      RollConvention(RollConvention::Following), Period(0, 6, 0), DayCounter::ThirtyU360,
                      RollConvention(RollConvention::ModifiedFollowing), cal);
    const SwapIndex b("SwapIndex:EUR2", libor, Period(1, 0, 0), DayCounter::ThirtyU360,
                      RollConvention(RollConvention::Following), Period(0, 6, 0), DayCounter::Act360,
                      RollConvention(RollConvention::ModifiedFollowing), cal);
    EXPECT_EQ(a.getType(), "SWAP");
    EXPECT_EQ(a.getObjectCategory(), ObjectCategory::CONFIGURATION);
    EXPECT_EQ(a.liborIndex_, b.liborIndex_);
    EXPECT_NE(a.fixDc_, b.fixDc_);
    EXPECT_NE(a.fixDc_, a.floatDc_);
    EXPECT_EQ(a.requireLiborIndex(), libor);
    EXPECT_EQ(a.requireCalendar(), cal);

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const LiborIndex lonely("L", Period(0, 3, 0), DayCounter::Act360, RollConvention(RollConvention::Following), -2,
                            nullptr);
    EXPECT_TRUE(contains(errorOf([&] { lonely.requireCalendar(); }), "LiborIndex L has no holiday calendar"));
    const SwapIndex empty("S", nullptr, Period(1, 0, 0), DayCounter::Act360, RollConvention(RollConvention::Following),
                          Period(1, 0, 0), DayCounter::Act360, RollConvention(RollConvention::Following), nullptr);
    EXPECT_TRUE(contains(errorOf([&] { empty.requireLiborIndex(); }), "SwapIndex S has no Libor index"));
    EXPECT_TRUE(contains(errorOf([&] { empty.requireCalendar(); }), "SwapIndex S has no holiday calendar"));
    EXPECT_TRUE(contains(errorOf([] {
                             LiborIndex("L", Period(0, 3, 0), static_cast<DayCounter::Type>(7),
                                        RollConvention(RollConvention::Following), 0, nullptr);
                         }),
                         "Unknown daycounter type"));
}

TEST(UnderlyingTest, IndicesPersistOnceAndShared) {
    const auto cal = target();
    auto libor = std::make_shared<LiborIndex>("LiborIndex:EUR6M", Period(0, 6, 0), DayCounter::Act360,
                                              RollConvention(RollConvention::ModifiedFollowing), 2, cal);
    libor->fullName = "Euribor 6M";
    libor->quoteKey = "EUR6M";
    libor->volKey = "VOL";
    libor->setCurrency("EUR");
    Holder holder;
    holder.liborIndex_ = libor;
    holder.swapIndex_ = std::make_shared<SwapIndex>(
        "SwapIndex:EUR", libor, Period(1, 0, 0), DayCounter::ThirtyU360, RollConvention(RollConvention::Following),
        Period(0, 6, 0), DayCounter::Act360, RollConvention(RollConvention::ModifiedFollowingEOM), cal);

    const std::string json = TessrinTest::jsonText(holder);
    // The Libor index's fields are written once; the calendar too.
    EXPECT_EQ(json.find("\"fixingLag_\""), json.rfind("\"fixingLag_\""));
    EXPECT_EQ(json.find("\"isWeekdayHoliday_\""), json.rfind("\"isWeekdayHoliday_\""));
    EXPECT_TRUE(contains(json, "\"polymorphic_id\": 1073741824"));
    EXPECT_TRUE(contains(json, "\"curr\": \"EUR\""));
    EXPECT_TRUE(contains(json, "\"type_\": \"ModifiedFollowingEOM\""));
    const auto keys = {"\"BaseUnderlying\"", "\"period_\"", "\"dc_\"", "\"roll_\"", "\"fixingLag_\"", "\"holidays_\""};
    std::size_t last = 0;
    for (const char* key : keys) {
        const std::size_t at = json.find(key);
        EXPECT_GT(at, last) << key;
        last = at;
    }
    const Holder back = TessrinTest::fromJsonText<Holder>(json);
    ASSERT_TRUE(back.liborIndex_ && back.swapIndex_);
    EXPECT_EQ(back.liborIndex_, back.swapIndex_->liborIndex_);
    EXPECT_EQ(back.liborIndex_->holidays_, back.swapIndex_->holidays_);
    const LiborIndex& l = *back.liborIndex_;
    EXPECT_EQ(l.getObjectId(), libor->getObjectId());
    EXPECT_EQ(l.getUID(), libor->getUID());
    EXPECT_EQ(l.fullName, "Euribor 6M");
    EXPECT_EQ(l.quoteKey, "EUR6M");
    EXPECT_EQ(l.volDc, "Act365Fixed");
    EXPECT_EQ(l.volKey, "VOL");
    EXPECT_EQ(l.getCurrency().getCode(), Currency::EUR);
    EXPECT_EQ(l.period_, Period(0, 6, 0));
    EXPECT_EQ(l.dc_->getType(), DayCounter::Act360);
    EXPECT_EQ(l.roll_.getType(), RollConvention::ModifiedFollowing);
    EXPECT_EQ(l.fixingLag_, 2);
    EXPECT_TRUE(l.holidays_->isHoliday(boost::gregorian::date(2024, 12, 25)));
    const SwapIndex& s = *back.swapIndex_;
    EXPECT_EQ(s.fixPeriod_, Period(1, 0, 0));
    EXPECT_EQ(s.fixDc_->getType(), DayCounter::ThirtyU360);
    EXPECT_EQ(s.floatDc_->getType(), DayCounter::Act360);
    EXPECT_EQ(s.floatRoll_.getType(), RollConvention::ModifiedFollowingEOM);

    const Holder binary = TessrinTest::binaryRoundTrip(holder);
    EXPECT_EQ(binary.liborIndex_, binary.swapIndex_->liborIndex_);
    EXPECT_EQ(binary.swapIndex_->fixRoll_.getType(), RollConvention::Following);
    EXPECT_EQ(binary.liborIndex_->getUID(), libor->getUID());

    // An index without calendar, a negative lag and an undefined currency.
    auto bare = std::make_shared<const LiborIndex>("L", Period(0, 3, 0), DayCounter::Act365Fixed,
                                                   RollConvention(RollConvention::Following), -2, nullptr);
    const std::string bareJson = TessrinTest::jsonText(bare);
    EXPECT_TRUE(contains(bareJson, "\"fixingLag_\": -2"));
    EXPECT_TRUE(contains(bareJson, "\"curr\": \"UNDEFINED\""));
    const auto bareBack = TessrinTest::fromJsonText<std::shared_ptr<const LiborIndex>>(bareJson);
    EXPECT_FALSE(bareBack->holidays_);
    EXPECT_EQ(bareBack->getCurrency().getCode(), Currency::UNDEFINED);

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    std::shared_ptr<const Zureduzad::Utilities::Clonable> asClonable = libor;
    EXPECT_ANY_THROW(TessrinTest::jsonText(asClonable));
}

}  // namespace UnderlyingTestUnit
}  // namespace
