#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "support/ErrorText.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace Black76PricingDataTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kRef = time_from_string("2024-01-02 00:00:00");

std::shared_ptr<Black76PricingData> fullData(double spot = 100.0, double strike = 100.0, double ratio = 1.0) {
    auto d = std::make_shared<Black76PricingData>();
    d->valDate = kRef;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = std::make_shared<EuropeanVanillaSpecification>(
        "OPT1", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Call,
        time_from_string("2025-01-02 00:00:00"), strike, ratio, "", 0, 0, EuropeanVanillaSpecification::StringMap(),
        "EUROPEAN_PV");
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, 0.02, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kRef, spot, ir, nullptr, nullptr, nullptr, true);
    d->vol = std::make_shared<VolatilitySurface>("VOL", kRef, fwd, DayCounter::Act365Fixed, 0.25);
    d->dsc = ir;
    // A derived parameter, to see that the most-derived class comes back.
    d->param = std::make_shared<PdePricingParameter>("P");
    return d;
}

}  // namespace

TEST(Black76PricingData, DefaultsAndValidationOrder) {
    Black76PricingData d;
    EXPECT_EQ(d.pricer, "Black76Pricer");
    EXPECT_EQ(d.getClassName(), "BasePricingData");
    EXPECT_RAISES(d.validate(), "Assertion failed PricingRequest must not be null!");
    auto full = fullData();
    // Each member missing in turn, with every later one missing too.
    const struct {
        int keep;
        std::string message;
    } cases[] = {{0, "spec must not be null!"}, {1, "vol must not be null!"}, {2, "dsc must not be null!"},
                 {3, "param must not be null!"}};
    for (const auto& c : cases) {
        Black76PricingData partial;
        partial.pricingRequest = full->pricingRequest;
        if (c.keep > 0) partial.spec = full->spec;
        if (c.keep > 1) partial.vol = full->vol;
        if (c.keep > 2) partial.dsc = full->dsc;
        EXPECT_RAISES(partial.validate(), "Assertion failed " + c.message);
    }
    full->validate();
}

TEST(Black76PricingData, DumpKeepsTheMostDerivedClasses) {
    TessrinTest::TempDir dir;
    const auto d = fullData();
    BasePricingData::writeJSON(d, dir.file("b76.json"));
    const auto back = std::dynamic_pointer_cast<Black76PricingData>(BasePricingData::readJSON(dir.file("b76.json")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pricer, "Black76Pricer");
    EXPECT_EQ(back->valDate, kRef);
    ASSERT_TRUE(back->spec && back->vol && back->dsc && back->param);
    EXPECT_EQ(back->spec->getStrike(), 100.0);
    EXPECT_NE(std::dynamic_pointer_cast<const PdePricingParameter>(back->param), nullptr);
    const ptime expiry = time_from_string("2025-01-02 00:00:00");
    EXPECT_DOUBLE_EQ(back->vol->calcImpliedVol(kRef, expiry, 1.0), 0.25);
    EXPECT_DOUBLE_EQ(back->dsc->value(kRef, expiry), d->dsc->value(kRef, expiry));
    back->validate();

    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<Black76PricingData>(d);
    ASSERT_TRUE(copy && copy->vol);
    EXPECT_DOUBLE_EQ(copy->vol->calcImpliedVol(kRef, expiry, 1.0), 0.25);
}

TEST(Black76PricingData, ADumpWithTermsThatCannotBePricedIsRefused) {
    // A dump whose forward curve holds a negative spot is refused when read,
    // as the curve's constructor refuses it; what the curve accepts and the
    // pricer cannot price, the pricer refuses instead of returning a negative
    // price or a NaN.
    TessrinTest::TempDir dir;
    const struct {
        double spot, strike, ratio;
        std::string message;
    } cases[] = {
        {-100.0, 100.0, 1.0, "the spot of UDL must be a positive finite number, got -100."},
        {0.0, 100.0, 1.0, "the spot of UDL must be a positive finite number, got 0."},
        {100.0, 100.0, -1.0, "the share ratio must be a finite number not below 0, got -1."},
        {100.0, -1.0, 1.0, "the strike must be a finite number not below 0, got -1."},
    };
    for (const auto& c : cases) {
        // The curve refuses a spot below zero when it is built, so the spot is
        // put into the file the way an edited dump would carry it.
        BasePricingData::writeJSON(fullData(100.0, c.strike, c.ratio), dir.file("bad.json"));
        std::string text;
        {
            std::ifstream in(dir.file("bad.json"));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string written = "\"refSpot_\": 100.0";
        const auto at = text.find(written);
        ASSERT_NE(at, std::string::npos);
        std::ostringstream spot;
        spot << "\"refSpot_\": " << std::fixed << c.spot;
        text.replace(at, written.size(), spot.str());
        {
            std::ofstream out(dir.file("bad.json"), std::ios::trunc);
            out << text;
        }
        if (c.spot < 0.0) {
            // The curve's own check, after the file.
            EXPECT_RAISES(BasePricingData::readJSON(dir.file("bad.json")),
                          "JSON file '" + dir.file("bad.json") +
                              "': Exception Spot -100 of a forward curve must not be negative");
            continue;
        }
        const auto back = BasePricingData::readJSON(dir.file("bad.json"));
        back->validate();
        PricingResults res;
        EXPECT_RAISES(Black76Pricer().priceImpl(res, back), "Exception Black76Pricer::price: OPT1: " + c.message);
    }
}

}  // namespace Black76PricingDataTestUnit
}  // namespace
