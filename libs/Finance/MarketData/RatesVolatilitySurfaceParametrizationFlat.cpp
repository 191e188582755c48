#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilitySurfaceParametrizationFlat::RatesVolatilitySurfaceParametrizationFlat(double vol) : vol_(vol) {
    checkVol();
}

RatesVolatilitySurfaceParametrizationFlat::~RatesVolatilitySurfaceParametrizationFlat() = default;

void RatesVolatilitySurfaceParametrizationFlat::checkVol() const {
    RatesVolatilityMembers::checkFlatVol(getClassName(), vol_);
}

std::string RatesVolatilitySurfaceParametrizationFlat::getClassName() const {
    return "RatesFlatVolatilitySurfaceParametrization";
}

}  // namespace Finance
}  // namespace Zureduzad
