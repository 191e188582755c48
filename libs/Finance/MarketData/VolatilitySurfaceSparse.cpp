#include "Finance/MarketData/VolatilitySurfaceSparse.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

VolatilitySurfaceSparse::VolatilitySurfaceSparse() = default;

VolatilitySurfaceSparse::VolatilitySurfaceSparse(const std::string& objId, const boost::posix_time::ptime& refDate,
                                                 const std::shared_ptr<const ForwardCurveDescription>& fwdDescription,
                                                 const std::string& dcType,
                                                 const std::shared_ptr<const VolatilityParametrization>& volParam,
                                                 const std::shared_ptr<const VolatilityParametrizationTerm>& backBone)
    : MarketDataObject(objId, refDate),
      fwdDescription_(fwdDescription),
      dcType_(dcType),
      volParam_(volParam),
      backBone_(backBone) {
    check();
}

VolatilitySurfaceSparse::~VolatilitySurfaceSparse() = default;

std::string VolatilitySurfaceSparse::getClassName() const { return "VolatilitySurfaceSparse"; }

Utilities::ObjectType::Enum VolatilitySurfaceSparse::getObjectType() const {
    return Utilities::ObjectType::VOLATILITY;
}

void VolatilitySurfaceSparse::check() const {
    ZUR_ASSERT(fwdDescription_, "VolatilitySurfaceSparse " << objId_ << ": forward curve description must not be null!");
    ZUR_ASSERT(!dcType_.empty(), "VolatilitySurfaceSparse " << objId_ << ": day counter type must not be empty!");
    ZUR_ASSERT(volParam_, "VolatilitySurfaceSparse " << objId_ << ": volatility parametrization must not be null!");
}

}  // namespace Finance
}  // namespace Zureduzad
