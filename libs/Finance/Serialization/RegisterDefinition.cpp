// Persistence registrations of the Definition unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Definition/SimpleHolidayCalendar.h"

// -- registrations --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SimpleHolidayCalendar, "Finance::SimpleHolidayCalendar")

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerDefinition() const { ZUR_LOG(DEBUG) << "Definition registered."; }

}  // namespace Finance
}  // namespace Zureduzad
