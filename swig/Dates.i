// Dates and durations at the Python boundary: held by value.
%{
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include "Utilities/DateTimeBoundary.h"
typedef boost::posix_time::ptime ptime;
typedef boost::posix_time::time_duration time_duration;
using Zureduzad::Utilities::DateTimeBoundary;
%}

class ptime {
public:
    ptime();
};

%extend ptime {
    ptime(int year, int month, int days, int hour, int minute, int second) {
        return new ptime(DateTimeBoundary::makePtime(year, month, days, hour, minute, second));
    }
    std::string to_string() const { return DateTimeBoundary::toString(*$self); }
    void addDays(ptime& result, int days) const { result = DateTimeBoundary::addDays(*$self, days); }
    int year() const { return DateTimeBoundary::year(*$self); }
    int month() const { return DateTimeBoundary::month(*$self); }
    int day() const { return DateTimeBoundary::day(*$self); }
    int hours() const { return DateTimeBoundary::hours(*$self); }
    int minutes() const { return DateTimeBoundary::minutes(*$self); }
    int seconds() const { return DateTimeBoundary::seconds(*$self); }
    // copy.copy and copy.deepcopy give a date of their own.
    ptime __copy__() const { return *$self; }
    %pythoncode %{
    def __repr__(self):
        return "ptime(" + self.to_string() + ")"
    def __eq__(self, other):
        return isinstance(other, ptime) and self.to_string() == other.to_string()
    def __ne__(self, other):
        return not self.__eq__(other)
    # A ptime changes in place (addDays into itself, the member a getter
    # refers to), so it cannot keep a hash of its value: not hashable, like a
    # list. Use to_string() as a key.
    __hash__ = None
    def __deepcopy__(self, memo):
        return self.__copy__()
    %}
}

class time_duration {
public:
    time_duration();
};

%extend time_duration {
    time_duration(int hours, int minutes, int seconds, int nanoseconds) {
        return new time_duration(DateTimeBoundary::makeDuration(hours, minutes, seconds, nanoseconds));
    }
    static time_duration time_duration_infinite() { return time_duration(boost::posix_time::pos_infin); }
    time_duration __copy__() const { return *$self; }
    %pythoncode %{
    def __repr__(self):
        return "time_duration(" + self._text() + ")"
    def __deepcopy__(self, memo):
        return self.__copy__()
    %}
    std::string _text() const { return boost::posix_time::to_simple_string(*$self); }
}

%rename(gregorian_date) boost::gregorian::date;
namespace boost {
namespace gregorian {
class date {
public:
    date();
    date(int year, int month, int day);
};
%extend date {
    bool operator<(const date& other) const { return *$self < other; }
    bool operator==(const date& other) const { return *$self == other; }
    date __copy__() const { return *$self; }
    %pythoncode %{
    def __deepcopy__(self, memo):
        return self.__copy__()
    def __repr__(self):
        return "gregorian_date(" + self._text() + ")"
    def __hash__(self):
        return hash(self._text())
    %}
    std::string _text() const { return boost::gregorian::to_iso_string(*$self); }
}
}  // namespace gregorian
namespace posix_time {
typedef ::ptime ptime;
typedef ::time_duration time_duration;
}  // namespace posix_time
}  // namespace boost

// A bare shared pointer to a date-time; it has no members.
%{
typedef std::shared_ptr<ptime> ptimePtr;
%}
class ptimePtr {
public:
    ptimePtr();
};
