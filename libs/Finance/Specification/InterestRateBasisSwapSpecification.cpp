#include "Finance/Specification/InterestRateBasisSwapSpecification.h"

#include <algorithm>

#include "Finance/Specification/RateConventions.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

InterestRateBasisSwapSpecification::InterestRateBasisSwapSpecification() = default;

InterestRateBasisSwapSpecification::InterestRateBasisSwapSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::posix_time::ptime& expiry, const std::shared_ptr<const IrFloatLegSpecification>& receiveLeg,
    const std::shared_ptr<const IrFloatLegSpecification>& payLeg,
    const std::shared_ptr<const IrFixedLegSpecification>& spreadLeg, const std::string& holidays, int exSettle,
    int tradeSettle)
    : InterestRateSwapSpecification(id, issuer, secLvl, currency, expiry,
                                    Legs{{true, payLeg}, {false, receiveLeg}, {true, spreadLeg}}, holidays, exSettle,
                                    tradeSettle),
      receiveLeg_(receiveLeg),
      payLeg_(payLeg),
      spreadLeg_(spreadLeg) {}

void InterestRateBasisSwapSpecification::typeLegs() {
    ZUR_REQUIRE(legs_.size() == 3, "Not a basis swap!");
    payLeg_ = std::dynamic_pointer_cast<const IrFloatLegSpecification>(legs_[0].second);
    receiveLeg_ = std::dynamic_pointer_cast<const IrFloatLegSpecification>(legs_[1].second);
    spreadLeg_ = std::dynamic_pointer_cast<const IrFixedLegSpecification>(legs_[2].second);
    ZUR_REQUIRE(payLeg_ && receiveLeg_ && spreadLeg_, "Cannot cast basis swap leg!");
}

std::shared_ptr<InterestRateBasisSwapSpecification> InterestRateBasisSwapSpecification::makeSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::gregorian::date& tradeDate, int spotLag, const Utilities::Period& tenor, double notional,
    double spread, const std::string& payIndexId, const std::string& payFixingId, const std::string& receiveIndexId,
    const std::string& receiveFixingId, const std::shared_ptr<const HolidayCalendar>& calendar,
    const Utilities::Period& spreadPeriod, DayCounter::Type spreadDc, const RollConvention& spreadRoll,
    const Utilities::Period& payPeriod, DayCounter::Type payDc, const RollConvention& payRoll,
    const Utilities::Period& payRatePeriod, DayCounter::Type payRateDc, const RollConvention& payRateRoll,
    const Utilities::Period& receivePeriod, DayCounter::Type receiveDc, const RollConvention& receiveRoll,
    const Utilities::Period& receiveRatePeriod, DayCounter::Type receiveRateDc,
    const RollConvention& receiveRateRoll) {
    const auto start = RateConventions::spotDate(tradeDate, spotLag, calendar, "Calendar of basis swap");
    const auto spreadLeg = IrFixedLegSpecification::makeSpecification(start, tenor, notional, currency, spread,
                                                                      calendar, spreadPeriod, spreadDc, spreadRoll);
    const auto payLeg = IrFloatLegSpecification::makeSpecification(start, tenor, notional, currency, payIndexId,
                                                                   payFixingId, calendar, calendar, payPeriod, payDc,
                                                                   payRoll, payRatePeriod, payRateDc, payRateRoll,
                                                                   0.0, false);
    const auto receiveLeg = IrFloatLegSpecification::makeSpecification(
        start, tenor, notional, currency, receiveIndexId, receiveFixingId, calendar, calendar, receivePeriod,
        receiveDc, receiveRoll, receiveRatePeriod, receiveRateDc, receiveRateRoll, 0.0, false);
    const auto expiry = std::max({spreadLeg->getEndDates().back(), payLeg->getEndDates().back(),
                                  receiveLeg->getEndDates().back()});
    return std::make_shared<InterestRateBasisSwapSpecification>(id, issuer, secLvl, currency, expiry, receiveLeg,
                                                                payLeg, spreadLeg, "", 0, 0);
}

}  // namespace Finance
}  // namespace Zureduzad
