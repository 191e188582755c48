// Persistence registrations of the Specifications unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"

// -- registrations --
// Every product is written through a pointer to its base specification or to a BaseObject.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseSpecification)

// Lifecycle events: a plain event is written as its own class, a barrier hit under its name.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LifecycleBarrierHitEvent, "Finance::LifecycleBarrierHitEvent")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseLifecycleEvent,
                                     Zureduzad::Finance::LifecycleBarrierHitEvent)

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerSpecifications() const { ZUR_LOG(DEBUG) << "Specifications registered."; }

}  // namespace Finance
}  // namespace Zureduzad
