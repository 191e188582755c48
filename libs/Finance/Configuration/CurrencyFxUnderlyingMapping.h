// Currency pair (stored under base:quote) to the id of its FX underlying.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class CurrencyFxUnderlyingMapping : public Utilities::BaseObject {
public:
    CurrencyFxUnderlyingMapping(const std::string& objId, const std::string& fxUnderlyingId);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::CURRENCY_FXUDL_MAPPING; }

    std::string fxUnderlyingId_;
};

}  // namespace Finance
}  // namespace Zureduzad
