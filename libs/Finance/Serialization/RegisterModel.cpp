// Persistence registrations of the Model unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Model/BaseModel.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"

// -- registrations --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CorrelationModelLocalPairwise,
                                "Finance::CorrelationModelLocalPairwise")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CorrelationModel,
                                     Zureduzad::Finance::CorrelationModelLocalPairwise)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CorrelationModelConstant, "Finance::CorrelationModelConstant")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::CorrelationModel,
                                     Zureduzad::Finance::CorrelationModelConstant)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BaseModel, "Finance::BaseModel")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseModel)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteModel, "Finance::HullWhiteModel")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseModel, Zureduzad::Finance::ShortRateModel1D)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::ShortRateModel1D, Zureduzad::Finance::HullWhiteModel)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CIRModel, "Finance::CIRModel")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::ShortRateModel1D, Zureduzad::Finance::CIRModel)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HestonModel, "Finance::HestonModel")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseModel, Zureduzad::Finance::HestonModel)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteParametersConstCoeff,
                                "Finance::HullWhiteParametersConstCoeff")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::HullWhiteParametersPwConstCoeff,
                                "Finance::HullWhiteParametersPwConstCoeff")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::HullWhiteParameters,
                                     Zureduzad::Finance::HullWhiteParametersConstCoeff)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::HullWhiteParameters,
                                     Zureduzad::Finance::HullWhiteParametersPwConstCoeff)
// The discount factors of a fitted constant-coefficient set are kept
// log-linearly: without this a calibrated Hull-White model could not be saved.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Numerics::Interpolation::InterpolationLinearLog1D,
                                "Interpolation::InterpolationLinearLog1D")

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerModel() const { ZUR_LOG(DEBUG) << "Model registered."; }

}  // namespace Finance
}  // namespace Zureduzad
