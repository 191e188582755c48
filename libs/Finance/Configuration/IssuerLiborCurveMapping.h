// Issuer, rate underlying and a third key (stored under first:key:third) to the id of the
// discount curve from which the Libor curve projects.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class IssuerLiborCurveMapping : public Utilities::BaseObject {
public:
    IssuerLiborCurveMapping(const std::string& objId, const std::string& curveId);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::LIBOR_CURVE_MAPPING; }

    std::string curveId_;
};

}  // namespace Finance
}  // namespace Zureduzad
