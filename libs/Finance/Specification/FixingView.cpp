#include "Finance/Specification/FixingView.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Specification/FixingTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

FixingView::FixingView(const std::shared_ptr<const FixingTable>& table, const ptime& valuationDate)
    : valuationDate_(valuationDate) {
    if (!table || table->size() == 0) return;
    Dates dates;
    std::vector<std::string> ids;
    std::vector<double> values;
    table->getRows(dates, ids, values);
    auto seen = std::make_shared<FixingTable>();
    for (std::size_t k = 0; k < dates.size(); ++k) {
        // A row without a date cannot be placed before or after the valuation
        // day; the readers of the rows refuse it with its underlying.
        if (!dates[k].is_special() && !sees(dates[k], valuationDate_)) continue;
        seen->add(ids[k], dates[k], values[k]);
    }
    if (seen->size() > 0) seen_ = seen;
}

void FixingView::fixingsOf(const std::string& udlId, Dates& dates, std::vector<double>& values) const {
    dates.clear();
    values.clear();
    if (!seen_) return;
    Dates rowDates;
    std::vector<double> rowValues;
    seen_->get(rowDates, rowValues, udlId);
    std::vector<std::size_t> order(rowDates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&rowDates](std::size_t a, std::size_t b) { return rowDates[a] < rowDates[b]; });
    for (const std::size_t k : order) {
        if (!rowDates[k].is_special()) {
            ZUR_REQUIRE(!std::isnan(rowValues[k]), "the fixing of " << udlId << " on "
                                                                    << boost::posix_time::to_simple_string(rowDates[k])
                                                                    << " is not a number");
            checkLevel(udlId, rowDates[k], rowValues[k], valuationDate_);
        }
        dates.push_back(rowDates[k]);
        values.push_back(rowValues[k]);
    }
}

bool FixingView::sees(const ptime& fixingDate, const ptime& valuationDate) {
    if (valuationDate.is_special()) return true;
    return !fixingDate.is_special() && ValuationDateRule::isVisible(fixingDate, valuationDate);
}

bool FixingView::onValuationDay(const ptime& fixingDate, const ptime& valuationDate) {
    return !fixingDate.is_special() && !valuationDate.is_special() &&
           ValuationDateRule::isOnValuationDay(fixingDate, valuationDate);
}

bool FixingView::isPast(const ptime& date, const ptime& valuationDate) {
    return !date.is_special() && !valuationDate.is_special() && date < valuationDate;
}

bool FixingView::decidedByFixing(const ptime& observation, bool hasRowOfItsDay, const ptime& valuationDate) {
    if (!hasRowOfItsDay || observation.is_special()) return false;
    return valuationDate.is_special() || !(valuationDate < observation);
}

bool FixingView::hitInWindow(const ptime& hit, const ptime& windowStart) {
    if (hit.is_special()) return false;
    return windowStart.is_special() ? !(hit < windowStart) : !(hit.date() < windowStart.date());
}

void FixingView::requireWindowObserved(const std::string& subject, const ptime& start, const ptime& end,
                                       const std::vector<std::string>& members, const Dates& rowDates,
                                       const ptime& valuationDate) {
    using boost::gregorian::date;
    using boost::gregorian::to_iso_extended_string;
    if (start.is_special() || end.is_special() || valuationDate.is_special()) return;
    const date first = start.date(), today = valuationDate.date();
    if (!(first < today)) return;
    const date last = std::min(end.date(), today - boost::gregorian::days(1));
    for (const auto& row : rowDates)
        if (!row.is_special() && !(row.date() < first) && !(last < row.date())) return;
    std::ostringstream names;
    for (std::size_t m = 0; m < members.size(); ++m) names << (m ? ", " : "") << members[m];
    ZUR_THROW(subject << " is watched continuously from " << to_iso_extended_string(first) << " to "
                      << to_iso_extended_string(end.date()) << " and began before the valuation date "
                      << to_iso_extended_string(today) << ", but no fixing of " << names.str()
                      << " lies on a day from " << to_iso_extended_string(first) << " to "
                      << to_iso_extended_string(last)
                      << "; give the fixings of those days, which decide the window's past");
}

void FixingView::checkFinite(const std::string& udlId, const ptime& date, double value) {
    if (std::isnan(value) || std::isfinite(value)) return;
    ZUR_THROW("the fixing of " << udlId << " on " << boost::posix_time::to_simple_string(date) << " is " << value
                               << ": a level of an equity or index must be a finite number");
}

void FixingView::checkLevel(const std::string& udlId, const ptime& date, double value, const ptime& valuationDate) {
    if (!sees(date, valuationDate)) return;
    // NaN marks a member without a fixing in the readers' rows; they report it.
    if (std::isnan(value) || (value > 0.0 && std::isfinite(value))) return;
    if (value > 0.0) checkFinite(udlId, date, value);
    ZUR_THROW("the fixing of " << udlId << " on " << boost::posix_time::to_simple_string(date) << " is " << value
                               << ": a level of an equity or index must be above 0");
}

void FixingView::requireFixing(const std::string& productId, const ptime& observation,
                               const std::vector<std::string>& members, const ptime& valuationDate,
                               const std::string& hint) {
    std::ostringstream names;
    for (std::size_t m = 0; m < members.size(); ++m) names << (m ? ", " : "") << members[m];
    ZUR_THROW(productId << ": the observation on " << boost::gregorian::to_iso_extended_string(observation.date())
                        << " lies before the valuation date "
                        << boost::gregorian::to_iso_extended_string(valuationDate.date()) << ", but no fixing of "
                        << names.str() << " on that date is given; give the fixing" << hint);
}

}  // namespace Finance
}  // namespace Zureduzad
