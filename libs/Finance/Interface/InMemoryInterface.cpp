#include "Finance/Interface/InMemoryInterface.h"

#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/ObjectCategory.h"

namespace Zureduzad {
namespace Finance {

using Utilities::ObjectCategory;
using Utilities::ObjectType;

InMemoryInterface::InMemoryInterface(bool readOnly) : BaseInterface(readOnly) {
    for (int value = 0; value < ObjectCategory::count; ++value) {
        objectStores_[ObjectCategory::toString(ObjectCategory::getByValue(value))] =
            std::make_shared<Utilities::ObjectStore>();
    }
}

InMemoryInterface::~InMemoryInterface() = default;

InMemoryInterface::ObjectPtr InMemoryInterface::getObject_(const std::string& id, ObjectType::Enum objectType,
                                                           const boost::posix_time::ptime&) const {
    const std::string category = ObjectCategory::toString(Utilities::getObjectCategory(objectType));
    ZUR_LOG(DEBUG) << "Getting object of type " << ObjectType::toString(objectType) << " with category " << category;
    const auto store = objectStores_.find(category);
    return store == objectStores_.end() ? ObjectPtr() : store->second->get(id);
}

void InMemoryInterface::addObject_(const ObjectPtr& obj) {
    ZUR_REQUIRE(obj, "Object must not be nullptr");
    const std::string category = ObjectCategory::toString(obj->getObjectCategory());
    ZUR_LOG(DEBUG) << "Adding object " << obj->getObjectId() << " of type "
                   << ObjectType::toString(obj->getObjectType()) << " with category " << category;
    const auto store = objectStores_.find(category);
    if (store == objectStores_.end()) ZUR_THROW("Cannot find objectStore for category " << category);

    // Ids are unique per category: an object of another type under the same
    // id is replaced like any other, but not silently.
    const ObjectPtr previous = store->second->get(obj->getObjectId());
    if (previous && previous->getObjectType() != obj->getObjectType()) {
        ZUR_LOG(WARNING) << "Object " << obj->getObjectId() << " of type "
                         << ObjectType::toString(previous->getObjectType()) << " in category " << category
                         << " is replaced by an object of type " << ObjectType::toString(obj->getObjectType());
    }
    store->second->add(obj);
}

std::string InMemoryInterface::getClassName() const { return "InMemoryInterface"; }

}  // namespace Finance
}  // namespace Zureduzad
