// Persistence registrations of the Calibration unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --

// -- registrations --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerCalibration() const { ZUR_LOG(DEBUG) << "Calibration registered."; }

}  // namespace Finance
}  // namespace Zureduzad
