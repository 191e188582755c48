// Checks shared by the rates volatility objects on the members they hold: a
// member that a constructor or a loaded file leaves empty is refused with the
// object's class and id, a parametrization must read its smiles in the
// moneyness of the holder's volatility type, and time grids must increase.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/VolatilityType.h"
#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {
namespace RatesVolatilityMembers {

// Raises "<class> <id>: the <what> must not be empty" for an empty member.
[[noreturn]] void raiseEmpty(const Utilities::BaseObject& holder, const char* what);
// Raises when the parametrization has a volatility type of its own that is not the holder's.
void checkType(const Utilities::BaseObject& holder, VolatilityType holderType, VolatilityType paramType);

template <class T>
const T& present(const Utilities::BaseObject& holder, const std::shared_ptr<const T>& member, const char* what) {
    if (!member) raiseEmpty(holder, what);
    return *member;
}

// Raises unless the times are finite, not negative and strictly increasing.
void checkTimes(const char* what, const std::vector<double>& times);

// Raises unless the volatility of a flat parametrization is finite and not negative.
void checkFlatVol(const std::string& className, double vol);

// The moneyness of a strike against a forward in which the smiles of a
// volatility type are read: strike / forward (LOGNORMAL), strike - forward
// (NORMAL); null for any other type.
typedef double (*Moneyness)(double strike, double forward);
Moneyness moneynessFunction(VolatilityType volatilityType);

// The members of a cube or caplet surface: day counter, curve, parametrization.
template <class Curve, class Param>
void check(const Utilities::BaseObject& holder, const std::shared_ptr<const DayCounter>& dc,
           const std::shared_ptr<const Curve>& curve, const char* curveName, VolatilityType volatilityType,
           const std::shared_ptr<const Param>& volParam) {
    present(holder, dc, "day counter");
    present(holder, curve, curveName);
    checkType(holder, volatilityType, present(holder, volParam, "parametrization").getVolatilityType());
}

}  // namespace RatesVolatilityMembers
}  // namespace Finance
}  // namespace Zureduzad
