#include "Numerics/FiniteDifference/DiscreteOperator.h"

#include <utility>

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

DiscreteOperator::DiscreteOperator(std::shared_ptr<const FiniteDifferenceStencil> stencil)
    : stencil_(std::move(stencil)),
      lower_(stencil_->size(), 0.0),
      upper_(stencil_->size(), 0.0),
      diagonal_(stencil_->size(), 0.0) {}

void DiscreteOperator::setCoefficients(const double* reaction, const double* convection, const double* diffusion) {
    const std::size_t n = lower_.size();
    const double* d1l = stencil_->d1Lower().data();
    const double* d1c = stencil_->d1Center().data();
    const double* d1u = stencil_->d1Upper().data();
    const double* d2l = stencil_->d2Lower().data();
    const double* d2c = stencil_->d2Center().data();
    const double* d2u = stencil_->d2Upper().data();
    double* lower = lower_.data();
    double* diagonal = diagonal_.data();
    double* upper = upper_.data();
    for (std::size_t j = 0; j < n; ++j) {
        const double c = convection[j];
        const double k = diffusion[j];
        lower[j] = c * d1l[j] + k * d2l[j];
        diagonal[j] = c * d1c[j] + reaction[j] + k * d2c[j];
        upper[j] = c * d1u[j] + k * d2u[j];
    }
}

void DiscreteOperator::setCoefficients(ConstVectorView reaction, ConstVectorView convection,
                                       ConstVectorView diffusion) {
    setCoefficients(reaction.data(), convection.data(), diffusion.data());
}

void DiscreteOperator::applyToInnerPoints(double* out, const double* u) const {
    const std::size_t n = lower_.size();
    const double* lower = lower_.data();
    const double* diagonal = diagonal_.data();
    const double* upper = upper_.data();
    for (std::size_t j = 1; j + 1 < n; ++j) out[j] = lower[j] * u[j - 1] + diagonal[j] * u[j] + upper[j] * u[j + 1];
}

void DiscreteOperator::applyToInnerPoints(VectorView out, ConstVectorView u) const {
    applyToInnerPoints(out.data(), u.data());
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
