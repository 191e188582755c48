// The calibration road with a probe calibrator: the registry, gathering the
// data, calibrating it, the dump files and replaying a dump.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/Calibration/ProbeCalibration.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BaseCalibratorTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using TessrinTest::InTempFolder;
using TessrinTest::ProbeCalibrationData;
using TessrinTest::ProbeCalibrationRequest;
using TessrinTest::ProbeCalibrationResult;
using TessrinTest::ProbeCalibrator;
namespace Targets = TessrinTest::ProbeTargets;

// The probe calibrates the requests of the type OTHER, which has no
// calibrator of its own, through a route set for these tests; the data-only
// runs use a second name.
const char* const kStandIn = "ProbeCalibrator";
const char* const kProbe = "TestProbeCalibrator";

// Takes the probe's route away for the lifetime of the object.
class WithoutProbeRoute {
public:
    WithoutProbeRoute() { F::BaseCalibrator::CalibratorFactory::Instance().route(F::CalibrationType::OTHER, ""); }
    ~WithoutProbeRoute() {
        F::BaseCalibrator::CalibratorFactory::Instance().route(F::CalibrationType::OTHER, kStandIn);
    }
};

class NoSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of a plain standard exception, or "not plain: <text>".
template <class Fn>
std::string plainExceptionOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return std::string("not plain: ") + e.what();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

class CalibrationRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& factory = F::BaseCalibrator::CalibratorFactory::Instance();
        factory.add(kStandIn, std::make_unique<ProbeCalibrator>(kStandIn));
        factory.add(kProbe, std::make_unique<ProbeCalibrator>(kProbe));
        factory.route(F::CalibrationType::OTHER, kStandIn);
    }
    static void TearDownTestSuite() {
        F::BaseCalibrator::CalibratorFactory::Instance().route(F::CalibrationType::OTHER, "");
    }

    void SetUp() override {
        ASSERT_EQ(F::BaseCalibrator::CalibratorFactory::Instance().get(kStandIn)->getClassName(), kStandIn)
            << "the probe is not registered";
    }

    std::shared_ptr<ProbeCalibrationRequest> request(double target, bool dump = false,
                                                     const std::string& id = "REQ1") const {
        auto r = std::make_shared<ProbeCalibrationRequest>(id, target);
        r->setCalibrationData(dump);
        return r;
    }

    std::shared_ptr<F::CalibrationResult> calibrate(const std::shared_ptr<const F::CalibrationRequest>& r) {
        return F::BaseCalibrator::calibrate(storage, calDate, marketData, parameters, r, nullptr);
    }

    std::shared_ptr<ProbeCalibrationData> data(double target, const std::string& calibrator = kProbe,
                                               bool dump = false, const std::string& id = "REQ1") const {
        auto d = std::make_shared<ProbeCalibrationData>();
        d->calDate = calDate;
        d->calibrator = calibrator;
        d->calibrationRequest = request(target, dump, id);
        d->target = target;
        return d;
    }

    const ptime calDate = ptime(date(2020, 1, 31));
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    F::MarketDataManager marketData{mkt, env, std::make_shared<NoSpots>(), calDate};
    F::ParameterManager parameters;
    F::CalibrationStorage storage;
};

TEST_F(CalibrationRoad, RegistryByName) {
    auto& factory = F::BaseCalibrator::CalibratorFactory::Instance();
    EXPECT_EQ(&factory, &F::BaseCalibrator::CalibratorFactory::Instance());
    // Fresh objects every time; the prototypes are never handed out.
    const auto first = factory.get(kProbe);
    const auto second = factory.get(kProbe);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getClassName(), kProbe);

    EXPECT_RAISES(factory.get(std::string("NoSuchCalibrator")),
                  "Exception No calibrator for calibrator type NoSuchCalibrator defined.");
    EXPECT_RAISES(factory.get(std::string()), "Exception No calibrator for calibrator type  defined.");

    // A known name keeps its first prototype; the one offered is dropped.
    const int alive = ProbeCalibrator::alive;
    factory.add(kProbe, std::make_unique<ProbeCalibrator>("Impostor"));
    EXPECT_EQ(ProbeCalibrator::alive, alive);
    EXPECT_EQ(factory.get(kProbe)->getClassName(), kProbe);
    const auto names = factory.getNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), kProbe), 1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_RAISES(factory.add("Nothing", nullptr), "Assertion failed CalibratorFactory::add: no prototype for Nothing");
}

TEST_F(CalibrationRoad, RegistryByType) {
    auto& factory = F::BaseCalibrator::CalibratorFactory::Instance();
    const std::vector<std::pair<F::CalibrationType::Enum, std::string> > calibrators{
        {F::CalibrationType::TRANSITION_MATRIX, "TransitionMatrixCalibrator"},
        {F::CalibrationType::YIELDCURVES, "YieldCurveCalibrator"},
        {F::CalibrationType::HULLWHITE, "HullWhiteCalibrator"},
        {F::CalibrationType::FWD, "ForwardCalibrator"},
        {F::CalibrationType::VOLSURFACE, "VolatilityCalibrator"}};
    const auto names = factory.getNames();
    for (const auto& c : calibrators) {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        // A calibrator not yet built is looked up by its name all the same.
        if (std::count(names.begin(), names.end(), c.second)) {
            EXPECT_EQ(factory.get(c.first, parameters)->getClassName(), c.second);
        } else {
            EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([&] { factory.get(c.first, parameters); }),
                                                "Exception No calibrator for calibrator type " + c.second +
                                                    " defined."));
        }
        EXPECT_TRUE(contains(log.text(), "\tCreating calibrator " + c.second + " for calibration type " +
                                             F::CalibrationType::toString(c.first)))
            << log.text();
    }
    EXPECT_EQ(factory.get(F::CalibrationType::OTHER, parameters)->getClassName(), kStandIn);
    {
        const WithoutProbeRoute unrouted;
        EXPECT_RAISES(factory.get(F::CalibrationType::OTHER, parameters), "Exception Unknown calibration type: OTHER");
    }
    EXPECT_RAISES(factory.get(static_cast<F::CalibrationType::Enum>(9), parameters), "Exception Error in Fancy Enum");
}

TEST_F(CalibrationRoad, OnlyTypesWithoutCalibratorAreRouted) {
    auto& factory = F::BaseCalibrator::CalibratorFactory::Instance();
    for (const auto type : {F::CalibrationType::TRANSITION_MATRIX, F::CalibrationType::YIELDCURVES,
                            F::CalibrationType::HULLWHITE, F::CalibrationType::FWD, F::CalibrationType::VOLSURFACE}) {
        EXPECT_RAISES(factory.route(type, kProbe), "Exception Calibration type " + F::CalibrationType::toString(type) +
                                                       " has a calibrator of its own and is not routed");
    }
    EXPECT_EQ(factory.get(F::CalibrationType::FWD, parameters)->getClassName(), "ForwardCalibrator");
    // A route to a name nobody registered fails at use, like any unknown name.
    factory.route(F::CalibrationType::OTHER, "NobodyCalibrator");
    EXPECT_RAISES(factory.get(F::CalibrationType::OTHER, parameters),
                  "Exception No calibrator for calibrator type NobodyCalibrator defined.");
    factory.route(F::CalibrationType::OTHER, kStandIn);
    EXPECT_EQ(factory.get(F::CalibrationType::OTHER, parameters)->getClassName(), kStandIn);
}

TEST_F(CalibrationRoad, FullRoadMakesTwoCalibratorsAndReleasesThem) {
    InTempFolder folder;
    const int made = ProbeCalibrator::made;
    const int alive = ProbeCalibrator::alive;
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    const auto result = std::dynamic_pointer_cast<ProbeCalibrationResult>(calibrate(request(1.5)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value, 3.0);
    EXPECT_EQ(ProbeCalibrator::made - made, 2);
    EXPECT_EQ(ProbeCalibrator::alive, alive);
    // Without the flag a successful calibration writes nothing.
    EXPECT_TRUE(folder.dir().files().empty());
    const std::string text = log.text();
    const std::vector<std::string> records{"Start calibrating REQ1 of type OTHER",
                                           "Retrieving calibration data.",
                                           "Creating calibrator ProbeCalibrator for calibration type "
                                           "OTHER",
                                           "Start calibration with calibrator ProbeCalibrator",
                                           "Finished calibration with calibrator ProbeCalibrator",
                                           "Finished calibrating REQ1"};
    std::size_t at = 0;
    for (const std::string& record : records) {
        const std::size_t found = text.find("\t" + record, at);
        EXPECT_NE(found, std::string::npos) << record << "\n" << text;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(CalibrationRoad, GetCompletesTheData) {
    const auto r = request(2.0);
    const auto gathered = F::BaseCalibrator::get(storage, calDate, marketData, parameters, r, nullptr);
    const auto probe = std::dynamic_pointer_cast<ProbeCalibrationData>(gathered);
    ASSERT_TRUE(probe);
    // The road's name overwrites what the calibrator left there.
    EXPECT_EQ(probe->calibrator, kStandIn);
    EXPECT_EQ(probe->calibrationRequest, r);
    EXPECT_EQ(probe->calDate, calDate);
    EXPECT_EQ(probe->target, 2.0);
}

// The ERROR records of a log's text: one failure makes one.
std::size_t errorRecords(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(" ERROR: "); at != std::string::npos; at = text.find(" ERROR: ", at + 1)) ++n;
    return n;
}

TEST_F(CalibrationRoad, GetFailuresAreLoggedOnceAndRaisedWithTheirText) {
    struct Case {
        std::string type;
        double target;
        std::string logged;
        const char* level;  // of the road's record: INFO after the library's own ERROR record
    };
    const std::string enumError = "Exception Error in Fancy Enum; accepted values: TRANSITION_MATRIX, YIELDCURVES, "
                                  "HULLWHITE, FWD, VOLSURFACE, OTHER: ";
    const std::vector<Case> cases{
        {"BOGUS", 1.0, "Error retrieving results for calibrator: " + enumError, " INFO: "},
        {"HULLWHITE_X", 1.0, "Error retrieving results for calibrator: " + enumError, " INFO: "},
        {"OTHER", Targets::gatherFails, "Error retrieving results for calibrator ProbeCalibrator: probe gathering failed",
         " ERROR: "},
        {"OTHER", Targets::gatherNothing,
         "Error retrieving results for calibrator ProbeCalibrator: Exception No results returned.: ", " INFO: "},
    };
    for (const Case& c : cases) {
        auto r = request(c.target);
        r->calibrationType_ = c.type;
        const int alive = ProbeCalibrator::alive;
        // The error itself is raised, after the record that names the calibrator.
        const std::string raised = "not plain: " + c.logged.substr(c.logged.find(": ") + 2);
        for (const bool fullRoad : {false, true}) {
            TessrinTest::LogCapture log(Zureduzad::INFO);
            const std::string error = plainExceptionOf([&] {
                if (fullRoad)
                    calibrate(r);
                else
                    F::BaseCalibrator::get(storage, calDate, marketData, parameters, r, nullptr);
            });
            EXPECT_EQ(error.rfind(raised, 0), 0u) << c.logged << "\n" << error;
            const std::string text = log.text();
            const std::size_t record = text.find(c.logged);
            ASSERT_NE(record, std::string::npos) << text;
            const std::size_t lineStart = text.rfind('\n', record) == std::string::npos ? 0 : text.rfind('\n', record);
            EXPECT_TRUE(contains(text.substr(lineStart, record - lineStart), c.level)) << text;
            EXPECT_EQ(errorRecords(text), 1u) << text;
            EXPECT_EQ(ProbeCalibrator::alive, alive);
        }
    }
    // An empty request is refused by either road, with one ERROR record.
    {
        TessrinTest::LogCapture log(Zureduzad::INFO);
        EXPECT_EQ(
            plainExceptionOf([&] { F::BaseCalibrator::get(storage, calDate, marketData, parameters, nullptr, nullptr); })
                .rfind("not plain: Exception CalibrationRequest must not be null", 0),
            0u);
        const std::string text = log.text();
        EXPECT_TRUE(contains(text, " INFO: BaseCalibrator.cpp")) << text;
        EXPECT_TRUE(contains(text, "Error retrieving results for calibrator: Exception CalibrationRequest must not be null"));
        EXPECT_EQ(errorRecords(text), 1u) << text;
    }
    TessrinTest::LogCapture log(Zureduzad::INFO);
    EXPECT_EQ(plainExceptionOf([&] { calibrate(nullptr); })
                  .rfind("not plain: Exception CalibrationRequest must not be null", 0),
              0u);
    EXPECT_EQ(errorRecords(log.text()), 1u) << log.text();
}

TEST_F(CalibrationRoad, UnknownTypeTextUnderDebugReachesTheCaller) {
    auto r = request(1.0);
    r->calibrationType_ = "BOGUS";
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([&] { calibrate(r); }),
                                        "Exception Error in Fancy Enum; accepted values: TRANSITION_MATRIX, "
                                        "YIELDCURVES, HULLWHITE, FWD, VOLSURFACE, OTHER"));
}

TEST_F(CalibrationRoad, RunFromDataFailuresBeforeTheCalibration) {
    InTempFolder folder;
    EXPECT_RAISES(F::BaseCalibrator::calibrate(nullptr), "Assertion failed calibrationData must not be null!");
    // Validation errors pass unchanged and leave no dump.
    auto refused = data(1.0, kProbe, true);
    refused->refuse = true;
    EXPECT_RAISES(F::BaseCalibrator::calibrate(refused), "Exception probe data refused");
    auto orphan = data(1.0, kProbe, true);
    orphan->calibrationRequest.reset();
    EXPECT_RAISES(F::BaseCalibrator::calibrate(orphan), "Assertion failed CalibrationRequest must not be null!");
    EXPECT_TRUE(folder.dir().files().empty());
}

TEST_F(CalibrationRoad, FailuresAfterValidationAreDumpedAndRaisedAgain) {
    struct Case {
        std::string calibrator;
        double target;
        bool flag;
        std::string error;
    };
    const std::vector<Case> cases{
        {kProbe, Targets::calibrationFails, false, "probe calibration failed"},
        {kProbe, Targets::calibrationFails, true, "probe calibration failed"},
        {"NoSuchCalibrator", 1.0, false, "Exception No calibrator for calibrator type NoSuchCalibrator defined.: "},
        {"", 1.0, false, "Exception No calibrator for calibrator type  defined.: "},
        // A result that is no finite number is refused, whatever the calibrator.
        {kProbe, 1e308, false,
         "Exception " + std::string(kProbe) +
             ": the calibration gave a result that is not a finite number: value = inf; "},
    };
    for (const Case& c : cases) {
        InTempFolder folder;
        const auto d = data(c.target, c.calibrator, c.flag);
        const int alive = ProbeCalibrator::alive;
        TessrinTest::LogCapture log(Zureduzad::INFO);
        const std::string error = TessrinTest::errorOf([&] { F::BaseCalibrator::calibrate(d); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(ProbeCalibrator::alive, alive);
        // One ERROR record: where the library raised the error, else the road's.
        const std::string text = log.text();
        EXPECT_TRUE(contains(text, "\tCalibration not successfully finished.")) << text;
        const std::size_t first = text.find(" ERROR: ");
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(" ERROR: ", first + 1), std::string::npos) << text;
        // One dump, whatever the flag said, under the data's dump name.
        const std::string name = c.calibrator + "_20200131T000000_REQ1.json";
        EXPECT_EQ(folder.dir().files(), std::vector<std::string>{name});
        const auto back = std::dynamic_pointer_cast<ProbeCalibrationData>(F::BaseCalibrationData::readJSON(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->target, c.target);
        EXPECT_EQ(back->calibrator, c.calibrator);
    }
}

TEST_F(CalibrationRoad, OtherExceptionsPassWithoutDump) {
    InTempFolder folder;
    const int alive = ProbeCalibrator::alive;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    EXPECT_THROW(F::BaseCalibrator::calibrate(data(Targets::logicFails)), std::logic_error);
    EXPECT_EQ(ProbeCalibrator::alive, alive);
    EXPECT_TRUE(folder.dir().files().empty());
    EXPECT_FALSE(contains(log.text(), "Calibration not successfully finished."));
}

TEST_F(CalibrationRoad, DumpOnRequestReadBackAndReplay) {
    InTempFolder folder;
    const auto r = request(4.0, true, "REQ_DUMP");
    const auto first = std::dynamic_pointer_cast<ProbeCalibrationResult>(calibrate(r));
    ASSERT_TRUE(first);
    const std::string name = "ProbeCalibrator_20200131T000000_REQ_DUMP.json";
    ASSERT_EQ(folder.dir().files(), std::vector<std::string>{name});
    // The dump alone is enough: the data names its calibrator.
    const auto back = F::BaseCalibrationData::readJSON(name);
    EXPECT_EQ(back->calibrator, kStandIn);
    EXPECT_EQ(back->calibrationRequest->getObjectId(), "REQ_DUMP");
    EXPECT_EQ(back->calibrationRequest->getUID(), r->getUID());
    const auto replay = std::dynamic_pointer_cast<ProbeCalibrationResult>(F::BaseCalibrator::calibrate(back));
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->value, first->value);
    // Replaying writes the same dump again, under the same name.
    EXPECT_EQ(folder.dir().files(), std::vector<std::string>{name});
}

TEST_F(CalibrationRoad, DumpsStayInTheWorkingFolder) {
    // A request id from a file that would lead into a folder beside the
    // working folder (both lie in /tmp) ends up as a plain name.
    TessrinTest::TempDir outside;
    InTempFolder folder;
    const std::string id = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/evil";
    const auto d = data(Targets::calibrationFails, kProbe, true, id);
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { F::BaseCalibrator::calibrate(d); }), "probe calibration failed");
    EXPECT_TRUE(outside.files().empty());
    const std::vector<std::string> files = folder.dir().files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), F::BaseCalibrationData::dumpFileName(*d));
    EXPECT_EQ(files.front().find('/'), std::string::npos);
}

TEST_F(CalibrationRoad, AFailedDumpIsLoggedAndNeverReplacesTheError) {
    InTempFolder folder;
    // A folder standing at the dump name: the dump cannot be written.
    const auto failing = data(Targets::calibrationFails, kProbe, true);
    const std::string name = F::BaseCalibrationData::dumpFileName(*failing);
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
    {
        TessrinTest::LogCapture log(Zureduzad::ERROR);
        EXPECT_EQ(TessrinTest::errorOf([&] { F::BaseCalibrator::calibrate(failing); }), "probe calibration failed");
        const std::string text = log.text();
        EXPECT_TRUE(contains(text, "The calibration data could not be written to '" + name + "': ")) << text;
        EXPECT_TRUE(contains(text, "\tCalibration not successfully finished.")) << text;
    }
    // On success the calibration goes on; the dump's failure is logged.
    {
        TessrinTest::LogCapture log(Zureduzad::ERROR);
        const auto result = std::dynamic_pointer_cast<ProbeCalibrationResult>(
            F::BaseCalibrator::calibrate(data(5.0, kProbe, true)));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->value, 10.0);
        EXPECT_TRUE(contains(log.text(), "The calibration data could not be written to '" + name + "': "));
    }
    // Data of a class that cannot be persisted: the calibration's own error
    // reaches the caller, the dump's is logged with the file name.
    {
        auto unregistered = std::make_shared<TessrinTest::UnregisteredCalibrationData>();
        unregistered->calDate = calDate;
        unregistered->calibrator = kProbe;
        unregistered->calibrationRequest = request(Targets::calibrationFails, false, "UNREG");
        unregistered->target = Targets::calibrationFails;
        TessrinTest::LogCapture log(Zureduzad::ERROR);
        EXPECT_EQ(TessrinTest::errorOf([&] { F::BaseCalibrator::calibrate(unregistered); }),
                  "probe calibration failed");
        EXPECT_TRUE(contains(log.text(), "The calibration data could not be written to '" + std::string(kProbe) +
                                             "_20200131T000000_UNREG.json': Trying to save an unregistered polymorphic type"))
            << log.text();
    }
    EXPECT_EQ(folder.dir().files(), std::vector<std::string>{name});
}

}  // namespace BaseCalibratorTestUnit
}  // namespace
