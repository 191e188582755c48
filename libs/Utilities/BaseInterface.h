// The data-access interface through which every component reads stored
// objects: an untyped lookup by id, object type and date that each store
// provides, and the typed lookup `getObject` that checks what was found.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseObject.h"
#include "Utilities/ObjectType.h"

namespace Zureduzad {
namespace Utilities {

class BaseInterface {
public:
    typedef std::shared_ptr<const BaseObject> ObjectPtr;

    virtual ~BaseInterface();

    // Hooks for stores that load or keep objects on demand; the in-memory
    // stores keep everything and do nothing here.
    virtual void clearCache() const {}
    virtual void prepareObjects(const std::vector<std::string>& /*ids*/, ObjectType::Enum /*objectType*/,
                                const boost::posix_time::ptime& /*calcDate*/) const {}
    virtual void prepareAllObjects(const std::vector<std::string>& /*ids*/, ObjectType::Enum /*objectType*/,
                                   const boost::posix_time::ptime& /*firstDate*/,
                                   const boost::posix_time::ptime& /*lastDate*/) const {}

    // What the store holds for the id and type at the date, or an empty
    // pointer; neither validity nor class is checked here.
    virtual ObjectPtr getObject_(const std::string& id, ObjectType::Enum objectType,
                                 const boost::posix_time::ptime& calcDate) const = 0;

    // Raises "Not yet implemented!" and leaves the list as it is.
    virtual void getTimeSeries_(std::vector<ObjectPtr>& series, const std::string& id, ObjectType::Enum objectType,
                                const boost::posix_time::ptime& firstDate,
                                const boost::posix_time::ptime& lastDate) const;

    // Stores the object; reached only through addObject.
    virtual void addObject_(const ObjectPtr& obj) = 0;

    // Rejects every object on a read-only interface, then empty pointers,
    // and hands the rest to the store.
    void addObject(const ObjectPtr& obj);

    // The typed lookup. Checks, in order: an empty id, nothing found, not
    // valid at calcDate (each an error when throwIfMissing is set, else the
    // empty result), then the class: an object that is no T is an error
    // whatever throwIfMissing says. T may be named with or without const.
    template <class T>
    std::shared_ptr<const T> getObject(const std::string& id, ObjectType::Enum objectType,
                                       const boost::posix_time::ptime& calcDate, bool throwIfMissing) const {
        static_assert(std::is_base_of<BaseObject, typename std::remove_cv<T>::type>::value,
                      "stored objects are BaseObjects");
        const ObjectPtr found = getValidObject(id, objectType, calcDate, throwIfMissing);
        if (!found) return std::shared_ptr<const T>();
        std::shared_ptr<const T> typed = std::dynamic_pointer_cast<const T>(found);
        if (!typed) raiseWrongClass(id, objectType);
        return typed;
    }

protected:
    explicit BaseInterface(bool readOnly) : readOnly_(readOnly) {}

    bool readOnly_;

private:
    // The class-independent steps of getObject: empty id, lookup, validity.
    ObjectPtr getValidObject(const std::string& id, ObjectType::Enum objectType,
                             const boost::posix_time::ptime& calcDate, bool throwIfMissing) const;
    [[noreturn]] static void raiseWrongClass(const std::string& id, ObjectType::Enum objectType);
};

}  // namespace Utilities
}  // namespace Zureduzad
