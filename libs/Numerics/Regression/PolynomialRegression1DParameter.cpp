#include "Numerics/Regression/PolynomialRegression1DParameter.h"

namespace Zureduzad {
namespace Numerics {

PolynomialRegression1DParameter::PolynomialRegression1DParameter(const std::string& id)
    : RegressionBaseParameter(id), degree(1) {}

PolynomialRegression1DParameter::PolynomialRegression1DParameter(const std::string& id, std::uint32_t degree)
    : RegressionBaseParameter(id), degree(degree) {}

}  // namespace Numerics
}  // namespace Zureduzad
