// The tridiagonal spatial operator L u = reaction u + convection D1 u +
// diffusion D2 u on the grid of a stencil, the coefficients used as given.
// Row j holds the weights of u[j-1], u[j] and u[j+1].
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class DiscreteOperator {
public:
    typedef Eigen::Ref<Eigen::VectorXd> VectorView;
    typedef Eigen::Ref<const Eigen::VectorXd> ConstVectorView;

    // Rows of zeros, one per point of the stencil.
    explicit DiscreteOperator(std::shared_ptr<const FiniteDifferenceStencil> stencil);

    // Replaces every row from the coefficients at the grid points (at least
    // size() values each).
    void setCoefficients(const double* reaction, const double* convection, const double* diffusion);
    void setCoefficients(ConstVectorView reaction, ConstVectorView convection, ConstVectorView diffusion);

    // out[j] = (L u)[j] for j = 1 ... n-2; out[0] and out[n-1] are not written.
    void applyToInnerPoints(double* out, const double* u) const;
    void applyToInnerPoints(VectorView out, ConstVectorView u) const;

    std::size_t size() const { return lower_.size(); }
    const FiniteDifferenceStencil& stencil() const { return *stencil_; }
    const std::vector<double>& lower() const { return lower_; }
    const std::vector<double>& diagonal() const { return diagonal_; }
    const std::vector<double>& upper() const { return upper_; }

private:
    std::shared_ptr<const FiniteDifferenceStencil> stencil_;
    std::vector<double> lower_;
    std::vector<double> upper_;
    std::vector<double> diagonal_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
