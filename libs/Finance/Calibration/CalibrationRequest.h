// What to calibrate: the base of every calibration request. It carries the
// calibration type, which chooses the calibrator, and whether the gathered
// inputs are dumped to a file before the calibration runs. Derived requests
// add their own ids and settings.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

// The calibration kinds; a request carries its kind as text.
class CalibrationType {
public:
    enum Enum : std::int32_t {
        TRANSITION_MATRIX = 0,
        YIELDCURVES = 1,
        HULLWHITE = 2,
        FWD = 3,
        VOLSURFACE = 4,
        OTHER = 5
    };

    // The enumerator's name; any other value raises "Error in Fancy Enum".
    static std::string toString(Enum e);
    // The exact names, letter case included; anything else raises "Error in Fancy Enum".
    static Enum fromString(const std::string& text);
};

class CalibrationRequest : public Utilities::BaseObject {
public:
    // The id "CalibRequest_DEFAULT", used by derived requests read from archives.
    explicit CalibrationRequest(CalibrationType::Enum type);
    CalibrationRequest(const std::string& id, CalibrationType::Enum type);
    ~CalibrationRequest() override;

    std::string getClassName() const override = 0;

    // Whether the road dumps the calibration data before calibrating.
    bool getCalibrationData() const { return calibrationData_; }
    void setCalibrationData(bool cData) { calibrationData_ = cData; }
    // The calibration type's text after checking it; a text that names no
    // type raises "Error in Fancy Enum".
    std::string getCalibrationTime() const;

    bool calibrationData_ = false;
    std::string calibrationType_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)),
           CEREAL_NVP(calibrationType_), CEREAL_NVP(calibrationData_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CalibrationRequest, 0)
