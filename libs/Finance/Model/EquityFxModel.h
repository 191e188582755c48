// Common base of the equity and FX models; it adds nothing to the model base.
#pragma once

#include <string>

#include "Finance/Model/BaseModel.h"

namespace Zureduzad {
namespace Finance {

class EquityFxModel : public BaseModel {
public:
    using BaseModel::BaseModel;
    ~EquityFxModel() override = default;
};

}  // namespace Finance
}  // namespace Zureduzad
