#include "Finance/Pricing/SpecificationManager.h"

#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Utilities::ObjectType;

SpecificationManager::SpecificationManager(const std::shared_ptr<Utilities::BaseInterface>& specInterface)
    : specInterface_(specInterface) {
    ZUR_ASSERT(specInterface_, "specification interface must not be null");
}

std::shared_ptr<const BaseSpecification> SpecificationManager::getSpecification(
    const std::string& id, const boost::posix_time::ptime& date) const {
    return specInterface_->getObject<BaseSpecification>(id, ObjectType::SPECIFICATION, date, true);
}

void SpecificationManager::addSpecification(const std::shared_ptr<const BaseSpecification>& spec) {
    specInterface_->addObject(spec);
}

void SpecificationManager::prepareObjects(const std::vector<std::string>& ids,
                                          const boost::posix_time::ptime& date) const {
    specInterface_->prepareObjects(ids, ObjectType::SPECIFICATION, date);
}

void SpecificationManager::prepareAllObjects(const std::vector<std::string>& ids,
                                             const boost::posix_time::ptime& from,
                                             const boost::posix_time::ptime& to) const {
    specInterface_->prepareAllObjects(ids, ObjectType::SPECIFICATION, from, to);
}

void SpecificationManager::getSpecifications(std::vector<std::shared_ptr<const BaseSpecification>>& /*specs*/,
                                             const std::string& /*wknRegEx*/, const std::string& /*udlRegEx*/,
                                             const std::string& /*typeRegEx*/,
                                             const std::string& /*issuerRegEx*/) const {
    ZUR_THROW("Not yet implemented!");
}

}  // namespace Finance
}  // namespace Zureduzad
