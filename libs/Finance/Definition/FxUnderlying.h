// An exchange rate: the inherited currency is the domestic (quote) currency,
// baseCurrency the foreign one.
#pragma once

#include "Finance/Definition/BaseUnderlying.h"

namespace Zureduzad {
namespace Finance {

class FxUnderlying : public BaseUnderlying {
public:
    explicit FxUnderlying(const std::string& id) : BaseUnderlying(id) {}

    UnderlyingType::Enum getUnderlyingType() const override { return UnderlyingType::FX; }
    std::string getClassName() const override;

    void setBaseCurrency(const std::string& curr) { baseCurrency = Currency::fromString(curr); }
    const Currency& getBaseCurrency() const { return baseCurrency; }

    std::string quoteCurrIrKey;
    std::string baseCurrIrKey;
    std::string survivalKey;

private:
    Currency baseCurrency;
};

}  // namespace Finance
}  // namespace Zureduzad
