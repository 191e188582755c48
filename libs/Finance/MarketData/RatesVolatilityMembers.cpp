#include "Finance/MarketData/RatesVolatilityMembers.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace RatesVolatilityMembers {

void raiseEmpty(const Utilities::BaseObject& holder, const char* what) {
    ZUR_THROW(holder.getClassName() << " " << holder.getObjectId() << ": the " << what << " must not be empty");
}

void checkType(const Utilities::BaseObject& holder, VolatilityType holderType, VolatilityType paramType) {
    if (paramType.getType() == VolatilityType::UNDEFINED || paramType == holderType) return;
    ZUR_THROW(holder.getClassName() << " " << holder.getObjectId() << ": volatility type " << holderType.toString()
                                    << " differs from the type " << paramType.toString() << " of its parametrization");
}

void checkTimes(const char* what, const std::vector<double>& times) {
    for (std::size_t i = 0; i < times.size(); ++i) {
        const bool ordered = std::isfinite(times[i]) && times[i] >= 0.0 && (i == 0 || times[i] > times[i - 1]);
        ZUR_ASSERT(ordered, what << " must be finite, not negative and strictly increasing: " << times[i]
                                 << " at position " << i);
    }
}

void checkFlatVol(const std::string& className, double vol) {
    if (!(vol >= 0.0) || !std::isfinite(vol))
        ZUR_THROW(className << ": the volatility must be finite and not negative, it is " << vol);
}

namespace {
double ratio(double strike, double forward) {
    // A smile in strike / forward has no reading at a forward at or below 0.
    if (!(forward > 0.0))
        ZUR_THROW("Error: a LOGNORMAL volatility needs a positive forward, the forward is " << forward);
    return strike / forward;
}
double difference(double strike, double forward) { return strike - forward; }
}  // namespace

Moneyness moneynessFunction(VolatilityType volatilityType) {
    switch (volatilityType.getType()) {
        case VolatilityType::LOGNORMAL: return &ratio;
        case VolatilityType::NORMAL: return &difference;
        default: return nullptr;
    }
}

}  // namespace RatesVolatilityMembers
}  // namespace Finance
}  // namespace Zureduzad
