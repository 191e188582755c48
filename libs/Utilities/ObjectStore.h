// The objects of one category, one per id, ordered by id.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Utilities {

class ObjectStore {
public:
    typedef std::shared_ptr<const BaseObject> ObjectPtr;

    // Files the object under its id, replacing what was stored there.
    void add(const ObjectPtr& obj);

    // The object stored under the id, or an empty pointer.
    ObjectPtr get(const std::string& id) const;

    // Replaces `objects` by every stored object whose whole id matches the
    // ECMAScript pattern, in id order. A bad pattern raises before anything changes.
    void get(std::vector<ObjectPtr>& objects, const std::string& pattern) const;

    // Removes every object whose whole id matches the pattern; returns how many.
    std::uint64_t remove(const std::string& pattern);

    // All ids in order, and at the same positions the names of the objects' types.
    void getList(std::vector<std::string>& ids, std::vector<std::string>& types) const;

private:
    std::map<std::string, ObjectPtr> objects_;
};

}  // namespace Utilities
}  // namespace Zureduzad
