// Persistence registrations of the Pricing unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --

// -- registrations --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerPricing() const { ZUR_LOG(DEBUG) << "Pricing registered."; }

}  // namespace Finance
}  // namespace Zureduzad
