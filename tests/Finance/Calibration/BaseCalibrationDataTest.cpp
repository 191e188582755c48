// The bases of calibration requests, data and results, and the calibration-data
// dump file: names, content, reading back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/Calibration/ProbeCalibration.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"

CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::ProbeCalibrationRequest, "Test::ProbeCalibrationRequest")
CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::ProbeCalibrationData, "Test::ProbeCalibrationData")

namespace {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using TessrinTest::ProbeCalibrationData;
using TessrinTest::ProbeCalibrationRequest;

std::shared_ptr<ProbeCalibrationData> probeData(const std::string& requestId = "REQ1") {
    auto data = std::make_shared<ProbeCalibrationData>();
    data->calDate = ptime(date(2020, 1, 31));
    data->calibrator = "HullWhiteCalibrator";
    auto request = std::make_shared<ProbeCalibrationRequest>(requestId, 1.25);
    request->setCalibrationData(true);
    data->calibrationRequest = request;
    data->target = 1.25;
    return data;
}

TEST(CalibrationType, NamesBothWays) {
    const std::vector<std::pair<F::CalibrationType::Enum, std::string> > names{
        {F::CalibrationType::TRANSITION_MATRIX, "TRANSITION_MATRIX"}, {F::CalibrationType::YIELDCURVES, "YIELDCURVES"},
        {F::CalibrationType::HULLWHITE, "HULLWHITE"},                 {F::CalibrationType::FWD, "FWD"},
        {F::CalibrationType::VOLSURFACE, "VOLSURFACE"},               {F::CalibrationType::OTHER, "OTHER"}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(names[i].first), i);
        EXPECT_EQ(F::CalibrationType::toString(names[i].first), names[i].second);
        EXPECT_EQ(F::CalibrationType::fromString(names[i].second), names[i].first);
    }
    // Exact comparison: case, blanks and abbreviations are refused.
    for (const std::string text : {"hullwhite", "HULLWHITE ", " FWD", "", "YIELDCURVE", "VOLSURFACE\n"})
        EXPECT_RAISES(F::CalibrationType::fromString(text),
                      "Exception Error in Fancy Enum; accepted values: TRANSITION_MATRIX, YIELDCURVES, HULLWHITE, FWD, "
                      "VOLSURFACE, OTHER")
            << text;
    for (const int value : {-1, 6, 100})
        EXPECT_RAISES(F::CalibrationType::toString(static_cast<F::CalibrationType::Enum>(value)),
                      "Exception Error in Fancy Enum")
            << value;
}

TEST(CalibrationRequest, ConstructorsAndFlag) {
    const ProbeCalibrationRequest byType;
    EXPECT_EQ(byType.getObjectId(), "CalibRequest_DEFAULT");
    EXPECT_EQ(byType.calibrationType_, "OTHER");
    EXPECT_FALSE(byType.getCalibrationData());

    ProbeCalibrationRequest byId("REQ7", 3.0);
    EXPECT_EQ(byId.getObjectId(), "REQ7");
    EXPECT_FALSE(byId.getCalibrationData());
    EXPECT_EQ(byId.getUID().size(), 36u);
    EXPECT_NE(byId.getUID(), byType.getUID());
    byId.setCalibrationData(true);
    EXPECT_TRUE(byId.getCalibrationData());

    EXPECT_EQ(byId.getCalibrationTime(), "OTHER");
    byId.calibrationType_ = "VOLSURFACE";
    EXPECT_EQ(byId.getCalibrationTime(), "VOLSURFACE");
    byId.calibrationType_ = "volsurface";
    EXPECT_RAISES(byId.getCalibrationTime(), "Exception Error in Fancy Enum; accepted values: TRANSITION_MATRIX, YIELDCURVES, HULLWHITE, FWD, VOLSURFACE, OTHER");
    // A request class that names no object type of its own.
    EXPECT_RAISES(byId.getObjectType(), "Exception Not implemented.");
}

TEST(CalibrationResult, EmptyBase) {
    const F::CalibrationResult result;
    EXPECT_EQ(result.getObjectId(), "CalibResult_DEFAULT");
    EXPECT_EQ(result.getClassName(), "CalibrationResult");
    EXPECT_NE(result.getUID(), F::CalibrationResult().getUID());
    EXPECT_RAISES(result.getResultForRegression(), "Exception Not yet implemented!");
}

TEST(BaseCalibrationData, DefaultsAndValidation) {
    ProbeCalibrationData data;
    EXPECT_TRUE(data.calDate.is_not_a_date_time());
    EXPECT_TRUE(data.calibrator.empty());
    EXPECT_FALSE(data.calibrationRequest);
    EXPECT_RAISES(data.validate(), "Assertion failed CalibrationRequest must not be null!");
    // Neither the calibrator nor the date is checked; the derived checks run.
    data.calibrationRequest = std::make_shared<ProbeCalibrationRequest>();
    data.validate();
    data.refuse = true;
    EXPECT_RAISES(data.validate(), "Exception probe data refused");
}

TEST(BaseCalibrationData, DumpNames) {
    struct Case {
        std::string calibrator;
        ptime calDate;
        std::string requestId;
        std::string name;
    };
    const ptime jan31(date(2020, 1, 31));
    const std::vector<Case> cases{
        {"HullWhiteCalibrator", jan31, "REQ1", "HullWhiteCalibrator_20200131T000000_REQ1.json"},
        {"YieldCurveCalibrator", time_from_string("2021-06-30 17:45:03.25"), "CalibRequest_DEFAULT",
         "YieldCurveCalibrator_20210630T174503.250000_CalibRequest_DEFAULT.json"},
        {"HullWhiteCalibrator", ptime(), "R", "HullWhiteCalibrator_not-a-date-time_R.json"},
        {"", jan31, "R", "_20200131T000000_R.json"},
        // Ids from a file never lead out of the working folder.
        {"HullWhiteCalibrator", jan31, "../../etc/passwd", "HullWhiteCalibrator_20200131T000000_..%2F..%2Fetc%2Fpasswd.json"},
        {"HullWhiteCalibrator", jan31, "/abs", "HullWhiteCalibrator_20200131T000000_%2Fabs.json"},
        {"HullWhiteCalibrator", jan31, "..\\x", "HullWhiteCalibrator_20200131T000000_..%5Cx.json"},
        {"../up", jan31, "..", "..%2Fup_20200131T000000_...json"},
        // Escapes stay distinct from the texts they stand for; no line breaks.
        {"HullWhiteCalibrator", jan31, "a%2Fb", "HullWhiteCalibrator_20200131T000000_a%252Fb.json"},
        {"HullWhiteCalibrator", jan31, "a\nb\t", "HullWhiteCalibrator_20200131T000000_a%0Ab%09.json"},
    };
    for (const Case& c : cases) {
        const std::string name = F::BaseCalibrationData::dumpFileName(c.calibrator, c.calDate, c.requestId);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
    EXPECT_EQ(F::BaseCalibrationData::dumpFileName(*probeData("R/2")),
              "HullWhiteCalibrator_20200131T000000_R%2F2.json");
    EXPECT_RAISES(F::BaseCalibrationData::dumpFileName(ProbeCalibrationData()),
                  "Assertion failed CalibrationRequest must not be null!");
}

TEST(BaseCalibrationData, DumpContentAndOrder) {
    const auto data = probeData();
    const std::string text = TessrinTest::compactJson(Zureduzad::Utilities::JsonArchive::toText(
        std::shared_ptr<const F::BaseCalibrationData>(data)));
    const std::string request = data->calibrationRequest->getUID();
    const std::string expected =
        "{\"value0\":{\"polymorphic_id\":2147483649,\"polymorphic_name\":\"Test::ProbeCalibrationData\","
        "\"ptr_wrapper\":{\"id\":2147483649,\"data\":{\"cereal_class_version\":0,"
        "\"BaseCalibrationData\":{\"cereal_class_version\":0,\"Clonable\":{\"cereal_class_version\":0},"
        "\"calDate\":{\"Date\":\"20200131T000000\"},"
        "\"calibrationRequest\":{\"polymorphic_id\":2147483650,\"polymorphic_name\":\"Test::ProbeCalibrationRequest\","
        "\"ptr_wrapper\":{\"id\":2147483650,\"data\":{\"cereal_class_version\":0,"
        "\"CalibrationRequest\":{\"cereal_class_version\":0,\"BaseObject\":{\"cereal_class_version\":0,"
        "\"Clonable\":{},\"objId_\":\"REQ1\",\"UID_\":\"" +
        request +
        "\"},\"calibrationType_\":\"OTHER\",\"calibrationData_\":true},\"target\":1.25}}},"
        "\"calibrator\":\"HullWhiteCalibrator\"},\"target\":1.25,\"refuse\":false}}}}";
    EXPECT_EQ(text, expected);
}

TEST(BaseCalibrationData, WriteAndReadBack) {
    TessrinTest::TempDir dir;
    const auto data = probeData();
    const std::string path = dir.file("dump.json");
    F::BaseCalibrationData::writeJSON(data, path);
    const auto back = F::BaseCalibrationData::readJSON(path);
    const auto probe = std::dynamic_pointer_cast<ProbeCalibrationData>(back);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->calDate, data->calDate);
    EXPECT_EQ(probe->calibrator, data->calibrator);
    EXPECT_EQ(probe->target, 1.25);
    const auto request = std::dynamic_pointer_cast<const ProbeCalibrationRequest>(probe->calibrationRequest);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getObjectId(), "REQ1");
    EXPECT_EQ(request->getUID(), data->calibrationRequest->getUID());
    EXPECT_TRUE(request->getCalibrationData());
    EXPECT_EQ(request->target, 1.25);

    // Only the position of the root member counts, not its name.
    std::string text = TessrinTest::readAll(path);
    text.replace(text.find("\"value0\""), 8, "\"renamed\"");
    TessrinTest::writeAll(dir.file("renamed.json"), text);
    EXPECT_EQ(std::dynamic_pointer_cast<ProbeCalibrationData>(F::BaseCalibrationData::readJSON(dir.file("renamed.json")))
                  ->target,
              1.25);

    // A request node naming a class that is no request is refused.
    std::string wrongClass = TessrinTest::readAll(path);
    wrongClass.replace(wrongClass.find("\"Test::ProbeCalibrationRequest\""), 31, "\"Finance::YieldCurveCalibrationParameter\"");
    TessrinTest::writeAll(dir.file("wrong.json"), wrongClass);
    EXPECT_FALSE(
        TessrinTest::quietErrorOf([&] { F::BaseCalibrationData::readJSON(dir.file("wrong.json")); }).empty());
}

TEST(BaseCalibrationData, WriteAndReadFailures) {
    TessrinTest::TempDir dir;
    // Validation comes first and touches no file.
    auto refused = probeData();
    refused->refuse = true;
    EXPECT_RAISES(F::BaseCalibrationData::writeJSON(refused, dir.file("refused.json")), "Exception probe data refused");
    auto orphan = probeData();
    orphan->calibrationRequest.reset();
    EXPECT_RAISES(F::BaseCalibrationData::writeJSON(orphan, dir.file("orphan.json")),
                  "Assertion failed CalibrationRequest must not be null!");
    EXPECT_RAISES(F::BaseCalibrationData::writeJSON(nullptr, dir.file("null.json")),
                  "Assertion failed calibrationData must not be null!");
    EXPECT_TRUE(dir.files().empty());

    // A file that cannot be written is reported with its name.
    const std::string unwritable = dir.file("missing/dump.json");
    const std::string error = TessrinTest::quietErrorOf([&] { F::BaseCalibrationData::writeJSON(probeData(), unwritable); });
    EXPECT_NE(error.find(unwritable), std::string::npos) << error;

    // Missing, malformed, empty-pointer and request-less files.
    EXPECT_RAISES_STARTING(F::BaseCalibrationData::readJSON(dir.file("none.json")),
                           "JSON file '" + dir.file("none.json") + "': the file cannot be opened for reading");
    TessrinTest::writeAll(dir.file("bad.json"), "{\"value0\": ");
    EXPECT_RAISES_STARTING(F::BaseCalibrationData::readJSON(dir.file("bad.json")),
                           "JSON file '" + dir.file("bad.json") + "': not well-formed JSON at line 1, column 12 (byte 11)");
    Zureduzad::Utilities::JsonArchive::save(dir.file("null.json"), std::shared_ptr<F::BaseCalibrationData>());
    EXPECT_RAISES(F::BaseCalibrationData::readJSON(dir.file("null.json")),
                  "Exception The file '" + dir.file("null.json") + "' holds no calibration data.");
    Zureduzad::Utilities::JsonArchive::save(dir.file("orphan.json"), std::shared_ptr<F::BaseCalibrationData>(orphan));
    EXPECT_RAISES(F::BaseCalibrationData::readJSON(dir.file("orphan.json")),
                  "Assertion failed CalibrationRequest must not be null!");
}

}  // namespace
