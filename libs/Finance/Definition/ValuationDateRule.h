// What a valuation date sees, read alike by every rates and bond road. This
// is the one place that decides it; the pricers ask here.
//
// Flows: a flow paid on the valuation date counts as paid; only one paid
// later is owed. A bond on its maturity date owes neither its redemption
// nor the coupon of that day.
//
// Dividends, read alike by the forward curve (and so Black-76 and Monte
// Carlo) and the local-volatility PDE: one going ex at the valuation instant
// has gone, one going ex at the expiry instant goes before the expiry's
// payoff, which a right in force up to the expiry may still beat by an
// exercise just before it (goesExWithin).
//
// Interest-rate fixings, read by the cap and floor, the floating and
// overnight swap legs, the bond floaters (both bond models, the
// inflation-linked bond) and the callable-bond PDE, all through fixingOf:
// - a fixing belongs to the calendar day of its reset: a row at any time of
//   that day (00:00, the reset's own time, a closing fixing at 17:00, 23:59)
//   is the reset's fixing (isSameDay, by which the rainbow products match
//   their rows as well; the other equity roads compare calendar days on
//   their own); a late row, recorded after the valuation instant but on the
//   valuation day, counts as well;
// - two rows of one index and one day with different values are refused,
//   naming the index, the day and both values, when a valuation reads that
//   day (rows of days no reset reads are not checked: one table carries the
//   rows of every road); equal rows are one fixing; a row that is not a
//   number is no fixing;
// - a fixing of a reset on or before the valuation day is used;
// - a reset on the valuation day without a fixing, or a later reset, is
//   forecast from the curve;
// - a reset on an earlier day without a fixing is missing: an error once
//   the valuation date lies more than the grace period after the reset
//   (only the swap legs have a grace period; every other road has one of
//   zero, and a bond floater's `pastFixing` stands in for a missing row);
// - a fixing that is infinite is refused, naming its reset.
//
// The FX resets of a swap leg's resetting notional are read alike, under the
// notional's FX fixing id (the pair, e.g. "USDEUR"); a row of 0 or below,
// infinite or not a number is refused there, as no exchange rate.
//
// Forecasts of a rate whose reset is not fixed:
// - the bond roads, the callable-bond PDE and the swap legs forecast a rate
//   period that started earlier (e.g. earlier on the valuation day) from the
//   valuation date to its end (forecastStart): the curve knows nothing
//   before the valuation date;
// - the cap and floor forecast the caplet's rate over its whole period, from
//   the period's start, as the Libor curve quotes it;
// - a swap coupon missing its past fixing within the grace period is
//   estimated over a period as long as its own starting at the valuation
//   date (for an overnight day, as long as that day's rate period).
#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Zureduzad {
namespace Finance {

class FixingMap;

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
    // The last day. Dates are instants: one given without a time of day is
    // 00:00 of that day. A trade has expired once its last payment (for an
    // option its expiry, the exercise date of a swaption) lies before the
    // valuation instant: it is worth 0 with the expiry message, later on its
    // last day as on the days after. An option valued at its expiry instant
    // is worth what exercising gives then, without time value (Black-76, the
    // local-volatility PDE and the swaption alike); to value it through its
    // last day, give the expiry its time of day (11:00 for an exercise at
    // 11:00). Unset dates decide nothing (false).
    static bool hasExpired(const boost::posix_time::ptime& lastPayment, const boost::posix_time::ptime& valDate) {
        return !valDate.is_special() && !lastPayment.is_special() && lastPayment < valDate;
    }
    // Whether a trade makes its last payment at the valuation instant: its
    // flows then count as paid (isOwed), so it is worth 0 and says why,
    // not yet having expired.
    static bool paysOutAt(const boost::posix_time::ptime& lastPayment, const boost::posix_time::ptime& valDate) {
        return !valDate.is_special() && !lastPayment.is_special() && lastPayment == valDate;
    }
    // The message of a trade `what` (e.g. "Swap SW1") that paysOutAt
    // `valDate`: why it is worth 0 and how to see the flows of that instant.
    static std::string paidOutNote(const std::string& what, const boost::posix_time::ptime& valDate);
    // The next step that the expiry message adds when the trade expired
    // earlier on the valuation day (empty otherwise): dates given without a
    // time of day are 00:00, the expiry's time of day keeps it alive.
    static std::string sameDayExpiryHint(const boost::posix_time::ptime& lastPayment,
                                         const boost::posix_time::ptime& valDate);
    // Whether a dividend going ex at `exDate` moves the spot between the
    // valuation instant and `expiry`. One going ex at the valuation instant
    // has gone: the spot given is the one after it. One going ex at the
    // expiry instant goes before the expiry's own payoff: a right on the
    // expiry alone (a European's) and the forward to the expiry see the spot
    // after it, while a right in force up to the expiry (an American's) is
    // exercised just before it as well, on the spot before the dividend (as
    // at any ex-date within its window). Dividends of one instant of a
    // grid's time go ex together, in table order, each taken on the spot the
    // one before left.
    static bool goesExWithin(const boost::posix_time::ptime& exDate, const boost::posix_time::ptime& valDate,
                             const boost::posix_time::ptime& expiry) {
        return valDate < exDate && exDate <= expiry;
    }
    // Whether `reset` lies on the valuation day, at any time of it.
    static bool isOnValuationDay(const boost::posix_time::ptime& reset, const boost::posix_time::ptime& valDate) {
        return reset.date() == valDate.date();
    }
    // Whether a fixing row dated `row` belongs to a reset or observation at
    // `date`: both lie on one calendar day, at any times of it.
    static bool isSameDay(const boost::posix_time::ptime& row, const boost::posix_time::ptime& date) {
        return !row.is_special() && !date.is_special() && row.date() == date.date();
    }
    // The fixing of index `key` for the reset at `reset` as a valuation at
    // `valDate` sees it: NaN when the reset lies after the valuation day or
    // there is no map, else the row of the reset's day in `fixings`
    // (FixingMap::getFixing; NaN without one). Pass the result to read.
    static double fixingOf(const FixingMap* fixings, const std::string& key, const boost::posix_time::ptime& reset,
                           const boost::posix_time::ptime& valDate);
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
    // Raises "Fixing for udl <key>, date <reset> not provided", followed by
    // how to give it, for a missing fixing beyond the grace period; returns
    // for one within it.
    static void requireWithinGrace(const std::string& key, const boost::posix_time::ptime& reset,
                                   const boost::posix_time::ptime& valDate,
                                   const boost::posix_time::time_duration& grace);
};

}  // namespace Finance
}  // namespace Zureduzad
