// Persistence registrations of the Configuration unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Configuration/IssuerCreditMapping.h"

// -- registrations --
// The issuer-to-credit mapping, written and read through pointers declared as
// BaseObject or Clonable (its JSON text, its deep copy). Its clusters are
// written as their own class, which needs no name.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::IssuerToCreditMapping, "Finance::IssuerToCreditMapping")

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerConfiguration() const { ZUR_LOG(DEBUG) << "Configuration registered."; }

}  // namespace Finance
}  // namespace Zureduzad
