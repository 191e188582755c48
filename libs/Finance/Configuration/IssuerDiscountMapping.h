// Issuer, currency and securitisation level (stored under issuer:currency:level) to a base
// discount curve and a shift curve; either id may be empty.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class IssuerDiscountMapping : public Utilities::BaseObject {
public:
    IssuerDiscountMapping(const std::string& objId, const std::string& baseCurveId, const std::string& shiftCurveId);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::ISSUER_DSC_MAPPING; }

    std::string baseCurveId_;
    std::string shiftCurveId_;
};

}  // namespace Finance
}  // namespace Zureduzad
