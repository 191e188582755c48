// The dated objects of one object type: for every id a history of change
// points saying which object, or which recorded absence (a null object), is
// in force from when on, and where a period of validity ends.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Utilities {

class ObjectCache {
public:
    typedef std::shared_ptr<const BaseObject> ObjectPtr;

    // One change point of a history.
    struct Entry {
        // `object` (empty for a null object) is in force from the instant on, the instant included.
        bool startsObject = false;
        // After the instant, the instant excluded, the state before the period
        // that ends here is in force again: nothing when `resumes` is clear,
        // else `resumedObject` (empty for a resumed absence).
        bool endsValidity = false;
        ObjectPtr object;
        bool resumes = false;
        ObjectPtr resumedObject;
    };

    // Orders date-times from the latest to the earliest: plus infinity,
    // not-a-date-time, the ordinary date-times, minus infinity.
    struct LaterFirst {
        bool operator()(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) const;
    };
    typedef std::map<boost::posix_time::ptime, Entry, LaterFirst> History;

    // What is in force for the id at the date-time: (true, object) for an
    // object, (true, empty) for a recorded absence, (false, empty) when
    // nothing is recorded at that date-time.
    std::pair<bool, ObjectPtr> get(const std::string& id, const boost::posix_time::ptime& date) const;

    // Puts the object in force under its id from `from` to `until`, both
    // included; outside the period what was in force before stays in force.
    // An empty object changes nothing; an end before the start raises.
    void add(const ObjectPtr& obj, const boost::posix_time::ptime& from, const boost::posix_time::ptime& until);
    // The same for a recorded absence of the id.
    void addNull(const std::string& id, const boost::posix_time::ptime& from, const boost::posix_time::ptime& until);

    // Makes the object the whole history of its id, in force at every
    // date-time from the earliest representable one on; an empty object changes nothing.
    void setUniqueObject(const ObjectPtr& obj);
    // Makes a recorded absence the whole history of the id.
    void setUniqueNullObject(const std::string& id);

    // Whether anything was ever recorded for the id.
    bool hasEntry(const std::string& id) const;

private:
    void addPeriod(const std::string& id, const ObjectPtr& obj, const boost::posix_time::ptime& from,
                   const boost::posix_time::ptime& until);
    void setUnique(const std::string& id, const ObjectPtr& obj);

    std::unordered_map<std::string, History> cache_;
};

}  // namespace Utilities
}  // namespace Zureduzad
