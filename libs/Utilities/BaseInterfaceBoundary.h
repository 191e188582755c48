// Operations of the data interfaces offered to the Python host.
#pragma once

#include <string>

#include "Utilities/BaseInterface.h"

namespace Zureduzad {
namespace Utilities {

class BaseInterfaceBoundary {
public:
    // The interface's own untyped lookup, with the object type given by its
    // name; an empty result raises "No object could be retrieved for id ...".
    static BaseInterface::ObjectPtr getObject(const BaseInterface& store, const std::string& id,
                                              const std::string& objectType,
                                              const boost::posix_time::ptime& calcDate);
};

}  // namespace Utilities
}  // namespace Zureduzad
