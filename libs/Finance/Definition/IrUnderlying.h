// The interest-rate underlying of a currency: its discount curve and the
// conventions of the rate.
#pragma once

#include "Finance/Definition/BaseUnderlying.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Period.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class IrUnderlying : public BaseUnderlying {
public:
    // period is a frequency code ("A", "SA", "Q", "M", "D"), dayCounter a day-counter
    // name, rollConvention a roll-convention name; parsed in that order.
    IrUnderlying(const std::string& id, const std::string& discountCurve, const std::string& period,
                 const std::string& dayCounter, const std::string& rollConvention);

    UnderlyingType::Enum getUnderlyingType() const override { return UnderlyingType::IR; }
    std::string getClassName() const override;

    Utilities::Period period_;
    DayCounter::Type dayCounter_;
    RollConvention rollConvention_;
    std::string discountCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad
