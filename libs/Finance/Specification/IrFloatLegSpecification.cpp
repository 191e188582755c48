#include "Finance/Specification/IrFloatLegSpecification.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

IrFloatLegSpecification::IrFloatLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure,
                                                 const Dates& resetDates, const Dates& startDates,
                                                 const Dates& endDates, const Dates& rateStartDates,
                                                 const Dates& rateEndDates, const Dates& payDates, const Currency& cur,
                                                 const std::string& udlId, const std::string& fixingId,
                                                 DayCounter::Type dc, DayCounter::Type rateDc, double spread)
    : IrSwapLegSpecification(notionalStructure, startDates, endDates, payDates, cur, dc),
      resetDates_(resetDates),
      rateStartDates_(rateStartDates),
      rateEndDates_(rateEndDates),
      spread_(spread),
      udlId_(udlId),
      fixingId_(fixingId),
      rateDc_(std::make_shared<const DayCounter>(rateDc)) {
    requireOnePerPeriod(resetDates_.size(), "resetDates");
    requireOnePerPeriod(rateStartDates_.size(), "rateStartDates");
    requireOnePerPeriod(rateEndDates_.size(), "rateEndDates");
    ZUR_REQUIRE(std::isfinite(spread_), "spread must be a finite number, not " << spread_);
}

std::map<std::string, std::string> IrFloatLegSpecification::getUnderlyings() const { return {{udlId_, fixingId_}}; }

void IrFloatLegSpecification::getFixingDates(std::set<boost::posix_time::ptime>& fixingDates,
                                             const std::string& udlId, const boost::posix_time::ptime& date) const {
    if (udlId != udlId_) return;
    // A leg read from an archive is not checked: make sure the periods line up.
    ZUR_REQUIRE(resetDates_.size() == payDates_.size(), "resetDates and payDates must be vectors of same length");
    for (std::size_t i = 0; i < resetDates_.size(); ++i)
        if (resetDates_[i] <= date && date <= payDates_[i]) fixingDates.insert(resetDates_[i]);
}

}  // namespace Finance
}  // namespace Zureduzad
