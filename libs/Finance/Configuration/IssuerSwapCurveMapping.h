// Issuer, rate underlying and a third key (stored under first:key:third) to the id of the
// discount curve of the swap curve.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class IssuerSwapCurveMapping : public Utilities::BaseObject {
public:
    IssuerSwapCurveMapping(const std::string& objId, const std::string& discountCurveId);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::SWAP_CURVE_MAPPING; }

    std::string discountCurveId_;
};

}  // namespace Finance
}  // namespace Zureduzad
