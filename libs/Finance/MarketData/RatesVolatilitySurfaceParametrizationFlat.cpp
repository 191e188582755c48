#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilitySurfaceParametrizationFlat::~RatesVolatilitySurfaceParametrizationFlat() = default;

std::string RatesVolatilitySurfaceParametrizationFlat::getClassName() const {
    return "RatesFlatVolatilitySurfaceParametrization";
}

}  // namespace Finance
}  // namespace Zureduzad
