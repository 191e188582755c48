#include "Utilities/ObjectStore.h"

#include <regex>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

void ObjectStore::add(const ObjectPtr& obj) {
    ZUR_REQUIRE(obj, "Object must not be nullptr");
    objects_[obj->getObjectId()] = obj;
}

ObjectStore::ObjectPtr ObjectStore::get(const std::string& id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? ObjectPtr() : it->second;
}

void ObjectStore::get(std::vector<ObjectPtr>& objects, const std::string& pattern) const {
    const std::regex expression(pattern, std::regex::ECMAScript);
    objects.clear();
    for (const auto& entry : objects_) {
        if (std::regex_match(entry.first, expression)) objects.push_back(entry.second);
    }
}

std::uint64_t ObjectStore::remove(const std::string& pattern) {
    const std::regex expression(pattern, std::regex::ECMAScript);
    std::uint64_t removed = 0;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (std::regex_match(it->first, expression)) {
            it = objects_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void ObjectStore::getList(std::vector<std::string>& ids, std::vector<std::string>& types) const {
    // Built aside so that a failure leaves both lists as they were.
    std::vector<std::string> newIds;
    std::vector<std::string> newTypes;
    newIds.reserve(objects_.size());
    newTypes.reserve(objects_.size());
    for (const auto& entry : objects_) {
        newIds.push_back(entry.first);
        newTypes.push_back(ObjectType::toString(entry.second->getObjectType()));
    }
    ids.swap(newIds);
    types.swap(newTypes);
}

}  // namespace Utilities
}  // namespace Zureduzad
