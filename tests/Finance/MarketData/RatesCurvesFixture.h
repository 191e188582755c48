// Shared inputs of the Libor-curve and swap-curve tests: a log-linear discount
// curve with an independent evaluation of its factors, a weekend calendar and
// Euribor-like indices.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/MarketData/DiscountCurve.h"

namespace RatesCurvesTest {

using boost::gregorian::date;
using boost::posix_time::ptime;
namespace F = Zureduzad::Finance;
using Zureduzad::Utilities::Period;

inline ptime at(int y, int m, int d, int hour = 0) {
    return ptime(date(y, m, d), boost::posix_time::hours(hour));
}

// Reference date of every curve: Monday 15 January 2024.
inline ptime refDate() { return at(2024, 1, 15); }

// Act/365 Fixed from the reference date, seconds included.
inline double act365(const ptime& from, const ptime& to) {
    return static_cast<double>((to - from).total_seconds()) / 86400.0 / 365.0;
}

// Nodes at the reference date plus 1 to 10 years, from these zero rates.
inline std::vector<ptime> nodeDates() {
    std::vector<ptime> dates;
    for (int k = 1; k <= 10; ++k) dates.push_back(ptime(refDate().date() + boost::gregorian::years(k)));
    return dates;
}
inline std::vector<double> nodeFactors() {
    const double rates[] = {0.020, 0.025, 0.030, 0.032, 0.035, 0.036, 0.038, 0.039, 0.040, 0.041};
    std::vector<double> dfs;
    const auto dates = nodeDates();
    for (std::size_t k = 0; k < dates.size(); ++k) dfs.push_back(std::exp(-rates[k] * act365(refDate(), dates[k])));
    return dfs;
}

inline std::shared_ptr<const F::DiscountCurve> discountCurve(const std::string& id = "EUR-OIS") {
    return std::make_shared<F::DiscountCurve>(id, refDate(), nodeDates(), nodeFactors(), F::DayCounter::Act365Fixed,
                                              Zureduzad::Numerics::Interpolation::LINEARLOG,
                                              Zureduzad::Numerics::Extrapolation::NONE);
}

// The same factors as that curve, computed here: log-linear in Act/365 time
// between (0, 1) and the nodes.
inline double expectedDf(const ptime& d) {
    std::vector<double> t{0.0}, logDf{0.0};
    const auto dates = nodeDates();
    const auto dfs = nodeFactors();
    for (std::size_t k = 0; k < dates.size(); ++k) {
        t.push_back(act365(refDate(), dates[k]));
        logDf.push_back(std::log(dfs[k]));
    }
    const double x = act365(refDate(), d);
    std::size_t i = 0;
    while (i + 2 < t.size() && x > t[i + 1]) ++i;
    const double w = (x - t[i]) / (t[i + 1] - t[i]);
    return std::exp(logDf[i] + w * (logDf[i + 1] - logDf[i]));
}

// Saturdays and Sundays.
inline std::shared_ptr<const F::SimpleHolidayCalendar> weekends() {
    auto cal = std::make_shared<F::SimpleHolidayCalendar>("WEEKENDS");
    cal->setWeekdayAsHoliday(0);
    cal->setWeekdayAsHoliday(6);
    return cal;
}

inline std::shared_ptr<const F::LiborIndex> liborIndex(
    const Period& tenor = Period(0, 6, 0), F::RollConvention::Type roll = F::RollConvention::ModifiedFollowing,
    const std::shared_ptr<const F::HolidayCalendar>& calendar = weekends(), int fixingLag = 2,
    F::DayCounter::Type dc = F::DayCounter::Act360) {
    return std::make_shared<F::LiborIndex>("EURIBOR" + std::to_string(tenor.getNumMonths()) + "M", tenor, dc,
                                           F::RollConvention(roll), fixingLag, calendar);
}

// Annual 30/360 fixed leg against a semi-annual Act/360 floating leg.
inline std::shared_ptr<const F::SwapIndex> swapIndex(
    const std::shared_ptr<const F::LiborIndex>& libor,
    const std::shared_ptr<const F::HolidayCalendar>& calendar = weekends(),
    F::RollConvention::Type fixRoll = F::RollConvention::ModifiedFollowing,
    F::RollConvention::Type floatRoll = F::RollConvention::ModifiedFollowing) {
    return std::make_shared<F::SwapIndex>("EUR-SWAP", libor, Period(1, 0, 0), F::DayCounter::ThirtyU360,
                                          F::RollConvention(fixRoll), Period(0, 6, 0), F::DayCounter::Act360,
                                          F::RollConvention(floatRoll), calendar);
}

// Calendar days from a to b over 360.
inline double act360(const date& a, const date& b) { return static_cast<double>((b - a).days()) / 360.0; }

// 30/360 for days of the month below 30.
inline double thirty360(const date& a, const date& b) {
    return (360.0 * (b.year() - a.year()) + 30.0 * (b.month() - a.month()) + (b.day() - a.day())) / 360.0;
}

// Next business day after a weekend, unless that leaves the month: then the
// business day before (modified following on Saturdays and Sundays).
inline date modifiedFollowing(const date& d) {
    date r = d;
    while (r.day_of_week() == 0 || r.day_of_week() == 6) r += boost::gregorian::days(1);
    if (r.month() == d.month()) return r;
    r = d;
    while (r.day_of_week() == 0 || r.day_of_week() == 6) r -= boost::gregorian::days(1);
    return r;
}

}  // namespace RatesCurvesTest
