// An equity and the ids of its curves and dividend table.
#pragma once

#include "Finance/Definition/BaseUnderlying.h"

namespace Zureduzad {
namespace Finance {

class EquityUnderlying : public BaseUnderlying {
public:
    explicit EquityUnderlying(const std::string& id) : BaseUnderlying(id) {}

    UnderlyingType::Enum getUnderlyingType() const override { return UnderlyingType::EQUITY; }
    std::string getClassName() const override;

    std::string issuerId;
    std::string borrowKey;
    std::string survivalKey;
    std::string divKey;
    std::string irKey;
};

}  // namespace Finance
}  // namespace Zureduzad
