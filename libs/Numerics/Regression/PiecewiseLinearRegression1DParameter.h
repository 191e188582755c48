#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Numerics/Regression/RegressionBaseParameter.h"

namespace Zureduzad {
namespace Numerics {

// Settings of a piecewise linear regression: the penalty on its roughness and
// the number of its grid points.
class PiecewiseLinearRegression1DParameter : public RegressionBaseParameter {
public:
    explicit PiecewiseLinearRegression1DParameter(const std::string& id);
    // Refuses a smoothnessPenalty that is not a finite number.
    PiecewiseLinearRegression1DParameter(const std::string& id, double smoothnessPenalty, std::size_t nGridPoints);

    // smoothnessPenalty a finite number.
    void validate() const override;

    double smoothnessPenalty;
    std::size_t nGridPoints;
};

}  // namespace Numerics
}  // namespace Zureduzad
