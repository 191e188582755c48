#include "Numerics/FiniteDifference/ParabolicSolver1D.h"

#include <algorithm>

#include "Numerics/FiniteDifference/DiscreteOperator.h"
#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {

const Grid::Grid1D& checkedSolverGrid(const Grid::Grid1D& grid) {
    if (grid.size() < 3) ZUR_THROW("Spotgrid must contain at least 3 points.");
    return grid;
}

}  // namespace

ParabolicSolver1D::ParabolicSolver1D(const Grid::Grid1D& grid)
    : discreteOperator_(
          std::make_shared<DiscreteOperator>(std::make_shared<FiniteDifferenceStencil>(checkedSolverGrid(grid)))),
      lower_(grid.size(), 0.0),
      diagonal_(grid.size(), 0.0),
      upper_(grid.size(), 0.0),
      firstSpacing_(grid[1] - grid[0]),
      lastSpacing_(grid.back() - grid[grid.size() - 2]) {}

ParabolicSolver1D::~ParabolicSolver1D() = default;

void ParabolicSolver1D::assemble_(const double* u, const double* sourceNew, const double* sourceOld,
                                  const double* reaction, const double* convection, const double* diffusion,
                                  double dt, double theta) {
    const std::size_t n = lower_.size();
    const double cOld = (1.0 - theta) * dt;
    const double cNew = theta * dt;
    // An empty right-hand side marks the first step of a sweep: it takes its
    // explicit half with its own coefficients, later steps with the operator
    // the previous step left loaded.
    const bool firstStepOfSweep = rhs_.empty();
    if (theta < 1.0) {
        rhs_.resize(n, 0.0);
        if (firstStepOfSweep) discreteOperator_->setCoefficients(reaction, convection, diffusion);
        discreteOperator_->applyToInnerPoints(rhs_.data(), u);
        for (std::size_t j = 1; j < n; ++j) rhs_[j] = u[j] - cOld * rhs_[j];
    } else {
        rhs_.resize(n, 0.0);
        for (std::size_t j = 1; j < n; ++j) rhs_[j] = u[j];
    }
    if (sourceNew != nullptr) {
        for (std::size_t j = 1; j < n; ++j) rhs_[j] += cNew * sourceNew[j] + cOld * sourceOld[j];
    }

    discreteOperator_->setCoefficients(reaction, convection, diffusion);
    const double* opLower = discreteOperator_->lower().data();
    const double* opDiagonal = discreteOperator_->diagonal().data();
    const double* opUpper = discreteOperator_->upper().data();
    for (std::size_t j = 1; j + 1 < n; ++j) {
        lower_[j] = cNew * opLower[j];
        diagonal_[j] = 1.0 + cNew * opDiagonal[j];
        upper_[j] = cNew * opUpper[j];
    }
}

void ParabolicSolver1D::solve_(std::vector<double>& result) {
    LinearAlgebra::LU_Solver::solveTridiagonal(result, lower_, diagonal_, upper_, rhs_, 0, lower_.size() - 1);
}

void ParabolicSolver1D::step(std::vector<double>& result, const std::vector<double>& u, const double* reaction,
                             const double* convection, const double* diffusion, double dt, double theta,
                             const BoundaryConditionType::Type& lowType, double lowValue,
                             const BoundaryConditionType::Type& upType, double upValue) {
    assemble_(u.data(), nullptr, nullptr, reaction, convection, diffusion, dt, theta);
    applyBc_(u.data(), dt, lowType, lowValue, upType, upValue, reaction, convection, diffusion);
    solve_(result);
}

void ParabolicSolver1D::step(std::vector<double>& result, const std::vector<double>& u, const double* sourceNew,
                             const double* sourceOld, const double* reaction, const double* convection,
                             const double* diffusion, double dt, double theta,
                             const BoundaryConditionType::Type& lowType, double lowValue,
                             const BoundaryConditionType::Type& upType, double upValue) {
    assemble_(u.data(), sourceNew, sourceOld, reaction, convection, diffusion, dt, theta);
    applyBc_(u.data(), dt, lowType, lowValue, upType, upValue, reaction, convection, diffusion);
    solve_(result);
}

void ParabolicSolver1D::step(VectorView result, ConstVectorView u, ConstVectorView reaction,
                             ConstVectorView convection, ConstVectorView diffusion, double dt, double theta,
                             const BoundaryConditionType::Type& lowType, double lowValue,
                             const BoundaryConditionType::Type& upType, double upValue) {
    assemble_(u.data(), nullptr, nullptr, reaction.data(), convection.data(), diffusion.data(), dt, theta);
    applyBc_(u.data(), dt, lowType, lowValue, upType, upValue, reaction.data(), convection.data(),
             diffusion.data());
    solve_(viewResult_);
    std::copy(viewResult_.begin(), viewResult_.end(), result.data());
}

void ParabolicSolver1D::step(VectorView result, ConstVectorView u, ConstVectorView sourceNew,
                             ConstVectorView sourceOld, ConstVectorView reaction, ConstVectorView convection,
                             ConstVectorView diffusion, double dt, double theta,
                             const BoundaryConditionType::Type& lowType, double lowValue,
                             const BoundaryConditionType::Type& upType, double upValue) {
    assemble_(u.data(), sourceNew.data(), sourceOld.data(), reaction.data(), convection.data(), diffusion.data(),
              dt, theta);
    applyBc_(u.data(), dt, lowType, lowValue, upType, upValue, reaction.data(), convection.data(),
             diffusion.data());
    solve_(viewResult_);
    std::copy(viewResult_.begin(), viewResult_.end(), result.data());
}

void ParabolicSolver1D::applyBc_(const double* u, double dt, const BoundaryConditionType::Type& lowType,
                                 double lowValue, const BoundaryConditionType::Type& upType, double upValue,
                                 const double* reaction, const double* convection, const double*) {
    const std::size_t n = lower_.size();
    const std::size_t last = n - 1;
    if (rhs_.size() != n) rhs_.resize(n, 0.0);

    double h = firstSpacing_;
    double v = lowValue;
    switch (lowType) {
        case BoundaryConditionType::Dirichlet:
            lower_[0] = 0.0;
            diagonal_[0] = 1.0;
            upper_[0] = 0.0;
            rhs_[0] = v;
            break;
        case BoundaryConditionType::Neumann:
            lower_[0] = 0.0;
            diagonal_[0] = -1.0;
            upper_[0] = 1.0;
            rhs_[0] = v * h;
            break;
        case BoundaryConditionType::SecondDerivative:
            if (reaction == nullptr) break;
            lower_[0] = 0.0;
            diagonal_[0] = 1.0 + dt * (reaction[0] - convection[0] / h);
            upper_[0] = dt * convection[0] / h;
            rhs_[0] = u[0];
            break;
        case BoundaryConditionType::Advection:
            lower_[0] = 0.0;
            diagonal_[0] = h - v * dt;
            upper_[0] = v * dt;
            rhs_[0] = h * u[0];
            break;
        default:
            break;
    }

    h = lastSpacing_;
    v = upValue;
    switch (upType) {
        case BoundaryConditionType::Dirichlet:
            lower_[last] = 0.0;
            diagonal_[last] = 1.0;
            upper_[last] = 0.0;
            rhs_[last] = v;
            break;
        case BoundaryConditionType::Neumann:
            lower_[last] = -1.0;
            diagonal_[last] = 1.0;
            upper_[last] = 0.0;
            rhs_[last] = v * h;
            break;
        case BoundaryConditionType::SecondDerivative:
            if (reaction == nullptr) break;
            lower_[last] = -dt * convection[last] / h;
            diagonal_[last] = 1.0 + dt * (reaction[last] + convection[last] / h);
            upper_[last] = 0.0;
            rhs_[last] = u[last];
            break;
        case BoundaryConditionType::Advection:
            lower_[last] = -v * dt;
            diagonal_[last] = h + v * dt;
            upper_[last] = 0.0;
            rhs_[last] = h * u[last];
            break;
        default:
            break;
    }
}

void ParabolicSolver1D::applyBc_(ConstVectorView u, double dt, const BoundaryConditionType::Type& lowType,
                                 double lowValue, const BoundaryConditionType::Type& upType, double upValue) {
    applyBc_(u.data(), dt, lowType, lowValue, upType, upValue, nullptr, nullptr, nullptr);
}

void ParabolicSolver1D::applySpatialOperator(VectorView out, ConstVectorView u, ConstVectorView reaction,
                                             ConstVectorView convection, ConstVectorView diffusion) {
    discreteOperator_->setCoefficients(reaction, convection, diffusion);
    discreteOperator_->applyToInnerPoints(out, u);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
