#include "Finance/Serialization/RegisterAll.h"

namespace Zureduzad {
namespace Finance {

RegisterAll::RegisterAll() {
    registerMarketData();
    registerRawMarketData();
    registerConfiguration();
    registerCalibration();
    registerPricing();
    registerSpecifications();
    registerModel();
    registerDefinition();
}

}  // namespace Finance
}  // namespace Zureduzad
