// Everything one calibration needs, gathered into one object: the calibration
// date, the name of the calibrator that runs it and the request; derived
// classes add the calibrator's own inputs. A complete object can be written to
// a dump file and calibrated again from it without any manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"
#include "Utilities/Clonable.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class BaseCalibrationData : public Utilities::Clonable {
public:
    // Calibration date not-a-date-time, no calibrator, no request.
    BaseCalibrationData();
    ~BaseCalibrationData() override;

    std::string getClassName() const override { return "BaseCalibrationData"; }
    // Refuses data without a request ("CalibrationRequest must not be null!"),
    // then runs the derived class's checks.
    void validate() const override;

    // Validates the data and writes it to the file as the document's root
    // pointer. A file that cannot be written raises an error naming it and
    // leaves an existing file as it was.
    static void writeJSON(const std::shared_ptr<const BaseCalibrationData>& data, const std::string& path);
    // The data of a file written by writeJSON (the root's first member,
    // whatever its key), validated. A file holding the empty pointer raises.
    static std::shared_ptr<BaseCalibrationData> readJSON(const std::string& path);

    // calibrator + "_" + basic ISO calibration date + "_" + request id +
    // ".json", the calibrator and the id escaped by DumpFile::namePart
    // ("a/b" gives "a%2Fb"): both may come from a file read back, and the
    // name never leads out of the working folder.
    static std::string dumpFileName(const std::string& calibrator, const boost::posix_time::ptime& calDate,
                                    const std::string& requestId);
    // The dump name of validated data.
    static std::string dumpFileName(const BaseCalibrationData& data);

    boost::posix_time::ptime calDate;
    std::string calibrator;
    std::shared_ptr<const CalibrationRequest> calibrationRequest;

    // Written before the derived class's own fields; the request before the
    // calibrator name.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(calDate),
           CEREAL_NVP(calibrationRequest), CEREAL_NVP(calibrator));
    }

protected:
    // The derived class's checks: raise when the data cannot be calibrated.
    virtual void validateImpl() const = 0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BaseCalibrationData, 0)
