#include "Finance/Specification/IrSwapLegSpecification.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

IrSwapLegSpecification::IrSwapLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure,
                                               const Dates& startDates, const Dates& endDates, const Dates& payDates,
                                               const Currency& cur, DayCounter::Type dc)
    : dc_(std::make_shared<const DayCounter>(dc)),
      cur_(cur),
      notionalStructure_(notionalStructure),
      startDates_(startDates),
      endDates_(endDates),
      payDates_(payDates) {
    checkPeriods();
}

void IrSwapLegSpecification::checkPeriods() const {
    const std::size_t n = startDates_.size();
    ZUR_REQUIRE(endDates_.size() == n, "startDates and endDates must be vectors of same length");
    ZUR_REQUIRE(payDates_.size() == endDates_.size(), "startDates and payDates must be vectors of same length");
    ZUR_REQUIRE(n > 0, "startDates must contain at least one element");
    // Dates that are not real dates (not-a-date-time, infinities) fail the period checks.
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_ASSERT(!startDates_[i].is_special() && !endDates_[i].is_special() && startDates_[i] < endDates_[i],
                   "startDates[" << i << "] must be before endDates[" << i << "]");
        ZUR_ASSERT(!payDates_[i].is_special() && endDates_[i] <= payDates_[i],
                   "endDates[" << i << "] must be before or equal to payDates[" << i << "]");
    }
    for (std::size_t i = 1; i < n; ++i)
        ZUR_ASSERT(startDates_[i - 1] < startDates_[i],
                   "startDates[" << i - 1 << "] must be before startDates[" << i << "]");
    ZUR_REQUIRE(dc_, "the leg has no day counter");
    ZUR_REQUIRE(notionalStructure_, "notionalStructure must not be empty");
    ZUR_REQUIRE(notionalStructure_->coversPeriods(n),
                "notionalStructure must give a notional for each of the " << n << " periods");
}

std::map<std::string, std::string> IrSwapLegSpecification::getUnderlyings() const { return {}; }

void IrSwapLegSpecification::getFixingDates(std::set<boost::posix_time::ptime>& /*fixingDates*/,
                                            const std::string& /*udlId*/,
                                            const boost::posix_time::ptime& /*date*/) const {}

void IrSwapLegSpecification::requireOnePerPeriod(std::size_t size, const char* what) const {
    ZUR_REQUIRE(size == startDates_.size(), what << " must hold one element per period: " << size << " elements for "
                                                 << startDates_.size() << " periods");
}

}  // namespace Finance
}  // namespace Zureduzad
