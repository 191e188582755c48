#include "Finance/MarketData/CorrelationObject.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CorrelationObject::CorrelationObject() = default;

CorrelationObject::CorrelationObject(const std::string& objId, const boost::posix_time::ptime& refDate)
    : MarketDataObject(objId, refDate) {}

CorrelationObject::~CorrelationObject() = default;

std::string CorrelationObject::getClassName() const { return "CorrelationObject"; }

Utilities::ObjectType::Enum CorrelationObject::getObjectType() const { return Utilities::ObjectType::CORRELATION; }

void CorrelationObject::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& /*matrix*/,
                                             const std::vector<std::string>& /*udls*/) const {
    ZUR_THROW("Not yet implemented!");
}

void CorrelationObject::getQuantoCorrelation(std::vector<double>& /*correlations*/,
                                             const std::vector<std::string>& /*udls*/,
                                             const std::string& /*currency*/) const {
    ZUR_THROW("Not yet implemented!");
}

}  // namespace Finance
}  // namespace Zureduzad
