#include "Finance/Configuration/DefaultCurrencyMapping.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

DefaultCurrencyMapping::DefaultCurrencyMapping(const std::string& objId,
                                               const std::map<std::string, std::string>& irUnderlyingKeys)
    : BaseObject(objId), irUnderlyingKeys_(irUnderlyingKeys) {}

std::string DefaultCurrencyMapping::getClassName() const { return "DefaultCurrencyMapping"; }

const std::string& DefaultCurrencyMapping::getIrUnderlyingKey(const std::string& currency) const {
    const auto found = irUnderlyingKeys_.find(currency);
    if (found == irUnderlyingKeys_.end()) {
        ZUR_THROW("Cannot find currency " << currency << " in currency DefaultCurrencyMapping.");
    }
    return found->second;
}

}  // namespace Finance
}  // namespace Zureduzad
