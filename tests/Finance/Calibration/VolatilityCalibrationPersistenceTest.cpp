#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationRequest.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Utilities/Clonable.h"
#include "Utilities/JsonArchive.h"
#include "Finance/Calibration/SsviQuoteFixture.h"
#include "support/ErrorText.h"
#include "support/JsonNodes.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityCalibrationPersistenceTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;
using SsviQuoteFixture::calDate;

namespace {

// The parsed document, for comparisons that ignore the layout, and the keys of a node.
rapidjson::Document parse(const std::string& text) { return TessrinTest::parseJson(text); }
std::vector<std::string> keysOf(const rapidjson::Value& node) { return TessrinTest::jsonKeysOf(node); }

std::shared_ptr<VolatilityCalibrationResult> fittedResult(const std::string& id = "RES") {
    const auto m = SsviQuoteFixture::market();
    const SsviQuoteFixture::Ssvi s;
    auto result = std::make_shared<VolatilityCalibrationResult>(id);
    result->vol = std::make_shared<VolatilitySurface>("VOL", calDate(), m.fwd, DayCounter::Act365Fixed,
                                                      SsviQuoteFixture::expiries(s), s.atmVols, s.rho, s.eta, s.gamma);
    result->quoteTable = SsviQuoteFixture::ssviRows(s, m, 3).table();
    return result;
}

}  // namespace

TEST(VolatilityCalibrationPersistence, RequestKeepsAllSevenIds) {
    auto request = std::make_shared<VolatilityCalibrationRequest>("REQ");
    request->udlId = "UDL";
    request->quoteTableId = "Q";
    request->targetId = "T";
    request->paramId = "P";
    request->volType = "EQUITY";
    request->borrowId = "B";
    request->borrowParamId = "BP";
    request->setCalibrationData(true);
    const std::string text = JsonArchive::getString(request);
    const rapidjson::Document d = parse(text);
    EXPECT_EQ(std::string(d["value0"]["polymorphic_name"].GetString()), "Finance::VolatilityCalibrationRequest");
    const rapidjson::Value& data = d["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(data), (std::vector<std::string>{"cereal_class_version", "CalibrationRequest", "udlId",
                                                      "quoteTableId", "targetId", "paramId", "volType", "borrowId",
                                                      "borrowParamId"}));
    EXPECT_EQ(keysOf(data["CalibrationRequest"]),
              (std::vector<std::string>{"cereal_class_version", "BaseObject", "calibrationType_", "calibrationData_"}));
    const auto back = std::dynamic_pointer_cast<VolatilityCalibrationRequest>(JsonArchive::fromText<Clonable>(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getObjectId(), "REQ");
    EXPECT_EQ(back->getUID(), request->getUID());
    EXPECT_EQ(back->calibrationType_, "VOLSURFACE");
    EXPECT_TRUE(back->calibrationData_);
    EXPECT_EQ((std::vector<std::string>{back->udlId, back->quoteTableId, back->targetId, back->paramId, back->volType,
                                        back->borrowId, back->borrowParamId}),
              (std::vector<std::string>{"UDL", "Q", "T", "P", "EQUITY", "B", "BP"}));
}

TEST(VolatilityCalibrationPersistence, DataWritesItsInputsAsPolymorphicPointers) {
    const auto m = SsviQuoteFixture::market();
    auto data = std::make_shared<VolatilityCalibrationData>();
    data->calDate = calDate();
    data->calibrator = "VolatilityCalibrator";
    data->calibrationRequest = std::make_shared<VolatilityCalibrationRequest>("REQ");
    data->quoteTable = SsviQuoteFixture::ssviRows(SsviQuoteFixture::Ssvi(), m, 3).table();
    data->fwdCurve = m.fwd;
    data->dsc = m.dsc;
    data->param = std::make_shared<VolatilityCalibratorSSVIParameter>("P");
    data->targetId = "TARGET";
    const std::string text = JsonArchive::getString(data);
    const rapidjson::Document d = parse(text);
    const rapidjson::Value& node = d["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(node), (std::vector<std::string>{"cereal_class_version", "BaseCalibrationData", "quoteTable",
                                                      "fwdCurve", "dsc", "startVol", "param", "targetId"}));
    EXPECT_EQ(std::string(node["fwdCurve"]["polymorphic_name"].GetString()), "Finance::EquityForwardCurve");
    EXPECT_EQ(std::string(node["param"]["polymorphic_name"].GetString()), "Finance::VolatilityCalibratorSSVIParameter");
    EXPECT_EQ(keysOf(node["startVol"]), std::vector<std::string>{"polymorphic_id"});
    EXPECT_EQ(node["startVol"]["polymorphic_id"].GetUint(), 0u);
    // The quote table and the discount curve are of their declared classes.
    EXPECT_EQ(node["quoteTable"]["polymorphic_id"].GetUint(), 1073741824u);
    EXPECT_EQ(node["dsc"]["polymorphic_id"].GetUint(), 1073741824u);

    for (const auto& loaded : {JsonArchive::fromText<Clonable>(text), Clonable::clone(data)}) {
        const auto back = std::dynamic_pointer_cast<VolatilityCalibrationData>(loaded);
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->startVol);
        EXPECT_TRUE(std::dynamic_pointer_cast<const EquityForwardCurve>(back->fwdCurve));
        EXPECT_EQ(back->param->getClassName(), "VolatilityCalibratorSSVIParameter");
        EXPECT_EQ(back->targetId, "TARGET");
        EXPECT_EQ(back->calDate, calDate());
        EXPECT_EQ(back->quoteTable->getExpiries(), data->quoteTable->getExpiries());
        EXPECT_NO_THROW(back->validate());
    }
    // Data without inputs does not validate.
    auto empty = std::make_shared<VolatilityCalibrationData>();
    empty->calibrationRequest = data->calibrationRequest;
    empty->targetId = "T";
    EXPECT_RAISES(empty->validate(), "Exception VolatilityCalibrationData: no option quote table given for target T");
}

TEST(VolatilityCalibrationPersistence, ResultBaseNodeHasNoKeyAndBothFormsLoad) {
    auto result = fittedResult();
    result->setSolverOutcome(false, "stopped");
    const std::string text = JsonArchive::getString(result);
    const rapidjson::Document d = parse(text);
    EXPECT_EQ(std::string(d["value0"]["polymorphic_name"].GetString()), "Finance::VolatilityCalibrationResult");
    const rapidjson::Value& node = d["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(node), (std::vector<std::string>{"cereal_class_version", "value0", "vol", "quoteTable",
                                                      "converged", "solverMessage"}));
    EXPECT_EQ(node["cereal_class_version"].GetUint(), 1u);
    EXPECT_EQ(keysOf(node["value0"]), (std::vector<std::string>{"cereal_class_version", "BaseObject"}));

    // The same document with the base node under "CalibrationResult".
    std::string named = text;
    const auto at = named.find("\"value0\"", named.find("\"data\""));
    ASSERT_NE(at, std::string::npos);
    named.replace(at, 8, "\"CalibrationResult\"");
    ASSERT_NE(named.find("\"CalibrationResult\""), std::string::npos);
    for (const std::string& document : {text, named}) {
        const auto back = std::dynamic_pointer_cast<VolatilityCalibrationResult>(JsonArchive::fromText<Clonable>(document));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getObjectId(), "RES");
        EXPECT_EQ(back->getUID(), result->getUID());
        ASSERT_TRUE(back->vol && back->quoteTable);
        EXPECT_EQ(back->vol->getObjectId(), "VOL");
        EXPECT_DOUBLE_EQ(back->vol->calcImpliedVol(calDate(), SsviQuoteFixture::expiries(SsviQuoteFixture::Ssvi())[1], 0.9),
                         result->vol->calcImpliedVol(calDate(), SsviQuoteFixture::expiries(SsviQuoteFixture::Ssvi())[1], 0.9));
        EXPECT_EQ(back->quoteTable->getDataTable()->nRows(), result->quoteTable->getDataTable()->nRows());
        EXPECT_FALSE(back->score);
        EXPECT_FALSE(back->isConverged());
        EXPECT_EQ(back->getSolverMessage(), "stopped");
    }
    const auto copy = std::dynamic_pointer_cast<VolatilityCalibrationResult>(Clonable::clone(result));
    ASSERT_TRUE(copy && copy->vol && copy->quoteTable);
    EXPECT_FALSE(copy->score);
    EXPECT_EQ(copy->getUID(), result->getUID());
    EXPECT_FALSE(copy->isConverged());
    EXPECT_EQ(copy->getSolverMessage(), "stopped");
}

TEST(VolatilityCalibrationPersistence, VerdictSurvivesFilesAndOldFilesAreNotConverged) {
    auto result = fittedResult();
    result->setSolverOutcome(true, "converged");
    const std::string text = JsonArchive::getString(result);
    const auto back = std::dynamic_pointer_cast<VolatilityCalibrationResult>(JsonArchive::fromText<Clonable>(text));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isConverged());
    EXPECT_EQ(back->getSolverMessage(), "converged");
    const auto copy = std::dynamic_pointer_cast<VolatilityCalibrationResult>(Clonable::clone(result));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isConverged());

    // The same converged result in the form of class version 0, without the
    // verdict: it loads, but never as converged.
    rapidjson::Document d = parse(text);
    rapidjson::Value& node = d["value0"]["ptr_wrapper"]["data"];
    node["cereal_class_version"].SetUint(0);
    node.RemoveMember("converged");
    node.RemoveMember("solverMessage");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    const auto old = std::dynamic_pointer_cast<VolatilityCalibrationResult>(
        JsonArchive::fromText<Clonable>(buffer.GetString()));
    ASSERT_TRUE(old && old->vol && old->quoteTable);
    EXPECT_FALSE(old->isConverged());
    EXPECT_EQ(old->getSolverMessage(), VolatilityCalibrationResult::kVerdictUnknown);

    // A result that nothing has fitted reports no convergence either.
    EXPECT_FALSE(VolatilityCalibrationResult("EMPTY").isConverged());
}

TEST(VolatilityCalibrationPersistence, TwoResultsShareTheirSurface) {
    auto first = fittedResult("A");
    auto second = std::make_shared<VolatilityCalibrationResult>("B");
    second->vol = first->vol;
    second->quoteTable = first->quoteTable;
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("first", std::shared_ptr<CalibrationResult>(first)),
            cereal::make_nvp("second", std::shared_ptr<CalibrationResult>(second)));
    }
    const rapidjson::Document d = parse(os.str());
    const rapidjson::Value& node2 = d["second"]["ptr_wrapper"]["data"];
    EXPECT_FALSE(node2.HasMember("cereal_class_version"));
    EXPECT_EQ(keysOf(node2["vol"]["ptr_wrapper"]), std::vector<std::string>{"id"});

    std::istringstream is(os.str());
    cereal::JSONInputArchive in(is);
    std::shared_ptr<CalibrationResult> a, b;
    in(cereal::make_nvp("first", a), cereal::make_nvp("second", b));
    const auto ra = std::dynamic_pointer_cast<VolatilityCalibrationResult>(a);
    const auto rb = std::dynamic_pointer_cast<VolatilityCalibrationResult>(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->vol, rb->vol);
    EXPECT_EQ(ra->quoteTable, rb->quoteTable);
}

}  // namespace VolatilityCalibrationPersistenceTestUnit
}  // namespace
