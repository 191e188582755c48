#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Numerics/Regression/RegressionBaseParameter.h"

namespace Zureduzad {
namespace Numerics {

// Settings of a radial-basis-function regression.
class RBFRegressionParameter : public RegressionBaseParameter {
public:
    explicit RBFRegressionParameter(const std::string& id);

    // scalingFactor a finite number.
    void validate() const override;

    bool includeLinearFunctions;
    std::size_t nCenters;
    double scalingFactor;
};

}  // namespace Numerics
}  // namespace Zureduzad
