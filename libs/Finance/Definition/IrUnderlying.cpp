#include "Finance/Definition/IrUnderlying.h"

namespace Zureduzad {
namespace Finance {

IrUnderlying::IrUnderlying(const std::string& id, const std::string& discountCurve, const std::string& period,
                           const std::string& dayCounter, const std::string& rollConvention)
    : BaseUnderlying(id),
      period_(Utilities::Period::fromString(period)),
      dayCounter_(DayCounter::fromString(dayCounter)),
      rollConvention_(RollConvention::fromString(rollConvention)),
      discountCurve_(discountCurve) {}

std::string IrUnderlying::getClassName() const { return "IrUnderlying"; }

}  // namespace Finance
}  // namespace Zureduzad
