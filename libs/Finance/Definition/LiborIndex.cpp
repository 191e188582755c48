#include "Finance/Definition/LiborIndex.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

LiborIndex::LiborIndex(const std::string& objId, const Utilities::Period& period, DayCounter::Type dc,
                       const RollConvention& roll, std::int32_t fixingLag,
                       const std::shared_ptr<const HolidayCalendar>& holidays)
    : BaseUnderlying(objId),
      period_(period),
      dc_(std::make_shared<const DayCounter>(dc)),
      roll_(roll),
      holidays_(holidays),
      fixingLag_(fixingLag) {}

std::string LiborIndex::getClassName() const { return "LiborIndex"; }

const std::shared_ptr<const HolidayCalendar>& LiborIndex::requireCalendar() const {
    if (!holidays_) ZUR_THROW("LiborIndex " << objId_ << " has no holiday calendar");
    return holidays_;
}

}  // namespace Finance
}  // namespace Zureduzad
