#include "Finance/Configuration/IssuerLiborCurveMapping.h"

namespace Zureduzad {
namespace Finance {

IssuerLiborCurveMapping::IssuerLiborCurveMapping(const std::string& objId, const std::string& curveId)
    : BaseObject(objId), curveId_(curveId) {}

std::string IssuerLiborCurveMapping::getClassName() const { return "IssuerLiborCurveMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
