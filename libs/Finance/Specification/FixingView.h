// The past fixings as a valuation on a given date sees them. Every road that
// prices a product on its fixings reads them through here (the Monte Carlo
// pricing function on its rainbow description, the conversions of the
// certificates into rainbow and barrier descriptions), so that all decide
// alike which rows count:
// - a row dated on a calendar day after the valuation day is not seen at all;
// - a row of the valuation day (at any time of that day) decides the
//   observations of that day up to the valuation date, as an earlier row
//   decides an earlier observation;
// - an observation before the valuation date needs the row of its day;
// - a level of an equity or index seen by the valuation must be a finite
//   number above 0; the readers of an equity's or index's rows check them
//   (fixingsOf here, the Monte Carlo pricing function on its basket members),
//   so that a rate fixing of another underlying in the same table, below 0
//   as a rate may be, blocks nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Finance {

class FixingTable;

class FixingView {
public:
    using Dates = std::vector<boost::posix_time::ptime>;

    // The rows of table seen on valuationDate; an unset valuation date sees
    // every row. An empty table sees none.
    FixingView(const std::shared_ptr<const FixingTable>& table, const boost::posix_time::ptime& valuationDate);

    const boost::posix_time::ptime& valuationDate() const { return valuationDate_; }
    // The rows seen, in the table's order; empty when there are none.
    const std::shared_ptr<const FixingTable>& table() const { return seen_; }
    // The rows of one equity or index underlying seen, in date order (a
    // stable sort of the table's order), their levels checked (checkLevel;
    // not a number is refused as well).
    void fixingsOf(const std::string& udlId, Dates& dates, std::vector<double>& values) const;

    // A row dated fixingDate is seen on valuationDate: its calendar day is not
    // after the valuation day, as ValuationDateRule::isVisible reads a rate
    // fixing (an unset valuation date sees every row).
    static bool sees(const boost::posix_time::ptime& fixingDate, const boost::posix_time::ptime& valuationDate);
    // The row of fixingDate is one of the valuation day
    // (ValuationDateRule::isOnValuationDay; no row of an unset date is).
    static bool onValuationDay(const boost::posix_time::ptime& fixingDate,
                               const boost::posix_time::ptime& valuationDate);
    // An observation (or a hit recorded) at date lies behind the valuation
    // date: what it decided is history, no path decides it again.
    static bool isPast(const boost::posix_time::ptime& date, const boost::posix_time::ptime& valuationDate);
    // An observation at date is decided by a row of its day: it is not after
    // the valuation date and its day has a row (hasRowOfItsDay).
    static bool decidedByFixing(const boost::posix_time::ptime& observation, bool hasRowOfItsDay,
                                const boost::posix_time::ptime& valuationDate);

    // A hit recorded at hit (on the row of its day) counts for a window that
    // starts at windowStart: rows decide by calendar day, so a hit on the
    // window's first day counts at any time of that day.
    static bool hitInWindow(const boost::posix_time::ptime& hit, const boost::posix_time::ptime& windowStart);
    // Refuses a window watched continuously from start to end that began on a
    // day before the valuation day when none of its days before the valuation
    // day has a row (rowDates): the paths would take its past as not hit.
    // subject names the window ("<product>: <window>").
    static void requireWindowObserved(const std::string& subject, const boost::posix_time::ptime& start,
                                      const boost::posix_time::ptime& end, const std::vector<std::string>& members,
                                      const Dates& rowDates, const boost::posix_time::ptime& valuationDate);

    // Refuses an infinite level, whatever its date (not a number passes: it
    // marks a member without a fixing in the readers' rows).
    static void checkFinite(const std::string& udlId, const boost::posix_time::ptime& date, double value);
    // Refuses an equity or index level at or below 0 or infinite dated
    // on or before the valuation day, naming the underlying and the date.
    // Rows after the valuation day are not read and are not checked.
    static void checkLevel(const std::string& udlId, const boost::posix_time::ptime& date, double value,
                           const boost::posix_time::ptime& valuationDate);
    // Refuses an observation before the valuation date that no row decides:
    // "<product>: the observation on <day> lies before the valuation date
    // <day>, but no fixing of <members> on that date is given; give the
    // fixing<hint>".
    static void requireFixing(const std::string& productId, const boost::posix_time::ptime& observation,
                              const std::vector<std::string>& members, const boost::posix_time::ptime& valuationDate,
                              const std::string& hint = std::string());

private:
    boost::posix_time::ptime valuationDate_;
    std::shared_ptr<const FixingTable> seen_;
};

}  // namespace Finance
}  // namespace Zureduzad
