#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilityCubeParametrizationFlat::RatesVolatilityCubeParametrizationFlat(double vol) : vol_(vol) { checkVol(); }

RatesVolatilityCubeParametrizationFlat::~RatesVolatilityCubeParametrizationFlat() = default;

void RatesVolatilityCubeParametrizationFlat::checkVol() const {
    RatesVolatilityMembers::checkFlatVol(getClassName(), vol_);
}

std::string RatesVolatilityCubeParametrizationFlat::getClassName() const {
    return "RatesVolatilityCubeParametrizationFlat";
}

}  // namespace Finance
}  // namespace Zureduzad
