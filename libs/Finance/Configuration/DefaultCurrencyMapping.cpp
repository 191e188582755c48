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
        ZUR_THROW("Cannot find currency " << currency << " in currency DefaultCurrencyMapping."
                                          << missingAdvice(currency));
    }
    return found->second;
}

std::string DefaultCurrencyMapping::missingAdvice(const std::string& currency) const {
    std::string known, entries;
    for (const auto& entry : irUnderlyingKeys_) {
        known += (known.empty() ? "" : ", ") + entry.first;
        entries += "'" + entry.first + "': '" + entry.second + "', ";
    }
    return " The mapping '" + objId_ + "' holds " + (known.empty() ? std::string("no currency") : known) +
           " (letter case counts); add " + currency + " with the id of its DiscountCurve in the market data, " +
           "e.g. env.addObject(DefaultCurrencyMapping('" + objId_ + "', {" + entries + "'" + currency +
           "': '<curve id>'}))";
}

}  // namespace Finance
}  // namespace Zureduzad
