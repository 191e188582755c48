#include "Finance/Configuration/IssuerSwapCurveMapping.h"

namespace Zureduzad {
namespace Finance {

IssuerSwapCurveMapping::IssuerSwapCurveMapping(const std::string& objId, const std::string& discountCurveId)
    : BaseObject(objId), discountCurveId_(discountCurveId) {}

std::string IssuerSwapCurveMapping::getClassName() const { return "IssuerSwapCurveMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
