#include "Finance/Specification/IrOISLegSpecification.h"

#include <cmath>

#include "Finance/Definition/ValuationDateRule.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

IrOISLegSpecification::IrOISLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure,
                                             const DailyDates& dailyResetDates, const Dates& startDates,
                                             const Dates& endDates, const DailyDates& dailyRateStartDates,
                                             const DailyDates& dailyRateEndDates, const Dates& payDates,
                                             const Currency& cur, const std::string& udlId,
                                             const std::string& fixingId, DayCounter::Type dc, DayCounter::Type rateDc,
                                             double spread)
    : IrSwapLegSpecification(notionalStructure, startDates, endDates, payDates, cur, dc),
      dailyResetDates_(dailyResetDates),
      dailyRateStartDates_(dailyRateStartDates),
      dailyRateEndDates_(dailyRateEndDates),
      spread_(spread),
      udlId_(udlId),
      fixingId_(fixingId),
      rateDc_(std::make_shared<const DayCounter>(rateDc)) {
    checkDailyRates();
}

void IrOISLegSpecification::checkDailyRates() const {
    requireOnePerPeriod(dailyResetDates_.size(), "dailyResetDates");
    requireOnePerPeriod(dailyRateStartDates_.size(), "dailyRateStartDates");
    requireOnePerPeriod(dailyRateEndDates_.size(), "dailyRateEndDates");
    for (std::size_t i = 0; i < dailyResetDates_.size(); ++i) {
        const std::size_t m = dailyResetDates_[i].size();
        ZUR_REQUIRE(dailyRateStartDates_[i].size() == m && dailyRateEndDates_[i].size() == m,
                    "dailyResetDates[" << i << "], dailyRateStartDates[" << i << "] and dailyRateEndDates[" << i
                                       << "] must be vectors of same length, not " << m << ", "
                                       << dailyRateStartDates_[i].size() << " and " << dailyRateEndDates_[i].size());
    }
    ZUR_REQUIRE(rateDc_, "the overnight leg has no rate day counter");
    ZUR_REQUIRE(std::isfinite(spread_), "spread must be a finite number, not " << spread_);
}

std::map<std::string, std::string> IrOISLegSpecification::getUnderlyings() const { return {{udlId_, fixingId_}}; }

void IrOISLegSpecification::getFixingDates(std::set<boost::posix_time::ptime>& fixingDates, const std::string& udlId,
                                           const boost::posix_time::ptime& date) const {
    if (udlId != udlId_) return;
    // A leg read from an archive is not checked: make sure the periods line up.
    ZUR_REQUIRE(dailyResetDates_.size() == payDates_.size(),
                "dailyResetDates and payDates must be vectors of same length");
    for (std::size_t i = 0; i < dailyResetDates_.size(); ++i) {
        if (!isOwed(payDates_[i], date)) continue;
        for (const auto& reset : dailyResetDates_[i])
            if (ValuationDateRule::isVisible(reset, date)) fixingDates.insert(reset);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
