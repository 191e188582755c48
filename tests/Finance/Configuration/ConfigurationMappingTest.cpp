#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ConfigurationMappingTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::BaseObject;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;

TEST(ConfigurationMappingTest, MembersAndObjectTypes) {
    const DefaultCurrencyMapping dflt("DefaultDiscountMapping_DEFAULT", {{"EUR", "EUR-IR"}});
    const CurrencyFxUnderlyingMapping fx("EUR:USD", "EURUSD");
    const IssuerDiscountMapping dsc("ISSUER1:EUR:SENIOR_UNSECURED", "EUR-OIS", "ISSUER1-SPREAD");
    const IssuerLiborCurveMapping libor("ISSUER1:EUR6M:", "EUR-OIS");
    const IssuerSwapCurveMapping swap(":EUR6M:NONE", "EUR-ESTR");
    EXPECT_EQ(fx.fxUnderlyingId_, "EURUSD");
    EXPECT_EQ(dsc.baseCurveId_, "EUR-OIS");
    EXPECT_EQ(dsc.shiftCurveId_, "ISSUER1-SPREAD");
    EXPECT_EQ(libor.curveId_, "EUR-OIS");
    EXPECT_EQ(swap.discountCurveId_, "EUR-ESTR");
    const std::tuple<const BaseObject*, ObjectType::Enum, const char*, const char*> cases[] = {
        {&dflt, ObjectType::DEFAULT_DSC_MAPPING, "DefaultCurrencyMapping", "DefaultDiscountMapping_DEFAULT"},
        {&fx, ObjectType::CURRENCY_FXUDL_MAPPING, "CurrencyFxUnderlyingMapping", "EUR:USD"},
        {&dsc, ObjectType::ISSUER_DSC_MAPPING, "IssuerDiscountMapping", "ISSUER1:EUR:SENIOR_UNSECURED"},
        {&libor, ObjectType::LIBOR_CURVE_MAPPING, "IssuerLiborCurveMapping", "ISSUER1:EUR6M:"},
        {&swap, ObjectType::SWAP_CURVE_MAPPING, "IssuerSwapCurveMapping", ":EUR6M:NONE"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::get<0>(c)->getObjectType(), std::get<1>(c));
        EXPECT_EQ(std::get<0>(c)->getObjectCategory(), ObjectCategory::CONFIGURATION);
        EXPECT_EQ(std::get<0>(c)->getClassName(), std::get<2>(c));
        EXPECT_EQ(std::get<0>(c)->getObjectId(), std::get<3>(c));
    }
}

TEST(ConfigurationMappingTest, DefaultCurrencyKeyMatchesExactly) {
    const DefaultCurrencyMapping mapping("DefaultDiscountMapping_DEFAULT", {{"EUR", "EUR-IR"}});
    EXPECT_EQ(mapping.getIrUnderlyingKey("EUR"), "EUR-IR");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    // The mapping, the currency and how to add it; the entries it holds are
    // kept in the example.
    for (const std::string text : {"eur", "USD"}) {
        EXPECT_RAISES(mapping.getIrUnderlyingKey(text),
                      "Exception Cannot find currency " + text +
                          " in currency DefaultCurrencyMapping. The mapping 'DefaultDiscountMapping_DEFAULT' holds EUR "
                          "(letter case counts); add " +
                          text +
                          " with the id of its DiscountCurve in the market data, e.g. env.addObject("
                          "DefaultCurrencyMapping('DefaultDiscountMapping_DEFAULT', {'EUR': 'EUR-IR', '" +
                          text + "': '<curve id>'}))");
    }
    const DefaultCurrencyMapping empty("M", {});
    EXPECT_RAISES(empty.getIrUnderlyingKey("USD"),
                  "Exception Cannot find currency USD in currency DefaultCurrencyMapping. The mapping 'M' holds no "
                  "currency (letter case counts); add USD with the id of its DiscountCurve in the market data, e.g. "
                  "env.addObject(DefaultCurrencyMapping('M', {'USD': '<curve id>'}))");
}

}  // namespace ConfigurationMappingTestUnit
}  // namespace
