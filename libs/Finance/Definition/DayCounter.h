// Year fractions between date-times under six day-count conventions, and
// their inverses, the date-time a year fraction reaches from a start. The two
// that count actual time, Act/365 Fixed and Act/360, invert to the
// millisecond; the four that count whole dates (ActAct, 30U360, 30E360,
// Act252) give the first instant that reaches the fraction, a date's
// midnight, exactly where the counter tells the dates apart, and move between
// two such instants in proportion to the fraction (see `date`). A day counter
// is named, and persisted, by its type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class DayCounterImpl;

class DayCounter {
public:
    enum Type : std::int32_t { UNDEF = 0, ActAct = 1, Act365Fixed = 2, Act360 = 3, ThirtyU360 = 4, ThirtyE360 = 5, Act252 = 6 };

    // Empty day counter; only the archive reader makes one before it reads the name.
    DayCounter() = default;
    explicit DayCounter(Type type);
    explicit DayCounter(const std::string& name);
    virtual ~DayCounter() = default;

    virtual Type getType() const;

    // Year fractions of ordinary date-times; not-a-date-time and the infinities raise.
    double yf(const boost::posix_time::ptime& d1, const boost::posix_time::ptime& d2) const;
    void yf(std::vector<double>& results, const boost::posix_time::ptime& d,
            const std::vector<boost::posix_time::ptime>& dates) const;
    // The date-time t years after d (t >= 0), the inverse of yf from d. Under
    // the conventions that count whole dates, yf(d, date(d, t)) == t when t is
    // the year fraction of some date: the first instant that reaches it is
    // returned, the midnight of the first date of a run that shares it (d
    // itself on d's own date); a t between the fractions y < y' of two
    // consecutive dates gives the instant (t - y) / (y' - y) of the way from
    // the first instant of the one to that of the other, so that the date
    // never moves backwards as t grows and never lies after an instant of
    // the same year fraction. Negative, infinite and not-a-number fractions,
    // and dates after 9999-12-31, raise; a special d is returned as it is.
    boost::posix_time::ptime date(const boost::posix_time::ptime& d, double t) const;
    void date(std::vector<boost::posix_time::ptime>& results, const boost::posix_time::ptime& d,
              const std::vector<double>& t) const;

    // Replaces the convention; raises "Unknown daycounter type" outside 1..6 and keeps the old one then.
    void set(Type type);

    static std::string toString(Type type);
    static Type fromString(const std::string& text);

    static double yf_Act365Fixed(const boost::posix_time::ptime& t1, const boost::posix_time::ptime& t2);
    static boost::posix_time::ptime fromYf_Act365Fixed(const boost::posix_time::ptime& d1, double t);

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        ar(cereal::make_nvp("dc", nameForArchive()));
    }
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::string name;
        ar(cereal::make_nvp("dc", name));
        set(fromString(name));
    }

private:
    const DayCounterImpl& impl() const;
    std::string nameForArchive() const;

    std::shared_ptr<DayCounterImpl> impl_;
};

// A stateless day-count convention; DayCounter holds one.
class DayCounterImpl {
public:
    virtual ~DayCounterImpl() = default;
    virtual DayCounter::Type getType() const = 0;
    virtual double yf(const boost::posix_time::ptime& d1, const boost::posix_time::ptime& d2) const = 0;
    virtual void yf(std::vector<double>& results, const boost::posix_time::ptime& d,
                    const std::vector<boost::posix_time::ptime>& dates) const;
    virtual boost::posix_time::ptime date(const boost::posix_time::ptime& d, double t) const = 0;
    virtual void date(std::vector<boost::posix_time::ptime>& results, const boost::posix_time::ptime& d,
                      const std::vector<double>& t) const;
};

}  // namespace Finance
}  // namespace Zureduzad
