#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Numerics/Regression/RegressionBaseParameter.h"

namespace Zureduzad {
namespace Numerics {

// Settings of a smoothing cubic spline regression.
class CubicSplineRegressionParameter : public RegressionBaseParameter {
public:
    // Refuses an alpha that is not a finite number.
    CubicSplineRegressionParameter(const std::string& id, double alpha);

    // alpha a finite number.
    void validate() const override;

    double alpha;
    bool allowExtrapolation;
};

}  // namespace Numerics
}  // namespace Zureduzad
