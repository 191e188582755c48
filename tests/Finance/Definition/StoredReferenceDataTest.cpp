#include <gtest/gtest.h>

#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace StoredReferenceDataTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::ObjectType;
using Zureduzad::Utilities::Period;

// Reference data in a store: every kind of underlying shares the type UNDERLYING.
TEST(StoredReferenceDataTest, TypedLookupsTellTheKindsApart) {
    InMemoryInterface store(false);
    const auto cal = std::make_shared<const SimpleHolidayCalendar>("TARGET");
    const auto libor = std::make_shared<const LiborIndex>("LiborIndex:EUR6M", Period(0, 6, 0), DayCounter::Act360,
                                                          RollConvention(RollConvention::ModifiedFollowing), 2, cal);
    store.addObject(cal);
    store.addObject(libor);
    store.addObject(std::make_shared<const EquityUnderlying>("SX5E"));
    store.addObject(std::make_shared<const Issuer>("ISS1", "Issuer", nullptr, "GER", "Financial"));
    store.addObject(std::make_shared<const DefaultCurrencyMapping>("DefaultDiscountMapping_DEFAULT",
                                                                   std::map<std::string, std::string>{{"EUR", "EUR"}}));
    const boost::posix_time::ptime now(boost::gregorian::date(2024, 1, 2));
    EXPECT_EQ(store.getObject<LiborIndex>("LiborIndex:EUR6M", ObjectType::UNDERLYING, now, true), libor);
    EXPECT_EQ(store.getObject<BaseUnderlying>("SX5E", ObjectType::UNDERLYING, now, true)->getType(), "EQUITY");
    EXPECT_EQ(store.getObject<HolidayCalendar>("TARGET", ObjectType::CALENDAR, now, true), cal);
    EXPECT_EQ(store.getObject<Issuer>("ISS1", ObjectType::ISSUER, now, true)->getCountry(), "GER");
    EXPECT_EQ(store.getObject<DefaultCurrencyMapping>("DefaultDiscountMapping_DEFAULT", ObjectType::DEFAULT_DSC_MAPPING,
                                                      now, true)
                  ->getIrUnderlyingKey("EUR"),
              "EUR");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_NE(TessrinTest::errorOf([&] {
                  store.getObject<SwapIndex>("LiborIndex:EUR6M", ObjectType::UNDERLYING, now, true);
              }).find("LiborIndex:EUR6M was found but is not of requested type UNDERLYING"),
              std::string::npos);
}

}  // namespace StoredReferenceDataTestUnit
}  // namespace
