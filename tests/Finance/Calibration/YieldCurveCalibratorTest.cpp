// The yield-curve calibration: the road from a quote table to curves, the
// order in which curves are built, its errors, and dumps replayed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <cereal/archives/json.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/BootstrapSwap.h"
#include "Finance/Calibration/YieldCurveCalibRequest.h"
#include "Finance/Calibration/YieldCurveCalibrationData.h"
#include "Finance/Calibration/YieldCurveCalibrationResult.h"
#include "Finance/Calibration/YieldCurveCalibrator.h"
#include "Finance/Calibration/YieldCurveFixture.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace YieldCurveCalibratorTestUnit {

using namespace YieldCurveTest;
using namespace Zureduzad::Finance;
namespace Interp = Zureduzad::Numerics::Interpolation;
namespace Extrap = Zureduzad::Numerics::Extrapolation;
typedef YieldCurveCalibrator::CurveBootstrapParameters CurveSettings;

class NoSpotsForCurves : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

CurveSettings settings(const std::string& base = "") {
    CurveSettings s;
    s.dcType_ = DayCounter::Act365Fixed;
    s.interType_ = Interp::LINEARLOG;
    s.extraType_ = Extrap::LINEARLOG;
    s.baseCurveName_ = base;
    return s;
}

std::shared_ptr<YieldCurveCalibRequest> request(const YieldCurveCalibrator::CurveParams& curves, int setId = 7,
                                                bool dump = false) {
    auto r = std::make_shared<YieldCurveCalibRequest>();
    r->calibrationSetId_ = setId;
    r->paramId_ = YieldCurveCalibrationParameter::defaultName;
    r->curveParams_ = std::make_shared<YieldCurveCalibrator::CurveParams>(curves);
    r->calibrationData_ = dump;
    return r;
}

struct YieldCurveRoad : ::testing::Test {
    YieldCurveRoad() { store->addObject(std::const_pointer_cast<IrQuoteTable>(market.table())); }

    const TwoCurveMarket market;
    std::shared_ptr<InMemoryInterface> store = calendarStore();
    std::shared_ptr<InMemoryInterface> env = std::make_shared<InMemoryInterface>(false);
    MarketDataManager marketData{store, env, std::make_shared<NoSpotsForCurves>(), market.date};
    ParameterManager parameters;
    CalibrationStorage storage;
    const YieldCurveCalibrator::CurveParams twoCurves{{"DSC", settings()}, {"FWD", settings()}};

    std::shared_ptr<YieldCurveCalibrationResult> calibrate(const std::shared_ptr<YieldCurveCalibRequest>& r) {
        return std::dynamic_pointer_cast<YieldCurveCalibrationResult>(
            BaseCalibrator::calibrate(storage, market.date, marketData, parameters, r, nullptr));
    }
    std::shared_ptr<YieldCurveCalibrationData> gather(const std::shared_ptr<YieldCurveCalibRequest>& r) {
        return std::dynamic_pointer_cast<YieldCurveCalibrationData>(
            YieldCurveCalibrator().getCalibrationData(storage, market.date, marketData, parameters, r, nullptr));
    }
    YieldCurveCalibrator::Instruments instruments() const {
        const auto all = market.table()->getBootstrapInstruments(market.date.date(), *store);
        return YieldCurveCalibrator::Instruments(all->begin(), all->end());
    }
};

TEST_F(YieldCurveRoad, CurvesFromAQuoteTableRepriceTheirQuotes) {
    const auto result = calibrate(request(twoCurves));
    ASSERT_TRUE(result && result->curves_);
    EXPECT_EQ(result->getObjectId(), "CalibResult_DEFAULT");
    EXPECT_EQ(result->getClassName(), "YieldCurveCalibrationResult");
    ASSERT_EQ(result->curves_->size(), 2u);
    const auto dsc = result->curves_->at("DSC");
    const auto fwd = result->curves_->at("FWD");
    EXPECT_EQ(dsc->getObjectId(), "DSC");
    EXPECT_EQ(dsc->getNodeDates().size(), 5u);   // four deposits
    EXPECT_EQ(fwd->getNodeDates().size(), 11u);  // ten swaps
    // Every instrument at its mid within the default tolerance (1e-8 in the
    // zero rate, and a quote moves by less than twice the zero rate here).
    const double tolerance = YieldCurveCalibrationParameter().tolerance;
    for (const auto& entry : instruments())
        EXPECT_NEAR(entry.second->getQuote(market.date, {dsc, fwd}), market.mids.at(entry.first), 2 * tolerance)
            << entry.first;
    // Projection differs from discounting: the curves are not the same.
    EXPECT_NE(fwd->value(market.date, at(2029, 1, 2)), dsc->value(market.date, at(2029, 1, 2)));
}

TEST_F(YieldCurveRoad, ReplayedDumpGivesTheSameCurvesBitForBit) {
    TessrinTest::InTempFolder folder;
    const auto first = calibrate(request(twoCurves, 7, true));
    ASSERT_TRUE(first);
    const auto files = folder.dir().files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), "YieldCurveCalibrator_20240102T000000_CalibRequest_DEFAULT.json");
    const auto data = BaseCalibrationData::readJSON(files.front());
    ASSERT_TRUE(std::dynamic_pointer_cast<YieldCurveCalibrationData>(data));
    const auto again = std::dynamic_pointer_cast<YieldCurveCalibrationResult>(BaseCalibrator::calibrate(data));
    ASSERT_TRUE(again && again->curves_);
    ASSERT_EQ(again->curves_->size(), first->curves_->size());
    for (const auto& entry : *first->curves_) {
        const auto& replayed = again->curves_->at(entry.first);
        EXPECT_EQ(replayed->getNodeDates(), entry.second->getNodeDates()) << entry.first;
        const auto& a = replayed->getNodeValues();
        const auto& b = entry.second->getNodeValues();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << entry.first;
    }
}

TEST_F(YieldCurveRoad, GatheringKeepsQuotedInstrumentsOnly) {
    // A swap without an ask and a deposit without any quote row.
    TwoCurveMarket partial;
    partial.quotes[5].ask = "";
    partial.tables.deposits.push_back(depositRow("DEP_12M", "12M"));
    store->addObject(std::const_pointer_cast<IrQuoteTable>(partial.table("-5")));
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto data = gather(request(twoCurves, -5));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->instruments.size(), 13u);
    EXPECT_EQ(data->quotes.size(), 13u);
    EXPECT_FALSE(data->instruments.count("DEP_12M"));
    EXPECT_FALSE(data->instruments.count(partial.quotes[5].id));
    EXPECT_TRUE(contains(log.text(), "No quote found for DEP_12M")) << log.text();
    EXPECT_TRUE(contains(log.text(), "No quote found for " + partial.quotes[5].id)) << log.text();
    EXPECT_EQ(data->quotes.at("DEP_3M"), market.mids.at("DEP_3M"));
    EXPECT_EQ(data->calDate, market.date);
    EXPECT_EQ(data->param->getObjectId(), "YieldCurveCalibrationParameter_DEFAULT");
    EXPECT_TRUE(data->calibrator.empty());  // the road names it

    // Lookups that fail: no table of that number, a request of another class.
    EXPECT_RAISES(gather(request(twoCurves, 8)),
                  "Exception No object with id 8 and object type IR_QUOTE_TABLE could be found.");
    auto noParameter = request(twoCurves);
    noParameter->paramId_ = "NOPE";
    EXPECT_RAISES(gather(noParameter),
                  "Exception No object with id NOPE and object type CALIBRATION_PARAMETER could be found.");
    EXPECT_RAISES(YieldCurveCalibrator().getCalibrationData(storage, market.date, marketData, parameters, nullptr,
                                                            nullptr),
                  "Exception Cannot cast calibration request to yield curve calibration request.");
}

TEST_F(YieldCurveRoad, CurvesAreBuiltInDependencyOrder) {
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    const auto result = YieldCurveCalibrator().calibrateImpl(market.date, instruments(), twoCurves,
                                                             std::make_shared<YieldCurveCalibrationParameter>(),
                                                             market.mids);
    const std::string text = log.text();
    // Pass 1 can build DSC only: every swap names two curves not yet built.
    EXPECT_LT(text.find("Next curve: DSC"), text.find("Next curve: FWD")) << text;
    EXPECT_TRUE(contains(text, "Bootstraping 2 curves\n")) << text;
    EXPECT_TRUE(contains(text, "Number of instruments: 10\n")) << text;
    EXPECT_TRUE(contains(text, "instrument DEP_1M, quote 0.03")) << text;

    // Two independent curves: the one with the later instrument comes first.
    auto independent = instruments();
    for (auto& entry : independent)
        if (entry.first.compare(0, 4, "IRS_") == 0) {
            const auto* swap = dynamic_cast<const BootstrapInstrumentFromSpec*>(entry.second.get());
            entry.second = std::make_shared<const BootstrapSwap>(
                swap->getSpecification(), BootstrapInstrument::CurveMapping{{"discount", "FWD"}, {"forward", "FWD"}});
        }
    TessrinTest::LogCapture log2(Zureduzad::DEBUG);
    const auto both = YieldCurveCalibrator().calibrateImpl(market.date, independent, twoCurves,
                                                           std::make_shared<YieldCurveCalibrationParameter>(),
                                                           market.mids);
    EXPECT_LT(log2.text().find("Next curve: FWD"), log2.text().find("Next curve: DSC")) << log2.text();
    EXPECT_EQ(both->curves_->size(), 2u);
}

TEST_F(YieldCurveRoad, BaseCurveIsBuiltFirstAndShiftsTheCurve) {
    YieldCurveCalibrator::CurveParams params{{"DSC", settings()}, {"FWD", settings("DSC")}};
    const auto result = YieldCurveCalibrator().calibrateImpl(market.date, instruments(), params,
                                                             std::make_shared<YieldCurveCalibrationParameter>(),
                                                             market.mids);
    EXPECT_TRUE(std::dynamic_pointer_cast<DiscountCurveShifted>(result->curves_->at("FWD")));
    EXPECT_FALSE(std::dynamic_pointer_cast<DiscountCurveShifted>(result->curves_->at("DSC")));
}

TEST_F(YieldCurveRoad, ConfigurationErrors) {
    const auto param = std::make_shared<YieldCurveCalibrationParameter>();
    const YieldCurveCalibrator calibrator;
    const auto all = instruments();
    YieldCurveCalibrator::Instruments deposits;
    for (const auto& entry : all)
        if (entry.first.compare(0, 4, "DEP_") == 0) deposits.insert(entry);
    struct Case {
        const char* what;
        YieldCurveCalibrator::Instruments instruments;
        YieldCurveCalibrator::CurveParams curves;
        ptime date;
        std::string error;
    };
    const ptime late = at(2040, 1, 2);
    const std::vector<Case> cases{
        {"curve not in the settings", all, {}, market.date,
         "Exception Curve DSC mapped in instrument DEP_1M, but not contained in calibration set."},
        {"curve based on itself", all, {{"DSC", settings("DSC")}, {"FWD", settings()}}, market.date,
         "Exception Wrong curve configuration."},
        {"curves based on each other", all, {{"DSC", settings("FWD")}, {"FWD", settings("DSC")}}, market.date,
         "Exception Wrong curve configuration."},
        {"curve no instrument names", deposits, {{"DSC", settings()}, {"XXX", settings()}}, market.date,
         "Exception Wrong curve configuration."},
        {"no instruments", {}, {{"DSC", settings()}}, market.date, "Exception Wrong curve configuration."},
        {"every instrument ends before the date", deposits, {{"DSC", settings()}}, late,
         "Exception Wrong curve configuration: no instrument of the curves left to build ends after the "
         "calibration date 20400102T000000."},
    };
    for (const Case& c : cases)
        EXPECT_RAISES(calibrator.calibrateImpl(c.date, c.instruments, c.curves, param, market.mids), c.error)
            << c.what;

    // Nothing to build: an empty result.
    EXPECT_TRUE(calibrator.calibrateImpl(market.date, {}, {}, param, {})->curves_->empty());
    // Inputs from a damaged file or a direct call.
    auto withoutQuote = market.mids;
    withoutQuote.erase("DEP_3M");
    EXPECT_RAISES(calibrator.calibrateImpl(market.date, deposits, {{"DSC", settings()}}, param, withoutQuote),
                  "Exception No quote given for instrument DEP_3M.");
    EXPECT_RAISES(calibrator.calibrateImpl(market.date, deposits, {{"DSC", settings()}}, nullptr, market.mids),
                  "Exception No yield curve calibration parameter given.");
    auto withEmpty = deposits;
    withEmpty["DEP_1M"] = nullptr;
    EXPECT_RAISES(calibrator.calibrateImpl(market.date, withEmpty, {{"DSC", settings()}}, param, market.mids),
                  "Exception Instrument DEP_1M holds no instrument.");

    // Data and requests of the wrong kind, or without curves.
    EXPECT_RAISES(calibrator.calibrateImpl(std::shared_ptr<const BaseCalibrationData>()),
                  "Exception Cannot cast calibration data to yield curve calibration data.");
    auto data = std::make_shared<YieldCurveCalibrationData>();
    EXPECT_RAISES(calibrator.calibrateImpl(data),
                  "Exception Cannot cast calibration request to yield curve calibration request.");
    auto bare = std::make_shared<YieldCurveCalibRequest>();
    data->calibrationRequest = bare;
    EXPECT_RAISES(calibrator.calibrateImpl(data), "Exception The yield curve calibration request names no curves.");
}

TEST(YieldCurveCalibrationInputs, DefaultsAndPersistedForms) {
    const YieldCurveCalibRequest r;
    EXPECT_EQ(r.getObjectId(), "CalibRequest_DEFAULT");
    EXPECT_EQ(r.getClassName(), "YieldCurveCalibRequest");
    EXPECT_EQ(r.calibrationType_, "YIELDCURVES");
    EXPECT_EQ(r.getObjectType(), Zureduzad::Utilities::ObjectType::YC_CAL_REQUEST);
    EXPECT_EQ(r.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::REQUEST);
    EXPECT_EQ(r.calibrationSetId_, 0);
    EXPECT_TRUE(r.paramId_.empty());
    EXPECT_FALSE(r.curveParams_);

    const YieldCurveCalibrationData d;
    EXPECT_TRUE(d.calDate.is_not_a_date_time());
    EXPECT_TRUE(d.calibrator.empty());
    EXPECT_FALSE(d.calibrationRequest);
    EXPECT_TRUE(d.quotes.empty() && d.instruments.empty());
    EXPECT_FALSE(d.param);
    EXPECT_EQ(d.getClassName(), "YieldCurveCalibrationData");

    // A request without curves writes the pointer id 0, one with an empty map "data": [].
    const std::shared_ptr<const CalibrationRequest> none = std::make_shared<YieldCurveCalibRequest>();
    const std::string noneText = TessrinTest::jsonText(none);
    EXPECT_TRUE(contains(noneText, "\"polymorphic_name\": \"Finance::YieldCurveCalibRequest\"")) << noneText;
    EXPECT_TRUE(contains(noneText, "\"curveParams_\": {\n")) << noneText;
    EXPECT_TRUE(contains(noneText, "\"id\": 0")) << noneText;
    auto withCurves = std::make_shared<YieldCurveCalibRequest>();
    withCurves->calibrationSetId_ = -5;
    withCurves->curveParams_ = std::make_shared<YieldCurveCalibrator::CurveParams>();
    EXPECT_TRUE(contains(TessrinTest::jsonText(withCurves), "\"data\": []"));
    (*withCurves->curveParams_)["FWD"] = settings("DSC");
    (*withCurves->curveParams_)["FWD"].interType_ = Interp::LINEAR;
    const std::string text = TessrinTest::jsonText(withCurves);
    EXPECT_TRUE(contains(text, "\"dcType_\": 2,\n")) << text;
    EXPECT_TRUE(contains(text, "\"interType_\": 1,\n")) << text;
    EXPECT_TRUE(contains(text, "\"baseCurveName_\": \"DSC\"")) << text;
    const auto back = TessrinTest::binaryRoundTrip(std::shared_ptr<YieldCurveCalibRequest>(withCurves));
    ASSERT_TRUE(back && back->curveParams_);
    EXPECT_EQ(back->calibrationSetId_, -5);
    EXPECT_EQ(back->curveParams_->at("FWD").interType_, Interp::LINEAR);
    EXPECT_EQ(back->curveParams_->at("FWD").baseCurveName_, "DSC");

    // The parameter to the last bit, and written with the declared-type flag inside data.
    auto param = std::make_shared<YieldCurveCalibrationParameter>();
    param->tolerance = 0.1 + 0.2;
    param->maxIterations = 7;
    const auto paramBack = TessrinTest::binaryRoundTrip(std::shared_ptr<YieldCurveCalibrationParameter>(param));
    EXPECT_EQ(paramBack->tolerance, param->tolerance);
    EXPECT_EQ(paramBack->maxIterations, 7u);
    auto data = std::make_shared<YieldCurveCalibrationData>();
    data->param = param;
    const std::string dataText = TessrinTest::jsonText(std::shared_ptr<const BaseCalibrationData>(data));
    EXPECT_TRUE(contains(dataText, "\"polymorphic_id\": 1073741824")) << dataText;
    EXPECT_TRUE(contains(dataText, "\"value0\": {")) << dataText;
}

}  // namespace YieldCurveCalibratorTestUnit
}  // namespace
