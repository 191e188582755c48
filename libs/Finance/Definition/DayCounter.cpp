#include "Finance/Definition/DayCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

using Date = boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

const char* const kNames[] = {nullptr, "ActAct", "Act365Fixed", "Act360", "30U360", "30E360", "Act252"};

bool isLeap(int year) { return boost::gregorian::gregorian_calendar::is_leap_year(static_cast<unsigned short>(year)); }

double daysInYear(int year) { return isLeap(year) ? 366.0 : 365.0; }

// Whole days between the dates plus the whole seconds of the time-of-day
// difference (the sub-second rest is cut toward zero), in days.
double actualDays(const ptime& d1, const ptime& d2) {
    if (d1.is_special() || d2.is_special()) {
        const long days = (d2.date() - d1.date()).days();
        const std::int64_t seconds =
            (d2.time_of_day().total_microseconds() - d1.time_of_day().total_microseconds()) / 1000000;
        return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
    }
    // The same from tick counts: the calendar form of the dates, which date()
    // builds, is not needed for whole days.
    const std::int64_t perSecond = boost::posix_time::time_duration::ticks_per_second();
    const std::int64_t todA = d1.time_of_day().ticks();
    const std::int64_t todB = d2.time_of_day().ticks();
    const std::int64_t days = ((d2 - d1).ticks() - (todB - todA)) / (86400 * perSecond);
    const std::int64_t seconds = (todB - todA) / perSecond;
    return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

// Special date-times (not-a-date-time, the infinities) have no day number:
// their differences are sentinel counts, not days.
void requireOrdinary(const ptime& d1, const ptime& d2) {
    if (d1.is_special() || d2.is_special()) {
        ZUR_THROW("DayCounter: no year fraction between " << boost::posix_time::to_simple_string(d1) << " and "
                                                          << boost::posix_time::to_simple_string(d2));
    }
}

[[noreturn]] void raiseNoDate(const char* name, double t) {
    ZUR_THROW(name << ": the year fraction " << t << " does not lead to a date");
}

// The date-time t years of `daysPerYear` actual days after d1, to the
// millisecond: the inverse of the Act/365 Fixed and Act/360 year fractions.
[[noreturn]] void raiseNegative(const char* name, double t) {
    ZUR_THROW("boost::posix_time::ptime " << name << " for t<0 with t = " << t << " not yet supported ");
}

ptime fromActualYearFraction(const ptime& d1, double t, int daysPerYear, const char* name) {
    if (t < 0) raiseNegative(name, t);
    const double perYear = daysPerYear;
    // The whole days must fit the 32-bit count of the date arithmetic.
    if (!std::isfinite(t) || perYear * t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        raiseNoDate(name, t);
    }
    if (d1.is_special()) return d1;
    const int days = static_cast<int>(perYear * t);
    double rest = t - days / perYear;
    const double hoursPerYear = 24.0 * perYear, minutesPerYear = 60.0 * hoursPerYear,
                 secondsPerYear = 60.0 * minutesPerYear;
    const long hours = static_cast<long>(hoursPerYear * rest);
    rest -= hours / hoursPerYear;
    const long minutes = static_cast<long>(minutesPerYear * rest);
    rest -= minutes / minutesPerYear;
    const long seconds = static_cast<long>(secondsPerYear * rest);
    rest -= seconds / secondsPerYear;
    const long milliseconds = static_cast<long>(1000.0 * secondsPerYear * rest + 0.5);
    // The days move the date in checked arithmetic: added to the 64-bit
    // microsecond count, 213503982 days and more wrap round to a date in range.
    ptime result;
    try {
        result = Utilities::DateArithmetic::addDays(d1, days);
    } catch (const std::out_of_range&) {
        raiseNoDate(name, t);
    }
    result += boost::posix_time::hours(hours) + boost::posix_time::minutes(minutes) +
              boost::posix_time::seconds(seconds) + boost::posix_time::milliseconds(milliseconds);
    // The time part can still cross the end of 9999-12-31.
    if (result > ptime(boost::posix_time::max_date_time)) {
        raiseNoDate(name, t);
    }
    return result;
}

// The inverse of a convention that counts whole dates (ActAct, 30U360,
// 30E360, Act252), whose year fraction from d to a date n days after d's,
// y(n), is a step function of n that never falls (it stays flat over the 31st
// of a month under 30/360 and over weekends under Act252, and jumps over the
// end of February under 30/360). The anchors are the first instants of those
// dates, their midnights, and d itself for n = 0: a year fraction that an
// anchor reaches gives the first such anchor, the first instant whose year
// fraction reaches it (so the round trip from a date's midnight is exact
// where the counter tells the dates apart, and no instant of the same year
// fraction lies before the one given back); a year fraction between y(n) and
// y(n + 1) > y(n) gives the instant that share of the way from anchor n to
// anchor n + 1, to the microsecond, so that the date moves continuously and
// never backwards with t. perYear is about the days a year fraction of 1
// spans; it only guides the search.
class DateCountInverse {
public:
    DateCountInverse(const DayCounterImpl& convention, const ptime& d, const char* name)
        : convention_(convention), d_(d), name_(name) {}

    ptime operator()(double t, double perYear) const {
        if (t < 0) raiseNegative(name_, t);
        if (!std::isfinite(t)) raiseNoDate(name_, t);
        if (d_.is_special() || t == 0.0) return d_;
        // The anchors stop at 9999-12-31.
        const std::int64_t last = (boost::gregorian::date(9999, 12, 31) - d_.date()).days();
        if (!(t <= fraction(last))) raiseNoDate(name_, t);
        // A bracket y(lo) < t <= y(hi) around the estimate, widened until it holds.
        const std::int64_t guess = static_cast<std::int64_t>(std::min(t * perYear, static_cast<double>(last)));
        std::int64_t lo = std::max<std::int64_t>(0, guess - 8), hi = std::min(last, guess + 8);
        if (!(fraction(lo) < t)) lo = 0;
        for (std::int64_t width = 16; !(t <= fraction(hi)); width *= 2) {
            lo = hi;
            hi = std::min(last, hi + width);
        }
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (fraction(mid) < t ? lo : hi) = mid;
        }
        const double below = fraction(lo), above = fraction(hi);
        if (t == above) return anchor(hi);
        const double share = (t - below) / (above - below);
        const ptime from = anchor(lo);
        const double span = static_cast<double>((anchor(hi) - from).total_microseconds());
        return from + boost::posix_time::microseconds(std::llround(share * span));
    }

private:
    ptime anchor(std::int64_t n) const {
        return n == 0 ? d_ : ptime(Utilities::DateArithmetic::addDays(d_.date(), n));
    }
    double fraction(std::int64_t n) const { return convention_.yf(d_, anchor(n)); }

    const DayCounterImpl& convention_;
    const ptime& d_;
    const char* name_;
};

// Days a year fraction of 1 spans, about: the search's first guess.
constexpr double kCalendarDaysPerYear = 365.25;
constexpr double kCalendarDaysPerBusinessYear = 252.0 * 7.0 / 5.0;

// 360 (Y2 - Y1) + 30 (M2 - M1) + D2 - D1 over 360 with the days already adjusted.
double thirty360(const Date& a, const Date& b, int dayA, int dayB) {
    const int years = static_cast<int>(b.year()) - static_cast<int>(a.year());
    const int months = static_cast<int>(b.month()) - static_cast<int>(a.month());
    return (360.0 * years + 30.0 * months + dayB - dayA) / 360.0;
}

class DayCounterActAct : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::ActAct; }
    double yf(const ptime& d1, const ptime& d2) const override {
        const Date a = d1.date();
        const Date b = d2.date();
        const int y1 = a.year();
        const int y2 = b.year();
        // Days to 1 January of the next year and days since 1 January, from
        // the day of the year: the next year may lie beyond 9999.
        const double first = daysInYear(y1) - a.day_of_year() + 1;
        const double last = b.day_of_year() - 1;
        return ((y2 - y1 - 1) + first / daysInYear(y1)) + last / daysInYear(y2);
    }
    ptime date(const ptime& d, double t) const override {
        return DateCountInverse(*this, d, "DayCounterActAct.date")(t, kCalendarDaysPerYear);
    }
};

class DayCounterAct365Fixed : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::Act365Fixed; }
    double yf(const ptime& d1, const ptime& d2) const override { return DayCounter::yf_Act365Fixed(d1, d2); }
    ptime date(const ptime& d, double t) const override { return DayCounter::fromYf_Act365Fixed(d, t); }
};

class DayCounterAct360 : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::Act360; }
    double yf(const ptime& d1, const ptime& d2) const override { return actualDays(d1, d2) / 360.0; }
    ptime date(const ptime& d, double t) const override {
        return fromActualYearFraction(d, t, 360, "DayCounterAct360.date");
    }
};

class DayCounter30U360 : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::ThirtyU360; }
    double yf(const ptime& d1, const ptime& d2) const override {
        if (d1 > d2) return -yf(d2, d1);
        const Date a = d1.date();
        const Date b = d2.date();
        const int day1 = a.day();
        const int day2 = (b.day() == 31 && day1 >= 30) ? 30 : static_cast<int>(b.day());
        return thirty360(a, b, day1 == 31 ? 30 : day1, day2);
    }
    ptime date(const ptime& d, double t) const override {
        return DateCountInverse(*this, d, "DayCounter30U360.date")(t, kCalendarDaysPerYear);
    }
};

class DayCounter30E360 : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::ThirtyE360; }
    double yf(const ptime& d1, const ptime& d2) const override {
        if (d1 > d2) return -yf(d2, d1);
        const Date a = d1.date();
        const Date b = d2.date();
        const int day1 = a.day();
        const int day2 = b.day();
        return thirty360(a, b, day1 == 31 ? 30 : day1, day2 == 31 ? 30 : day2);
    }
    ptime date(const ptime& d, double t) const override {
        return DateCountInverse(*this, d, "DayCounter30E360.date")(t, kCalendarDaysPerYear);
    }
};

// Monday-to-Friday dates after the first date up to and including the second.
class DayCounterAct252 : public DayCounterImpl {
public:
    using DayCounterImpl::date;
    using DayCounterImpl::yf;
    DayCounter::Type getType() const override { return DayCounter::Act252; }
    double yf(const ptime& d1, const ptime& d2) const override {
        if (d1 > d2) return -yf(d2, d1);
        const Date a = d1.date();
        const long n = (d2.date() - a).days();
        const long weeks = n / 7;
        const int rest = static_cast<int>(n - 7 * weeks);
        // The rest days follow whole weeks, so they fall on the weekdays after a's.
        const int start = a.day_of_week();
        long count = 5 * weeks;
        for (int i = 1; i <= rest; ++i) {
            const int weekday = (start + i) % 7;
            if (weekday != 0 && weekday != 6) ++count;
        }
        return static_cast<double>(count) / 252.0;
    }
    ptime date(const ptime& d, double t) const override {
        return DateCountInverse(*this, d, "DayCounterAct252.date")(t, kCalendarDaysPerBusinessYear);
    }
};

}  // namespace

void DayCounterImpl::yf(std::vector<double>& results, const ptime& d, const std::vector<ptime>& dates) const {
    results.resize(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        requireOrdinary(d, dates[i]);
        results[i] = yf(d, dates[i]);
    }
}

void DayCounterImpl::date(std::vector<ptime>& results, const ptime& d, const std::vector<double>& t) const {
    results.resize(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) results[i] = date(d, t[i]);
}

DayCounter::DayCounter(Type type) { set(type); }

DayCounter::DayCounter(const std::string& name) { set(fromString(name)); }

void DayCounter::set(Type type) {
    switch (type) {
        case ActAct: impl_ = std::make_shared<DayCounterActAct>(); break;
        case Act365Fixed: impl_ = std::make_shared<DayCounterAct365Fixed>(); break;
        case Act360: impl_ = std::make_shared<DayCounterAct360>(); break;
        case ThirtyU360: impl_ = std::make_shared<DayCounter30U360>(); break;
        case ThirtyE360: impl_ = std::make_shared<DayCounter30E360>(); break;
        case Act252: impl_ = std::make_shared<DayCounterAct252>(); break;
        default: ZUR_THROW("Unknown daycounter type");
    }
}

const DayCounterImpl& DayCounter::impl() const {
    if (!impl_) ZUR_THROW("Empty daycounter: it holds no convention.");
    return *impl_;
}

DayCounter::Type DayCounter::getType() const { return impl().getType(); }

double DayCounter::yf(const ptime& d1, const ptime& d2) const {
    const DayCounterImpl& convention = impl();
    requireOrdinary(d1, d2);
    return convention.yf(d1, d2);
}

void DayCounter::yf(std::vector<double>& results, const ptime& d, const std::vector<ptime>& dates) const {
    const DayCounterImpl& convention = impl();
    results.resize(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        requireOrdinary(d, dates[i]);
        results[i] = convention.yf(d, dates[i]);
    }
}

ptime DayCounter::date(const ptime& d, double t) const { return impl().date(d, t); }

void DayCounter::date(std::vector<ptime>& results, const ptime& d, const std::vector<double>& t) const {
    impl().date(results, d, t);
}

std::string DayCounter::toString(Type type) {
    const int number = static_cast<int>(type);
    if (type < ActAct || type > Act252) ZUR_THROW("Error: unknown Finance::DayCounter type " << number);
    return kNames[type];
}

DayCounter::Type DayCounter::fromString(const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text, std::locale());
    if (upper == "ACTACT") return ActAct;
    if (upper == "ACT365FIXED") return Act365Fixed;
    if (upper == "ACT360") return Act360;
    if (upper == "30U360") return ThirtyU360;
    if (upper == "30E360") return ThirtyE360;
    if (upper == "ACT252") return Act252;
    ZUR_THROW("Error: could not parse DayCounter::Type "
              << text
              << Utilities::acceptedValues({"ActAct", "Act365Fixed", "Act360", "30U360", "30E360", "Act252"}, true));
}

std::string DayCounter::nameForArchive() const {
    if (!impl_) ZUR_THROW("Cannot serialize empty daycounter.");
    return toString(impl_->getType());
}

double DayCounter::yf_Act365Fixed(const ptime& t1, const ptime& t2) {
    requireOrdinary(t1, t2);
    return actualDays(t1, t2) / 365.0;
}

ptime DayCounter::fromYf_Act365Fixed(const ptime& d1, double t) {
    return fromActualYearFraction(d1, t, 365, "fromYearFraction_Act365");
}

}  // namespace Finance
}  // namespace Zureduzad
