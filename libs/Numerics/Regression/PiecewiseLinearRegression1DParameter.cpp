#include "Numerics/Regression/PiecewiseLinearRegression1DParameter.h"

namespace Zureduzad {
namespace Numerics {

PiecewiseLinearRegression1DParameter::PiecewiseLinearRegression1DParameter(const std::string& id)
    : RegressionBaseParameter(id), smoothnessPenalty(0.0001), nGridPoints(20) {}

PiecewiseLinearRegression1DParameter::PiecewiseLinearRegression1DParameter(const std::string& id,
                                                                           double smoothnessPenalty,
                                                                           std::size_t nGridPoints)
    : RegressionBaseParameter(id), smoothnessPenalty(smoothnessPenalty), nGridPoints(nGridPoints) {
    PiecewiseLinearRegression1DParameter::validate();
}

void PiecewiseLinearRegression1DParameter::validate() const {
    checkField("smoothnessPenalty", smoothnessPenalty, Utilities::FieldRange::finite());
}

}  // namespace Numerics
}  // namespace Zureduzad
