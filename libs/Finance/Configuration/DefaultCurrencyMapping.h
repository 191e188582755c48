// Currency text to the key of its default interest-rate underlying, which
// also names its default discount curve; stored under "DefaultDiscountMapping_DEFAULT".
#pragma once

#include <map>
#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class DefaultCurrencyMapping : public Utilities::BaseObject {
public:
    DefaultCurrencyMapping(const std::string& objId, const std::map<std::string, std::string>& irUnderlyingKeys);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::DEFAULT_DSC_MAPPING; }

    // The key stored under exactly this text (letter case counts); a text
    // without one raises, naming the mapping, the currencies it holds and
    // how to add the missing one.
    const std::string& getIrUnderlyingKey(const std::string& currency) const;

    std::map<std::string, std::string> irUnderlyingKeys_;

private:
    std::string missingAdvice(const std::string& currency) const;
};

}  // namespace Finance
}  // namespace Zureduzad
