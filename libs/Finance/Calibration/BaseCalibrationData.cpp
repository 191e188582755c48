#include "Finance/Calibration/BaseCalibrationData.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/JsonArchive.h"

namespace Zureduzad {
namespace Finance {

BaseCalibrationData::BaseCalibrationData() = default;

BaseCalibrationData::~BaseCalibrationData() = default;

void BaseCalibrationData::validate() const {
    ZUR_ASSERT(calibrationRequest, "CalibrationRequest must not be null!");
    validateImpl();
}

void BaseCalibrationData::writeJSON(const std::shared_ptr<const BaseCalibrationData>& data,
                                    const std::string& path) {
    ZUR_ASSERT(data, "calibrationData must not be null!");
    data->validate();
    Utilities::JsonArchive::save(path, data);
}

std::shared_ptr<BaseCalibrationData> BaseCalibrationData::readJSON(const std::string& path) {
    const auto data = Utilities::JsonArchive::load<BaseCalibrationData>(path);
    if (!data) ZUR_THROW("The file '" << path << "' holds no calibration data.");
    data->validate();
    return data;
}

std::string BaseCalibrationData::dumpFileName(const std::string& calibrator, const boost::posix_time::ptime& calDate,
                                              const std::string& requestId) {
    return Utilities::DumpFile::namePart(calibrator) + "_" + boost::posix_time::to_iso_string(calDate) + "_" +
           Utilities::DumpFile::namePart(requestId) + ".json";
}

std::string BaseCalibrationData::dumpFileName(const BaseCalibrationData& data) {
    ZUR_ASSERT(data.calibrationRequest, "CalibrationRequest must not be null!");
    return dumpFileName(data.calibrator, data.calDate, data.calibrationRequest->getObjectId());
}

}  // namespace Finance
}  // namespace Zureduzad
