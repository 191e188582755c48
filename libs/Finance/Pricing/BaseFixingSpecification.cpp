#include "Finance/Pricing/BaseFixingSpecification.h"

namespace Zureduzad {
namespace Finance {

BaseFixingSpecification::BaseFixingSpecification() = default;
BaseFixingSpecification::BaseFixingSpecification(const std::string& fixingId) : Utilities::BaseObject(fixingId) {}
BaseFixingSpecification::~BaseFixingSpecification() = default;

Utilities::ObjectType::Enum BaseFixingSpecification::getObjectType() const {
    return Utilities::ObjectType::FIXING_SPECIFICATION;
}

}  // namespace Finance
}  // namespace Zureduzad
