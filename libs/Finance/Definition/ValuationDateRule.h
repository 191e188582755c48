// What a valuation date sees, read alike by every rates and bond road.
//
// Flows: a flow paid on the valuation date counts as paid; only one paid
// later is owed. A bond on its maturity date owes neither its redemption
// nor the coupon of that day.
//
// Interest-rate fixings, read by the cap, the floating and overnight swap
// legs, the bond floaters and the callable-bond PDE:
// - a fixing given for a reset on or before the valuation day, at any time
//   of that day, is used;
// - a reset on the valuation day without a fixing, or a later reset, is
//   forecast from the curve;
// - a reset on an earlier day without a fixing is missing: an error once
//   the valuation date lies more than the grace period after the reset
//   (a road without a grace period has one of zero);
// - a forecast rate period that started earlier, e.g. earlier on the
//   valuation day, is forecast from the valuation date to its end: the
//   curve knows nothing before the valuation date;
// - a fixing that is infinite is refused, naming its reset.
#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Zureduzad {
namespace Finance {

class ValuationDateRule {
public:
    enum class Reading { Fixed, Forecast, Missing };

    // Whether a flow paid on `payDate` is still owed at `valDate`.
    static bool isOwed(const boost::posix_time::ptime& payDate, const boost::posix_time::ptime& valDate) {
        return valDate < payDate;
    }

    // How the rate reset at `reset` is read at `valDate`, given its stored
    // fixing (NaN when none is stored). Raises for an infinite fixing.
    static Reading read(const boost::posix_time::ptime& reset, const boost::posix_time::ptime& valDate,
                        double fixing);
    // Whether a fixing of `reset` is visible at `valDate`: the reset lies on
    // or before the valuation day.
    static bool isVisible(const boost::posix_time::ptime& reset, const boost::posix_time::ptime& valDate) {
        return reset.date() <= valDate.date();
    }
    // Whether `reset` lies on the valuation day, at any time of it.
    static bool isOnValuationDay(const boost::posix_time::ptime& reset, const boost::posix_time::ptime& valDate) {
        return reset.date() == valDate.date();
    }
    // Whether the rate of `reset` has fixed on a day before the valuation
    // day, so that the curve can no longer forecast it. (By day, unlike
    // FixingView::isPast, which compares instants.)
    static bool isFixedBeforeValuationDay(const boost::posix_time::ptime& reset,
                                          const boost::posix_time::ptime& valDate) {
        return reset.date() < valDate.date();
    }
    // Where the forecast of a rate period starting at `start` begins: the
    // later of the start and the valuation date.
    static boost::posix_time::ptime forecastStart(const boost::posix_time::ptime& start,
                                                  const boost::posix_time::ptime& valDate) {
        return start < valDate ? valDate : start;
    }
    // Raises "Fixing for udl <key>, date <reset> not provided" for a missing
    // fixing beyond the grace period; returns for one within it.
    static void requireWithinGrace(const std::string& key, const boost::posix_time::ptime& reset,
                                   const boost::posix_time::ptime& valDate,
                                   const boost::posix_time::time_duration& grace);
};

}  // namespace Finance
}  // namespace Zureduzad
