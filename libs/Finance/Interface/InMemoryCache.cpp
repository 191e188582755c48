#include "Finance/Interface/InMemoryCache.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using boost::posix_time::to_iso_string;
using Utilities::ObjectType;

InMemoryCache::InMemoryCache() : BaseInterface(false), objectCaches_(ObjectType::count) {
    for (auto& cache : objectCaches_) cache = std::make_shared<Utilities::ObjectCache>();
}

InMemoryCache::~InMemoryCache() = default;

Utilities::ObjectCache& InMemoryCache::cacheOf(ObjectType::Enum objectType) const {
    const int index = static_cast<int>(objectType);
    if (index < 0 || index >= ObjectType::count) ZUR_THROW("Error in Fancy Enum");
    return *objectCaches_[static_cast<std::size_t>(index)];
}

InMemoryCache::ObjectPtr InMemoryCache::getObject_(const std::string& id, ObjectType::Enum objectType,
                                                   const ptime& calcDate) const {
    ZUR_LOG(DEBUG) << "Getting object of type " << ObjectType::toString(objectType);
    return cacheOf(objectType).get(id, calcDate).second;
}

void InMemoryCache::addObject_(const ObjectPtr& obj) {
    ZUR_REQUIRE(obj, "Object must not be nullptr");
    const ObjectType::Enum objectType = obj->getObjectType();
    ZUR_LOG(DEBUG) << "Adding object " << obj->getObjectId() << " of type " << ObjectType::toString(objectType);
    cacheOf(objectType).setUniqueObject(obj);
}

std::string InMemoryCache::getClassName() const { return "InMemoryCache"; }

void InMemoryCache::addObject(const ObjectPtr& obj, const ptime& objDate, const ptime& validUntil) {
    ZUR_REQUIRE(obj, "Object must not be nullptr");
    const ObjectType::Enum objectType = obj->getObjectType();
    ZUR_LOG(DEBUG) << "Adding object " << obj->getObjectId() << " of type " << ObjectType::toString(objectType)
                   << " for objDate " << to_iso_string(objDate) << " and validUntil " << to_iso_string(validUntil);
    cacheOf(objectType).add(obj, objDate, validUntil);
}

void InMemoryCache::addNullObject(const std::string& id, ObjectType::Enum objectType) {
    ZUR_LOG(DEBUG) << "Adding unique null object of type " << ObjectType::toString(objectType);
    cacheOf(objectType).setUniqueNullObject(id);
}

void InMemoryCache::addNullObject(const std::string& id, ObjectType::Enum objectType, const ptime& objDate,
                                  const ptime& validUntil) {
    ZUR_LOG(DEBUG) << "Adding null object of type " << ObjectType::toString(objectType) << " for objDate "
                   << to_iso_string(objDate) << " and validUntil " << to_iso_string(validUntil);
    cacheOf(objectType).addNull(id, objDate, validUntil);
}

InMemoryCache::ObjectPtr InMemoryCache::getCachedObject_(bool& notCached, const std::string& id,
                                                         ObjectType::Enum objectType, const ptime& calcDate) const {
    ZUR_LOG(DEBUG) << "Getting cached object " << id << " of type " << ObjectType::toString(objectType)
                   << " for date " << to_iso_string(calcDate);
    const auto state = cacheOf(objectType).get(id, calcDate);
    notCached = !state.first;
    return state.second;
}

bool InMemoryCache::hasEntry(const std::string& id, ObjectType::Enum objectType) const {
    return cacheOf(objectType).hasEntry(id);
}

}  // namespace Finance
}  // namespace Zureduzad
