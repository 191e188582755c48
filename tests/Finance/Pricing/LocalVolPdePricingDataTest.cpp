#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/json.hpp>
#include <rapidjson/document.h>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/ComboPricingData.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Utilities/Clonable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolPdePricingDataTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kRef = time_from_string("2024-01-02 00:00:00");
const ptime kExpiry = time_from_string("2025-06-30 00:00:00");

// A down-and-out call on SX5E with a rebate of 5 paid at expiry.
std::shared_ptr<const BarrierSpecification> downAndOut() {
    auto rebate = std::make_shared<BarrierPayoff>("REBATE", kExpiry, nullptr, std::make_shared<PayoffStructure>(5.0));
    auto down = std::make_shared<BarrierDefinition>(time_from_string("2024-03-01 00:00:00"), kExpiry, rebate, 80.0,
                                                    true);
    return std::make_shared<BarrierSpecification>(
        "DAO", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, "SX5E", kExpiry,
        std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{down}),
        std::make_shared<PayoffStructure>(OptionType::Call, 100.0), 1.0, nullptr, "", 0, 0,
        BaseSpecification::StringMap(), "BARRIER_OTHER");
}

std::shared_ptr<const VolatilitySurface> surface(const std::string& id, double sigma) {
    auto ir = std::make_shared<DiscountCurve>(id + "-IR", kRef, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kRef, 100.0, ir, nullptr, nullptr, nullptr, true);
    return std::make_shared<VolatilitySurface>(id, kRef, fwd, DayCounter::Act365Fixed, sigma);
}

std::shared_ptr<LocalVolPdePricingData> quantoData() {
    auto d = std::make_shared<LocalVolPdePricingData>();
    d->valDate = kRef;
    auto request = std::make_shared<PricingRequest>();
    request->setVega(true);
    d->pricingRequest = request;
    d->spec = downAndOut();
    d->vol = surface("VOL", 0.25);
    d->dsc = std::make_shared<DiscountCurve>("DSC", kRef, 0.02, DayCounter::Act365Fixed);
    auto param = std::make_shared<PdePricingParameter>("PDE");
    param->nSpotSteps = 321;
    param->splineLambda = 0.125;
    d->param = param;
    d->fxVol = surface("FXVOL", 0.1);
    d->qtoCorr = -0.3;
    return d;
}

// The six own members of the data read back as they were written.
void expectSameMembers(const LocalVolPdePricingData& back, const LocalVolPdePricingData& d) {
    EXPECT_EQ(back.getClassName(), "LocalVolPdePricingData");
    EXPECT_EQ(back.pricer, "LocalVolPdePricer");
    EXPECT_EQ(back.valDate, d.valDate);
    ASSERT_TRUE(back.pricingRequest);
    EXPECT_TRUE(back.pricingRequest->vega_);
    ASSERT_TRUE(back.spec && back.vol && back.dsc && back.param);
    EXPECT_EQ(back.spec->getObjectId(), "DAO");
    EXPECT_EQ(back.spec->getUdlId(), "SX5E");
    ASSERT_EQ(back.spec->getBarriers()->getDownBarriers().size(), 1u);
    EXPECT_EQ(back.spec->getBarriers()->getDownBarriers()[0]->getLevel(), 80.0);
    EXPECT_EQ(back.vol->getObjectId(), "VOL");
    EXPECT_DOUBLE_EQ(back.vol->calcImpliedVol(kRef, kExpiry, 1.0), 0.25);
    EXPECT_EQ(back.vol->getForwardCurve()->value(kRef, kExpiry), d.vol->getForwardCurve()->value(kRef, kExpiry));
    EXPECT_EQ(back.dsc->value(kRef, kExpiry), d.dsc->value(kRef, kExpiry));
    EXPECT_EQ(back.param->getObjectId(), "PDE");
    EXPECT_EQ(back.param->nSpotSteps, 321u);
    EXPECT_EQ(back.param->splineLambda, 0.125);
    if (d.fxVol) {
        ASSERT_TRUE(back.fxVol);
        EXPECT_EQ(back.fxVol->getObjectId(), "FXVOL");
        EXPECT_DOUBLE_EQ(back.fxVol->calcImpliedVol(kRef, kExpiry, 1.0), 0.1);
    } else {
        EXPECT_FALSE(back.fxVol);
    }
    EXPECT_EQ(back.qtoCorr, d.qtoCorr);
    back.validate();
}

std::string fileText(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(LocalVolPdePricingData, Defaults) {
    const LocalVolPdePricingData d;
    EXPECT_EQ(d.pricer, "LocalVolPdePricer");
    EXPECT_EQ(d.getClassName(), "LocalVolPdePricingData");
    EXPECT_TRUE(d.valDate.is_not_a_date_time());
    EXPECT_FALSE(d.pricingRequest);
    ASSERT_TRUE(d.fixingMap_);
    EXPECT_FALSE(d.spec || d.vol || d.dsc || d.param || d.fxVol);
    EXPECT_EQ(d.qtoCorr, 0.0);
}

TEST(LocalVolPdePricingData, ValidationNamesTheFirstMissingMember) {
    const auto full = quantoData();
    LocalVolPdePricingData none;
    EXPECT_RAISES(none.validate(), "Assertion failed PricingRequest must not be null!");
    // Each row leaves out one member and keeps every other: the message names
    // the first missing one in the order spec, vol, dsc, param.
    const struct {
        const char* missing;
        std::string message;
    } cases[] = {{"spec", "spec must not be null!"},
                 {"vol", "vol must not be null!"},
                 {"dsc", "dsc must not be null!"},
                 {"param", "param must not be null!"},
                 {"spec and param", "spec must not be null!"},
                 {"vol and dsc", "vol must not be null!"},
                 {"dsc and param", "dsc must not be null!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        LocalVolPdePricingData d = *full;
        const std::string missing = c.missing;
        if (missing.find("spec") != std::string::npos) d.spec.reset();
        if (missing.find("vol") != std::string::npos) d.vol.reset();
        if (missing.find("dsc") != std::string::npos) d.dsc.reset();
        if (missing.find("param") != std::string::npos) d.param.reset();
        EXPECT_RAISES(d.validate(), "Assertion failed " + c.message);
        const std::string what = TessrinTest::quietErrorOf([&] { d.validate(); });
        EXPECT_NE(what.find("LocalVolPdePricingData.cpp"), std::string::npos) << what;
    }
    // A correlation read from a file or set from Python must be a number in
    // [-1, 1]; the bounds themselves are correlations.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1.5, -1.0000001, -1e300}) {
        LocalVolPdePricingData d = *full;
        d.qtoCorr = bad;
        EXPECT_RAISES(d.validate(), "Assertion failed qtoCorr must be a finite number in [-1, 1]!");
    }
    for (double good : {-1.0, 1.0}) {
        LocalVolPdePricingData d = *full;
        d.qtoCorr = good;
        d.validate();
    }
    // fxVol and qtoCorr are optional: a product that is not quanto validates.
    LocalVolPdePricingData plain = *full;
    plain.fxVol.reset();
    plain.qtoCorr = 0.0;
    plain.validate();
    full->validate();
}

// The persisted form written by hand: the base part under "value0", then the
// six members in declaration order, empty pointers in the empty form.
TEST(LocalVolPdePricingData, PersistedFormMatchesTheSample) {
    auto d = std::make_shared<LocalVolPdePricingData>();
    d->valDate = kRef;
    d->qtoCorr = -0.25;
    const std::string sample =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::LocalVolPdePricingData",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("value0":{"cereal_class_version":0,"value0":{"cereal_class_version":0},)"
        R"("valDate":{"Date":"20240102T000000"},"pricingRequest":{"polymorphic_id":0},)"
        R"("pricer":"LocalVolPdePricer","fixingMap_":{"ptr_wrapper":{"id":2147483650,"data":{)"
        R"("cereal_class_version":0,"fixings_":[]}}}},)"
        R"("spec":{"polymorphic_id":0},"vol":{"polymorphic_id":0},"dsc":{"polymorphic_id":0},)"
        R"("param":{"polymorphic_id":0},"fxVol":{"polymorphic_id":0},"qtoCorr":-0.25}}}})";
    const std::shared_ptr<const BasePricingData> base = d;
    EXPECT_EQ(TessrinTest::compactJson(TessrinTest::jsonText(base)), sample);

    const auto back = std::dynamic_pointer_cast<const LocalVolPdePricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(sample));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pricer, "LocalVolPdePricer");
    EXPECT_EQ(back->valDate, kRef);
    EXPECT_FALSE(back->pricingRequest || back->spec || back->vol || back->dsc || back->param || back->fxVol);
    EXPECT_EQ(back->qtoCorr, -0.25);

    // A file naming another pricer keeps that name: the archive supplies it.
    std::string other = sample;
    other.replace(other.find("\"LocalVolPdePricer\""), 19, "\"MyPricer\"");
    EXPECT_EQ(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(other)->pricer, "MyPricer");
    // A missing member is the archive's error.
    std::string short_ = sample;
    short_.replace(short_.find(",\"qtoCorr\":-0.25"), 16, "");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(short_),
                           "JSON Parsing failed - provided NVP (qtoCorr) not found");
}

TEST(LocalVolPdePricingData, KeyOrderWithRealMembers) {
    const std::shared_ptr<const BasePricingData> d = quantoData();
    const std::string text = TessrinTest::jsonText(d);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    const auto& data = doc["v"]["ptr_wrapper"]["data"];
    std::vector<std::string> keys;
    for (auto m = data.MemberBegin(); m != data.MemberEnd(); ++m) keys.push_back(m->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"cereal_class_version", "value0", "spec", "vol", "dsc", "param",
                                              "fxVol", "qtoCorr"}));
    EXPECT_TRUE(data["spec"]["ptr_wrapper"]["data"].HasMember("barriers_"));
    EXPECT_EQ(data["param"]["ptr_wrapper"]["data"]["nSpotSteps"].GetUint64(), 321u);
    EXPECT_TRUE(data["fxVol"]["ptr_wrapper"]["data"].HasMember("MarketDataObject"));
    EXPECT_EQ(data["qtoCorr"].GetDouble(), -0.3);
}

TEST(LocalVolPdePricingData, JsonAndBinaryRoundTrips) {
    const auto quanto = quantoData();
    auto plain = quantoData();
    plain->fxVol.reset();
    plain->qtoCorr = 0.0;
    for (const auto& d : {quanto, plain}) {
        SCOPED_TRACE(d->fxVol ? "quanto" : "not quanto");
        const std::shared_ptr<const BasePricingData> base = d;
        const std::string text = TessrinTest::jsonText(base);
        const auto fromJson = std::dynamic_pointer_cast<const LocalVolPdePricingData>(
            TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(text));
        ASSERT_TRUE(fromJson);
        expectSameMembers(*fromJson, *d);
        const auto fromBinary =
            std::dynamic_pointer_cast<const LocalVolPdePricingData>(TessrinTest::binaryRoundTrip(base));
        ASSERT_TRUE(fromBinary);
        expectSameMembers(*fromBinary, *d);
        const auto clone = Zureduzad::Utilities::Clonable::cloneObject<LocalVolPdePricingData>(d);
        ASSERT_TRUE(clone);
        expectSameMembers(*clone, *d);
    }
    // A surface that is both vol and fxVol is written once and read back shared.
    auto shared = quantoData();
    shared->fxVol = shared->vol;
    const std::shared_ptr<const BasePricingData> base = shared;
    const std::string compact = TessrinTest::compactJson(TessrinTest::jsonText(base));
    EXPECT_EQ(compact.find("\"objId_\":\"VOL\""), compact.rfind("\"objId_\":\"VOL\""));
    const auto back = std::dynamic_pointer_cast<const LocalVolPdePricingData>(TessrinTest::binaryRoundTrip(base));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->vol, back->fxVol);
}

// The dump the framework writes when the request asks for it reads back as
// local-volatility PDE data with every member.
TEST(LocalVolPdePricingData, FrameworkDumpLoadsBackAsItself) {
    TessrinTest::InTempFolder folder;
    auto d = quantoData();
    auto request = std::make_shared<PricingRequest>();
    request->setVega(true);
    request->setPricingData(true);
    d->pricingRequest = request;
    PricingResults results;
    results.insId_ = "DAO";
    // Whether the pricer prices or fails, the requested dump is written first.
    TessrinTest::quietErrorOf([&] { BasePricer::price(results, d); });
    const std::string file = folder.dir().file("LocalVolPdePricer_DAO_20240102T000000.json");
    ASSERT_FALSE(fileText(file).empty());
    const auto back = std::dynamic_pointer_cast<LocalVolPdePricingData>(BasePricingData::readJSON(file));
    ASSERT_TRUE(back);
    expectSameMembers(*back, *d);
    EXPECT_TRUE(back->pricingRequest->pricingData_);
}

namespace {

std::shared_ptr<const ComboSpecification> comboOf(const ComboSpecification::Members& members) {
    return std::make_shared<ComboSpecification>("COMBO", members, std::vector<double>(members.size(), 1.0),
                                                BaseSpecification::StringMap(), "COMBO");
}

std::shared_ptr<const EuropeanVanillaSpecification> european() {
    return std::make_shared<EuropeanVanillaSpecification>(
        "E1", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "SX5E", OptionType::Put, kExpiry, 90.0,
        1.0, "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
}

}  // namespace

// Local-volatility PDE data of a combination: each element gets its member as
// its product and is shared, not copied.
TEST(LocalVolPdePricingDataInCombo, ConstructorSharesTheElementsAndSetsTheirProducts) {
    const auto barrier = downAndOut();
    const auto combo = comboOf({barrier, european()});
    auto first = quantoData();
    first->spec.reset();
    auto second = quantoData();
    second->valDate = kExpiry;
    const ComboPricingData data(combo, {first, second});
    EXPECT_EQ(data.pricer, "ComboPricer");
    EXPECT_EQ(data.spec, combo);
    EXPECT_EQ(data.valDate, kRef);
    EXPECT_EQ(data.pricingRequest, first->pricingRequest);
    ASSERT_EQ(data.pricingData.size(), 2u);
    EXPECT_EQ(data.pricingData[0], first);
    EXPECT_EQ(data.pricingData[1], second);
    EXPECT_EQ(first->spec, barrier);
    EXPECT_FALSE(second->spec) << "a European member is no barrier specification";
    EXPECT_EQ(data.getLocalVolPdePricingData(), (std::vector<std::shared_ptr<LocalVolPdePricingData>>{first, second}));

    // Fewer elements than members: the later members have no data yet.
    const ComboPricingData part(comboOf({barrier, barrier}), {second});
    EXPECT_EQ(second->spec, barrier);
    EXPECT_EQ(part.pricingData.size(), 1u);
    EXPECT_RAISES(part.validate(),
                  "Assertion failed pricingData must have the same size as the number of combo constituents!");
}

TEST(LocalVolPdePricingDataInCombo, ConstructorRefusals) {
    const auto combo = comboOf({downAndOut()});
    auto d = quantoData();
    const auto kept = d->spec;
    const struct {
        const char* name;
        std::shared_ptr<const ComboSpecification> spec;
        std::vector<std::shared_ptr<LocalVolPdePricingData>> data;
        std::string message;
    } cases[] = {
        {"no combination", nullptr, {}, "_spec must not be null"},
        {"no combination, data", nullptr, {d}, "_spec must not be null"},
        {"no data", combo, {}, "_pricingData must not be empty"},
        {"more data than members", combo, {d, quantoData()},
         "_pricingData has more elements (2) than _spec has constituents (1)"},
        {"an empty element", comboOf({downAndOut(), downAndOut()}), {d, nullptr}, "_pricingData[1] must not be null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RAISES(ComboPricingData(c.spec, c.data), "Assertion failed " + c.message);
        EXPECT_EQ(d->spec, kept) << "nothing changes before the checks pass";
    }
}

TEST(LocalVolPdePricingDataInCombo, ElementsOfAnotherClassAreRefused) {
    ComboPricingData empty;
    EXPECT_TRUE(empty.getLocalVolPdePricingData().empty());
    ComboPricingData mixed;
    mixed.addPricingData(quantoData());
    mixed.addPricingData(std::make_shared<Black76PricingData>());
    const std::string message =
        "Exception Combo contains at least one element of other type then LocalVolPdePricingData.";
    EXPECT_RAISES(mixed.getLocalVolPdePricingData(), message);
    ComboPricingData withHole;
    withHole.addPricingData(nullptr);
    EXPECT_RAISES(withHole.getLocalVolPdePricingData(), message);
}

}  // namespace LocalVolPdePricingDataTestUnit
}  // namespace
