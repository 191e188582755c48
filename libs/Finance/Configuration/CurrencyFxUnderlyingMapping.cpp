#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"

namespace Zureduzad {
namespace Finance {

CurrencyFxUnderlyingMapping::CurrencyFxUnderlyingMapping(const std::string& objId, const std::string& fxUnderlyingId)
    : BaseObject(objId), fxUnderlyingId_(fxUnderlyingId) {}

std::string CurrencyFxUnderlyingMapping::getClassName() const { return "CurrencyFxUnderlyingMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
