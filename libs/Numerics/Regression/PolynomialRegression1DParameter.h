#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Numerics/Regression/RegressionBaseParameter.h"

namespace Zureduzad {
namespace Numerics {

// Settings of a polynomial regression: its degree.
class PolynomialRegression1DParameter : public RegressionBaseParameter {
public:
    explicit PolynomialRegression1DParameter(const std::string& id);
    PolynomialRegression1DParameter(const std::string& id, std::uint32_t degree);

    std::uint32_t degree;
};

}  // namespace Numerics
}  // namespace Zureduzad
