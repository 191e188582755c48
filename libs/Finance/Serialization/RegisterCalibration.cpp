// Persistence registrations of the Calibration unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
// -- calibration road --
#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
// -- end of calibration road --
// -- hull-white calibration --
#include "Finance/Calibration/HullWhiteCalibrationData.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
// -- end of hull-white calibration --
// -- calibration parameters --
#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/PreprocessingParameter.h"
#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
// -- end of calibration parameters --
// -- bootstrap instruments --
#include "Finance/Calibration/BootstrapBasisSwap.h"
#include "Finance/Calibration/BootstrapCrossCurrencySwap.h"
#include "Finance/Calibration/BootstrapDeposit.h"
#include "Finance/Calibration/BootstrapForwardRateAgreement.h"
#include "Finance/Calibration/BootstrapFxForward.h"
#include "Finance/Calibration/BootstrapSwap.h"
// -- end of bootstrap instruments --
// -- yield-curve calibration --
#include "Finance/Calibration/YieldCurveCalibRequest.h"
#include "Finance/Calibration/YieldCurveCalibrationData.h"
#include "Finance/Calibration/YieldCurveCalibrationResult.h"
// -- end of yield-curve calibration --
// -- transition matrix --
#include "Finance/Calibration/TransitionMatrixCalibrationData.h"
#include "Finance/Calibration/TransitionMatrixCalibrationParameter.h"
#include "Finance/Calibration/TransitionMatrixCalibrationRequest.h"
#include "Finance/Calibration/TransitionMatrixCalibrationResult.h"
// -- end of transition matrix --
// -- forward calibration --
#include "Finance/Calibration/ForwardCalibrationData.h"
#include "Finance/Calibration/ForwardCalibrationDatabaseRequest.h"
#include "Finance/Calibration/ForwardCalibrationRequest.h"
#include "Finance/Calibration/ForwardCalibrationResult.h"
#include "Finance/Calibration/ForwardCalibratorParameter.h"
// -- end of forward calibration --
// -- volatility calibration --
#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationRequest.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
// -- end of volatility calibration --

// -- registrations --
// -- calibration road --
// The bases of requests, data and results: never registered by name, always
// written through their derived classes.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::CalibrationRequest)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::CalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::Clonable, Zureduzad::Finance::BaseCalibrationData)
// -- end of calibration road --
// -- hull-white calibration --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteCalibrationResult, "Finance::HullWhiteCalibrationResult")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteCalibrationRequest,
                                "Finance::HullWhiteCalibrationRequest")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteCalibrationData, "Finance::HullWhiteCalibrationData")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationResult,
                                     Zureduzad::Finance::HullWhiteCalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationRequest,
                                     Zureduzad::Finance::HullWhiteCalibrationRequest)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseCalibrationData,
                                     Zureduzad::Finance::HullWhiteCalibrationData)
// -- end of hull-white calibration --
// -- calibration parameters --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::YieldCurveCalibrationParameter,
                                "Finance::YieldCurveCalibrationParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PreprocessingParameter, "Finance::PreprocessingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorBackboneParameter,
                                "Finance::VolatilityCalibratorBackboneParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorSSVIParameter,
                                "Finance::VolatilityCalibratorSSVIParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibratorGridParameter,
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
// -- bootstrap instruments --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapCrossCurrencySwap, "Finance::BootstrapCrossCurrencySwap")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapFxForward, "Finance::BootstrapFxForward")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapForwardRateAgreement,
                                "Finance::BootstrapForwardRateAgreement")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapDeposit, "Finance::BootstrapDeposit")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapSwap, "Finance::BootstrapSwap")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BootstrapBasisSwap, "Finance::BootstrapBasisSwap")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrument,
                                     Zureduzad::Finance::BootstrapInstrumentFromSpec)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrumentFromSpec,
                                     Zureduzad::Finance::BootstrapDeposit)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrumentFromSpec, Zureduzad::Finance::BootstrapSwap)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrumentFromSpec,
                                     Zureduzad::Finance::BootstrapBasisSwap)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrumentFromSpec,
                                     Zureduzad::Finance::BootstrapForwardRateAgreement)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrumentFromSpec,
                                     Zureduzad::Finance::BootstrapCrossCurrencySwap)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BootstrapInstrument, Zureduzad::Finance::BootstrapFxForward)
// -- end of bootstrap instruments --
// -- yield-curve calibration --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::YieldCurveCalibrationResult, "Finance::YieldCurveCalibrationResult")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::YieldCurveCalibrationData, "Finance::YieldCurveCalibrationData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::YieldCurveCalibRequest, "Finance::YieldCurveCalibRequest")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationResult,
                                     Zureduzad::Finance::YieldCurveCalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseCalibrationData,
                                     Zureduzad::Finance::YieldCurveCalibrationData)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationRequest, Zureduzad::Finance::YieldCurveCalibRequest)
// -- end of yield-curve calibration --
// -- transition matrix --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TransitionMatrixCalibrationParameter,
                                "Finance::TransitionMatrixCalibrationParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TransitionMatrixCalibrationRequest,
                                "Finance::TransitionMatrixCalibrationRequest")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TransitionMatrixCalibrationResult,
                                "Finance::TransitionMatrixCalibrationResult")
// Persisted so that a dump of the gathered inputs can be calibrated again.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TransitionMatrixCalibrationData,
                                "Finance::TransitionMatrixCalibrationData")
// -- end of transition matrix --
// -- forward calibration --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardCalibrationResult, "Finance::ForwardCalibrationResult")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardCalibrationData, "Finance::ForwardCalibrationData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardCalibratorParameter, "Finance::ForwardCalibratorParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardCalibrationDatabaseRequest,
                                "Finance::ForwardCalibrationDatabaseRequest")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardCalibrationRequest, "Finance::ForwardCalibrationRequest")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationResult,
                                     Zureduzad::Finance::ForwardCalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseCalibrationData,
                                     Zureduzad::Finance::ForwardCalibrationData)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseParameter,
                                     Zureduzad::Finance::ForwardCalibratorParameter)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationRequest,
                                     Zureduzad::Finance::ForwardCalibrationDatabaseRequest)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationRequest,
                                     Zureduzad::Finance::ForwardCalibrationRequest)
// -- end of forward calibration --
// -- volatility calibration --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibrationResult, "Finance::VolatilityCalibrationResult")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibrationData, "Finance::VolatilityCalibrationData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityCalibrationRequest,
                                "Finance::VolatilityCalibrationRequest")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationResult,
                                     Zureduzad::Finance::VolatilityCalibrationResult)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseCalibrationData,
                                     Zureduzad::Finance::VolatilityCalibrationData)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CalibrationRequest,
                                     Zureduzad::Finance::VolatilityCalibrationRequest)
// -- end of volatility calibration --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerCalibration() const { ZUR_LOG(DEBUG) << "Calibration registered."; }

}  // namespace Finance
}  // namespace Zureduzad
