#include "Finance/Specification/IrFloatLegSpecification.h"

#include <cmath>

#include "Finance/Definition/ValuationDateRule.h"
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
    checkRates();
}

void IrFloatLegSpecification::checkRates() const {
    requireOnePerPeriod(resetDates_.size(), "resetDates");
    requireOnePerPeriod(rateStartDates_.size(), "rateStartDates");
    requireOnePerPeriod(rateEndDates_.size(), "rateEndDates");
    ZUR_REQUIRE(rateDc_, "the floating leg has no rate day counter");
    // A rate period of no length has no rate (0 / 0), and one that runs backwards no forward.
    for (std::size_t i = 0; i < rateStartDates_.size(); ++i) {
        ZUR_REQUIRE(!resetDates_[i].is_special(), "resetDates[" << i << "] is not a date-time");
        ZUR_ASSERT(!rateStartDates_[i].is_special() && !rateEndDates_[i].is_special() &&
                       rateStartDates_[i] < rateEndDates_[i],
                   "rateStartDates[" << i << "] must be before rateEndDates[" << i << "]");
    }
    for (std::size_t i = 1; i < rateStartDates_.size(); ++i)
        ZUR_ASSERT(rateStartDates_[i - 1] < rateStartDates_[i],
                   "rateStartDates[" << i - 1 << "] must be before rateStartDates[" << i << "]");
    ZUR_REQUIRE(std::isfinite(spread_), "spread must be a finite number, not " << spread_);
}

std::map<std::string, std::string> IrFloatLegSpecification::getUnderlyings() const { return {{udlId_, fixingId_}}; }

void IrFloatLegSpecification::getFixingDates(std::set<boost::posix_time::ptime>& fixingDates,
                                             const std::string& udlId, const boost::posix_time::ptime& date) const {
    if (udlId != udlId_) return;
    // A leg read from an archive is not checked: make sure the periods line up.
    ZUR_REQUIRE(resetDates_.size() == payDates_.size(), "resetDates and payDates must be vectors of same length");
    for (std::size_t i = 0; i < resetDates_.size(); ++i)
        if (ValuationDateRule::isVisible(resetDates_[i], date) && isOwed(payDates_[i], date))
            fixingDates.insert(resetDates_[i]);
}

}  // namespace Finance
}  // namespace Zureduzad
