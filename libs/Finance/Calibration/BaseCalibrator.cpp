#include "Finance/Calibration/BaseCalibrator.h"

#include <stdexcept>

#include "Utilities/DumpFile.h"
#include "Utilities/JsonArchive.h"

// The calibrators of the registry, each included once it is built:
// -- include HullWhiteCalibrator --
#include "Finance/Calibration/HullWhiteCalibrator.h"
// -- include YieldCurveCalibrator --
#include "Finance/Calibration/YieldCurveCalibrator.h"
// -- include TransitionMatrixCalibrator --
#include "Finance/Calibration/TransitionMatrixCalibrator.h"
// -- include ForwardCalibrator --
#include "Finance/Calibration/ForwardCalibrator.h"
// -- include VolatilityCalibrator --
#include "Finance/Calibration/VolatilityCalibrator.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The calibrator of each calibration type; OTHER has none.
const char* calibratorNameOf(CalibrationType::Enum type) {
    switch (type) {
        case CalibrationType::TRANSITION_MATRIX:
            return "TransitionMatrixCalibrator";
        case CalibrationType::YIELDCURVES:
            return "YieldCurveCalibrator";
        case CalibrationType::HULLWHITE:
            return "HullWhiteCalibrator";
        case CalibrationType::FWD:
            return "ForwardCalibrator";
        case CalibrationType::VOLSURFACE:
            return "VolatilityCalibrator";
        default:
            return nullptr;
    }
}

}  // namespace

BaseCalibrator::CalibratorFactory::CalibratorFactory() {
    // Calibrators in the order of registration; each is added below its
    // name once it is built.
    // -- add HullWhiteCalibrator --
    add("HullWhiteCalibrator", std::make_unique<HullWhiteCalibrator>());
    // -- add YieldCurveCalibrator --
    add("YieldCurveCalibrator", std::make_unique<YieldCurveCalibrator>());
    // -- add TransitionMatrixCalibrator --
    add("TransitionMatrixCalibrator", std::make_unique<TransitionMatrixCalibrator>());
    // -- add ForwardCalibrator --
    add("ForwardCalibrator", std::make_unique<ForwardCalibrator>());
    // -- add VolatilityCalibrator --
    add("VolatilityCalibrator", std::make_unique<VolatilityCalibrator>());
}

BaseCalibrator::CalibratorFactory::~CalibratorFactory() = default;

BaseCalibrator::CalibratorFactory& BaseCalibrator::CalibratorFactory::Instance() {
    static CalibratorFactory factory;
    return factory;
}

void BaseCalibrator::CalibratorFactory::add(const std::string& name, std::unique_ptr<BaseCalibrator> prototype) {
    ZUR_ASSERT(prototype, "CalibratorFactory::add: no prototype for " << name);
    prototypes_.emplace(name, std::move(prototype));
}

std::unique_ptr<BaseCalibrator> BaseCalibrator::CalibratorFactory::get(const std::string& name) const {
    const auto found = prototypes_.find(name);
    if (found == prototypes_.end()) ZUR_THROW("No calibrator for calibrator type " << name << " defined.");
    return found->second->create();
}

std::unique_ptr<BaseCalibrator> BaseCalibrator::CalibratorFactory::get(CalibrationType::Enum type,
                                                                       const ParameterManager&) const {
    const char* name = calibratorNameOf(type);
    if (!name) {
        const auto routed = routes_.find(type);
        if (routed == routes_.end()) ZUR_THROW("Unknown calibration type: " << CalibrationType::toString(type));
        name = routed->second.c_str();
    }
    ZUR_LOG(DEBUG) << "Creating calibrator " << name << " for calibration type " << CalibrationType::toString(type);
    return get(std::string(name));
}

void BaseCalibrator::CalibratorFactory::route(CalibrationType::Enum type, const std::string& name) {
    const std::string typeText = CalibrationType::toString(type);
    if (calibratorNameOf(type))
        ZUR_THROW("Calibration type " << typeText << " has a calibrator of its own and is not routed");
    if (name.empty())
        routes_.erase(type);
    else
        routes_[type] = name;
}

std::vector<std::string> BaseCalibrator::CalibratorFactory::getNames() const {
    std::vector<std::string> names;
    names.reserve(prototypes_.size());
    for (const auto& entry : prototypes_) names.push_back(entry.first);
    return names;
}

std::shared_ptr<BaseCalibrationData> BaseCalibrator::get(
    CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
    const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>& specs) {
    std::string name;  // of the calibrator, once it is chosen
    try {
        ZUR_REQUIRE(calibRequest, "CalibrationRequest must not be null");
        const CalibrationType::Enum type = CalibrationType::fromString(calibRequest->calibrationType_);
        const std::unique_ptr<BaseCalibrator> calibrator = CalibratorFactory::Instance().get(type, param);
        if (!calibrator) ZUR_THROW("Cannot find a calibrator for " << CalibrationType::toString(type));
        name = calibrator->getClassName();
        std::shared_ptr<BaseCalibrationData> data =
            calibrator->getCalibrationData(calibStore, calibDate, mktData, param, calibRequest, specs);
        if (!data) ZUR_THROW("No results returned.");
        data->calibrationRequest = calibRequest;
        data->calibrator = name;
        return data;
    } catch (const std::exception& e) {
        // An error of the library was written as an ERROR record where it
        // was raised; the calibrator it failed in is added at INFO.
        ZUR_LOG(Utilities::DumpFile::loggedWhereRaised(e) ? INFO : ERROR)
            << "Error retrieving results for calibrator" << (name.empty() ? "" : " " + name) << ": " << e.what();
        throw;  // the caller gets the error with its text, not only the log
    }
}

std::shared_ptr<CalibrationResult> BaseCalibrator::calibrate(
    CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
    const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>& specs) {
    if (!calibRequest) ZUR_THROW("CalibrationRequest must not be null");
    ZUR_LOG(DEBUG) << "Start calibrating " << calibRequest->getObjectId() << " of type "
                   << CalibrationType::toString(CalibrationType::fromString(calibRequest->calibrationType_));
    ZUR_LOG(DEBUG) << "Retrieving calibration data.";
    const std::shared_ptr<const BaseCalibrationData> data =
        get(calibStore, calibDate, mktData, param, calibRequest, specs);
    std::shared_ptr<CalibrationResult> result = calibrate(data);
    ZUR_LOG(DEBUG) << "Finished calibrating " << calibRequest->getObjectId();
    return result;
}

void BaseCalibrator::writeDump(const std::shared_ptr<const BaseCalibrationData>& data, const std::string& fileName) {
    Utilities::DumpFile::write(fileName, "The calibration data",
                               [&data] { return Utilities::JsonArchive::toText(data); });
}

std::shared_ptr<CalibrationResult> BaseCalibrator::calibrate(
    const std::shared_ptr<const BaseCalibrationData>& calibrationData) {
    ZUR_ASSERT(calibrationData, "calibrationData must not be null!");
    calibrationData->validate();
    const std::string dumpName = BaseCalibrationData::dumpFileName(*calibrationData);
    try {
        if (calibrationData->calibrationRequest->getCalibrationData()) writeDump(calibrationData, dumpName);
        const std::unique_ptr<BaseCalibrator> calibrator =
            CalibratorFactory::Instance().get(calibrationData->calibrator);
        if (!calibrator) ZUR_THROW("No calibrator found for request.");
        ZUR_LOG(INFO) << "Start calibration with calibrator " << calibrator->getClassName();
        std::shared_ptr<CalibrationResult> result = calibrator->calibrateImpl(calibrationData);
        if (result) result->requireFinite(calibrator->getClassName());
        ZUR_LOG(INFO) << "Finished calibration with calibrator " << calibrator->getClassName();
        return result;
    } catch (const std::runtime_error& e) {
        // The calibrator is released by now; the failure dump never replaces
        // the calibration's error, which has its ERROR record when the
        // library raised it.
        writeDump(calibrationData, dumpName);
        ZUR_LOG(Utilities::DumpFile::loggedWhereRaised(e) ? INFO : ERROR) << "Calibration not successfully finished.";
        throw;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
