// Persistence registrations of the Model unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Model/BaseModel.h"

// -- registrations --
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BaseModel, "Finance::BaseModel")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseModel)

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerModel() const { ZUR_LOG(DEBUG) << "Model registered."; }

}  // namespace Finance
}  // namespace Zureduzad
