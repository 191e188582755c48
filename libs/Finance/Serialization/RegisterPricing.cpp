// Persistence registrations of the Pricing unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Specification/CapSpecification.h"

// -- registrations --
// Carried inside the cap pricer's data, behind pointers of its own type: a
// relation, no name.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseSpecification, Zureduzad::Finance::CapSpecification)

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerPricing() const { ZUR_LOG(DEBUG) << "Pricing registered."; }

}  // namespace Finance
}  // namespace Zureduzad
