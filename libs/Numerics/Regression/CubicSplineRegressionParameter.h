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
    CubicSplineRegressionParameter(const std::string& id, double alpha);

    double alpha;
    bool allowExtrapolation;
};

}  // namespace Numerics
}  // namespace Zureduzad
