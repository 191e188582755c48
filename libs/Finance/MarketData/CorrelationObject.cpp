#include "Finance/MarketData/CorrelationObject.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CorrelationObject::CorrelationObject() = default;

// The manager looks correlations up at the far date, which the default
// validity end excludes: the object stays valid for ever.
CorrelationObject::CorrelationObject(const std::string& objId, const boost::posix_time::ptime& refDate)
    : MarketDataObject(objId, refDate) {
    validTo_ = boost::posix_time::ptime(boost::posix_time::pos_infin);
}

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
