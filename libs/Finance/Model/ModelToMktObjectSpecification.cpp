#include "Finance/Model/ModelToMktObjectSpecification.h"

namespace Zureduzad {
namespace Finance {

ModelToMktObjectSpecification::ModelToMktObjectSpecification(const std::string& targetId) : targetId_(targetId) {}

ModelToMktObjectSpecification::~ModelToMktObjectSpecification() = default;

std::string ModelToMktObjectSpecification::getTargetId() const { return targetId_; }

}  // namespace Finance
}  // namespace Zureduzad
