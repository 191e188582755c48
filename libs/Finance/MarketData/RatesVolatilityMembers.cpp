#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {
namespace RatesVolatilityMembers {

void raiseEmpty(const Utilities::BaseObject& holder, const char* what) {
    ZUR_THROW(holder.getClassName() << " " << holder.getObjectId() << ": the " << what << " must not be empty");
}

void checkType(const Utilities::BaseObject& holder, VolatilityType holderType, VolatilityType paramType) {
    if (paramType.getType() == VolatilityType::UNDEFINED || paramType == holderType) return;
    ZUR_THROW(holder.getClassName() << " " << holder.getObjectId() << ": volatility type " << holderType.toString()
                                    << " differs from the type " << paramType.toString()
                                    << " of its parametrization");
}

}  // namespace RatesVolatilityMembers
}  // namespace Finance
}  // namespace Zureduzad
