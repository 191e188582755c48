#include "Finance/Definition/SwapIndex.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

SwapIndex::SwapIndex(const std::string& objId, const std::shared_ptr<const LiborIndex>& liborIndex,
                     const Utilities::Period& fixPeriod, DayCounter::Type fixDc, const RollConvention& fixRoll,
                     const Utilities::Period& floatPeriod, DayCounter::Type floatDc, const RollConvention& floatRoll,
                     const std::shared_ptr<const HolidayCalendar>& holidays)
    : BaseUnderlying(objId),
      liborIndex_(liborIndex),
      fixPeriod_(fixPeriod),
      fixDc_(std::make_shared<const DayCounter>(fixDc)),
      fixRoll_(fixRoll),
      floatPeriod_(floatPeriod),
      floatDc_(std::make_shared<const DayCounter>(floatDc)),
      floatRoll_(floatRoll),
      holidays_(holidays) {}

std::string SwapIndex::getClassName() const { return "SwapIndex"; }

const std::shared_ptr<const LiborIndex>& SwapIndex::requireLiborIndex() const {
    if (!liborIndex_) ZUR_THROW("SwapIndex " << objId_ << " has no Libor index");
    return liborIndex_;
}

const std::shared_ptr<const HolidayCalendar>& SwapIndex::requireCalendar() const {
    if (!holidays_) ZUR_THROW("SwapIndex " << objId_ << " has no holiday calendar");
    return holidays_;
}

}  // namespace Finance
}  // namespace Zureduzad
