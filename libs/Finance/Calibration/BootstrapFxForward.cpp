#include "Finance/Calibration/BootstrapFxForward.h"

#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapFxForward::CRV_DOMESTIC = "domestic";
const std::string BootstrapFxForward::CRV_FOREIGN = "foreign";

BootstrapFxForward::BootstrapFxForward(const CurveMapping& curveMapping, const boost::gregorian::date& tradeDate,
                                       int spotDays, const Utilities::Period& tenor, const RollConvention& roll,
                                       double fxSpot, const std::shared_ptr<const HolidayCalendar>& calendar,
                                       double pointValue)
    : BootstrapInstrument(curveMapping), fxSpot_(fxSpot), pointValue_(pointValue) {
    ZUR_REQUIRE(calendar, "BootstrapFxForward: the calendar must not be null!");
    const boost::gregorian::date start = calendar->addBusinessDays(tradeDate, spotDays);
    boost::gregorian::date end = tenor.calcBoostEndDate(start);
    ScheduleGenerator::rollDate(end, calendar, roll, start);
    startDate_ = boost::posix_time::ptime(start);
    endDate_ = boost::posix_time::ptime(end);
}

double BootstrapFxForward::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto domestic = findCurve(curveIdOf(CRV_DOMESTIC), curves);
    const auto foreign = findCurve(curveIdOf(CRV_FOREIGN), curves);
    const double foreignFactor = foreign->value(calcDate, endDate_) / foreign->value(calcDate, startDate_);
    const double domesticFactor = domestic->value(calcDate, endDate_) / domestic->value(calcDate, startDate_);
    const double forward = fxSpot_ * foreignFactor / domesticFactor;
    return (forward - fxSpot_) / pointValue_;
}

void BootstrapFxForward::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                                      const std::string& curveId, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    const DiscountCurve* domestic = formCurve(CRV_DOMESTIC, curves, curveId);
    const DiscountCurve* foreign = formCurve(CRV_FOREIGN, curves, curveId);
    if (startDate_ < calcDate || endDate_ < startDate_) return form.refuse();
    // (spot x (foreign(end) / foreign(start)) / (domestic(end) / domestic(start)) - spot) / point value
    form.add(false, fxSpot_ / pointValue_,
             {{foreign, endDate_, 1}, {foreign, startDate_, -1}, {domestic, endDate_, -1}, {domestic, startDate_, 1}});
    form.add(false, -fxSpot_ / pointValue_, {});
}

}  // namespace Finance
}  // namespace Zureduzad
