#include "Utilities/BaseInterfaceBoundary.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

BaseInterface::ObjectPtr BaseInterfaceBoundary::getObject(const BaseInterface& store, const std::string& id,
                                                          const std::string& objectType,
                                                          const boost::posix_time::ptime& calcDate) {
    const ObjectType::Enum type = ObjectType::fromString(objectType.c_str());
    BaseInterface::ObjectPtr found = store.getObject_(id, type, calcDate);
    if (!found) ZUR_THROW("No object could be retrieved for id " << id << " and objectType " << objectType);
    return found;
}

}  // namespace Utilities
}  // namespace Zureduzad
