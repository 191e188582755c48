#include "Finance/Configuration/IssuerDiscountMapping.h"

namespace Zureduzad {
namespace Finance {

IssuerDiscountMapping::IssuerDiscountMapping(const std::string& objId, const std::string& baseCurveId, const std::string& shiftCurveId)
    : BaseObject(objId), baseCurveId_(baseCurveId), shiftCurveId_(shiftCurveId) {}

std::string IssuerDiscountMapping::getClassName() const { return "IssuerDiscountMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
