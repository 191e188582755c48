#include "Finance/Pricing/StoreLookup.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

void StoreLookup::raiseMissing(const std::string& id, Utilities::ObjectType::Enum type, const std::string& nextStep) {
    ZUR_THROW("No object with id " << id << " and object type " << Utilities::ObjectType::toString(type)
                                   << " could be found. " << nextStep);
}

}  // namespace Finance
}  // namespace Zureduzad
