// Persistence registrations of the MarketData unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --

// -- registrations --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerMarketData() const { ZUR_LOG(DEBUG) << "MarketData registered."; }

}  // namespace Finance
}  // namespace Zureduzad
