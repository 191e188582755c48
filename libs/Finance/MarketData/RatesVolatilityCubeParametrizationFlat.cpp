#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilityCubeParametrizationFlat::~RatesVolatilityCubeParametrizationFlat() = default;

std::string RatesVolatilityCubeParametrizationFlat::getClassName() const {
    return "RatesVolatilityCubeParametrizationFlat";
}

}  // namespace Finance
}  // namespace Zureduzad
