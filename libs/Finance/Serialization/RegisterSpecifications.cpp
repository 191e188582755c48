// Persistence registrations of the Specifications unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/OpenEndTurboSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/TrackerSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"

// -- registrations --
// Every product is written through a pointer to its base specification or to a BaseObject.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseSpecification)

#define ZUR_REGISTER_SPECIFICATION(Class, Base)                                                \
    CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::Class, "Finance::" #Class)                \
    CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::Base, Zureduzad::Finance::Class)

ZUR_REGISTER_SPECIFICATION(EuropeanVanillaSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(AmericanVanillaSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(TrackerSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(OpenEndTurboSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(BarrierSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(ComboSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(BondSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(RainbowSpecification, BaseSpecification)
// The Monte Carlo pricers hold a rainbow description through its interface.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::LocalVolMonteCarloSpecification,
                                     Zureduzad::Finance::RainbowSpecification)

// Lifecycle events: a plain event is written as its own class, a barrier hit under its name.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LifecycleBarrierHitEvent, "Finance::LifecycleBarrierHitEvent")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseLifecycleEvent,
                                     Zureduzad::Finance::LifecycleBarrierHitEvent)

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerSpecifications() const { ZUR_LOG(DEBUG) << "Specifications registered."; }

}  // namespace Finance
}  // namespace Zureduzad
