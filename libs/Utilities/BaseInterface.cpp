#include "Utilities/BaseInterface.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

BaseInterface::~BaseInterface() = default;

void BaseInterface::getTimeSeries_(std::vector<ObjectPtr>&, const std::string&, ObjectType::Enum,
                                   const boost::posix_time::ptime&, const boost::posix_time::ptime&) const {
    ZUR_THROW("Not yet implemented!");
}

void BaseInterface::addObject(const ObjectPtr& obj) {
    if (readOnly_) ZUR_THROW("The interface is read only - objects cannot be added!");
    if (!obj) ZUR_THROW("Object must not be nullptr");
    addObject_(obj);
}

BaseInterface::ObjectPtr BaseInterface::getValidObject(const std::string& id, ObjectType::Enum objectType,
                                                       const boost::posix_time::ptime& calcDate,
                                                       bool throwIfMissing) const {
    if (id.empty()) {
        if (throwIfMissing) ZUR_THROW("Object with empty id requested for objectType " << ObjectType::toString(objectType));
        return ObjectPtr();
    }
    ObjectPtr found = getObject_(id, objectType, calcDate);
    if (!found) {
        if (throwIfMissing)
            ZUR_THROW("No object with id " << id << " and object type " << ObjectType::toString(objectType)
                                           << " could be found.");
        return ObjectPtr();
    }
    if (!found->isValid(calcDate)) {
        if (throwIfMissing)
            ZUR_THROW("No valid object with id " << id << " and object type " << ObjectType::toString(objectType)
                                                 << " could be found.");
        return ObjectPtr();
    }
    return found;
}

void BaseInterface::raiseWrongClass(const std::string& id, ObjectType::Enum objectType) {
    ZUR_THROW(id << " was found but is not of requested type " << ObjectType::toString(objectType));
}

}  // namespace Utilities
}  // namespace Zureduzad
