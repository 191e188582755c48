// Settings of one-dimensional regression methods, created and edited from
// Python. They are not persisted and have no object type.
#pragma once

#include <string>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Numerics {

class RegressionBaseParameter : public Utilities::BaseParameter {
public:
    explicit RegressionBaseParameter(const std::string& id = "RegressionBaseParameter_DEFAULT");
    ~RegressionBaseParameter() override = default;

    std::string getClassName() const override;
};

}  // namespace Numerics
}  // namespace Zureduzad
