// The dated object store: one ObjectCache per object type, so that each id
// has, per type, a history of objects and recorded absences (null objects).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Utilities/BaseInterface.h"
#include "Utilities/Clonable.h"
#include "Utilities/ObjectCache.h"

namespace Zureduzad {
namespace Finance {

class InMemoryCache : public Utilities::BaseInterface, public Utilities::Clonable {
public:
    // Writable, with one empty cache per object type.
    InMemoryCache();
    ~InMemoryCache() override;

    // The object in force for the id at the date in the cache of the type;
    // empty for a recorded absence and when nothing is recorded.
    ObjectPtr getObject_(const std::string& id, Utilities::ObjectType::Enum objectType,
                         const boost::posix_time::ptime& calcDate) const override;

    // Makes the object the whole history of its id under its type, in force at every date.
    void addObject_(const ObjectPtr& obj) override;

    std::string getClassName() const override;

    using BaseInterface::addObject;
    // Puts the object in force under its type from objDate to validUntil,
    // both included; an end before the start raises and changes nothing.
    void addObject(const ObjectPtr& obj, const boost::posix_time::ptime& objDate,
                   const boost::posix_time::ptime& validUntil);

    // Records the absence of the id under the type at every date, or for a period.
    void addNullObject(const std::string& id, Utilities::ObjectType::Enum objectType);
    void addNullObject(const std::string& id, Utilities::ObjectType::Enum objectType,
                       const boost::posix_time::ptime& objDate, const boost::posix_time::ptime& validUntil);

    // As getObject_, and tells a recorded absence (notCached false, empty
    // result) from nothing recorded (notCached true).
    ObjectPtr getCachedObject_(bool& notCached, const std::string& id, Utilities::ObjectType::Enum objectType,
                               const boost::posix_time::ptime& calcDate) const;

    // Whether anything was ever recorded for the id under the type.
    bool hasEntry(const std::string& id, Utilities::ObjectType::Enum objectType) const;

private:
    Utilities::ObjectCache& cacheOf(Utilities::ObjectType::Enum objectType) const;

    std::vector<std::shared_ptr<Utilities::ObjectCache>> objectCaches_;
};

}  // namespace Finance
}  // namespace Zureduzad
