#include "Finance/MarketData/FlatVolObject.h"

namespace Zureduzad {
namespace Finance {

FlatVolObject::FlatVolObject() = default;

FlatVolObject::FlatVolObject(const std::string& objId, const boost::posix_time::ptime& refDate,
                             const std::map<std::string, double>& flatVols)
    : MarketDataObject(objId, refDate), flatVols_(flatVols) {}

FlatVolObject::~FlatVolObject() = default;

std::string FlatVolObject::getClassName() const { return "FlatVolObject"; }

Utilities::ObjectType::Enum FlatVolObject::getObjectType() const { return Utilities::ObjectType::FLAT_VOL_OBJECT; }

}  // namespace Finance
}  // namespace Zureduzad
