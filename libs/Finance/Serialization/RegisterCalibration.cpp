// Persistence registrations of the Calibration unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
// -- calibration road --
#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
// -- end of calibration road --
// -- calibration parameters --
#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/PreprocessingParameter.h"
#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
// -- end of calibration parameters --

// -- registrations --
// -- calibration road --
// The bases of requests, data and results: never registered by name, always
// written through their derived classes.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::CalibrationRequest)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::CalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::Clonable, Zureduzad::Finance::BaseCalibrationData)
// -- end of calibration road --
// -- calibration parameters --
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::YieldCurveCalibrationParameter,
                               "Finance::YieldCurveCalibrationParameter")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PreprocessingParameter, "Finance::PreprocessingParameter")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorBackboneParameter,
                               "Finance::VolatilityCalibratorBackboneParameter")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorSSVIParameter,
                               "Finance::VolatilityCalibratorSSVIParameter")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorGridParameter,
                               "Finance::VolatilityCalibratorGridParameter")
// The abstract base of the volatility-fit settings, and the classes persisted
// inside calibration data and parameters without a name of their own.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseParameter,
                                     Zureduzad::Finance::VolatilityCalibratorParameter)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseParameter,
                                     Zureduzad::Finance::HullWhiteCalibrationParameter)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseParameter,
                                     Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter)
// -- end of calibration parameters --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerCalibration() const { ZUR_LOG(DEBUG) << "Calibration registered."; }

}  // namespace Finance
}  // namespace Zureduzad
