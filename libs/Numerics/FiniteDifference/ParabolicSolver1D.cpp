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
      lastSpacing_(grid.back() - grid[grid.size() - 2]),
      secondSpacing_(grid[2] - grid[1]),
      secondLastSpacing_(grid[grid.size() - 2] - grid[grid.size() - 3]) {}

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
    firstStepOfSweep_ = firstStepOfSweep;
    theta_ = theta;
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
        case BoundaryConditionType::DegenerateEquation:
            if (reaction != nullptr) applyDegenerateEquation_(0, u, dt, reaction, convection);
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
        case BoundaryConditionType::DegenerateEquation:
            if (reaction != nullptr) applyDegenerateEquation_(1, u, dt, reaction, convection);
            break;
        default:
            break;
    }
}

void ParabolicSolver1D::applyDegenerateEquation_(std::size_t side, const double* u, double dt,
                                                 const double* reaction, const double* convection) {
    const std::size_t n = lower_.size();
    // The end e, its inner neighbour i and the next point o, at the spacings
    // h1 = |x_i - x_e| and h2 = |x_o - x_i|; the upper end mirrors the lower.
    const std::size_t e = side == 0 ? 0 : n - 1;
    const std::size_t i = side == 0 ? 1 : n - 2;
    const std::size_t o = side == 0 ? 2 : n - 3;
    const double h1 = side == 0 ? firstSpacing_ : lastSpacing_;
    const double h2 = side == 0 ? secondSpacing_ : secondLastSpacing_;
    // u_x at the end from the three points, exact for quadratics (sign
    // turned at the upper end, where the points run inwards to lower x).
    const double sign = side == 0 ? 1.0 : -1.0;
    const double wi = sign * (h1 + h2) / (h1 * h2);
    const double wo = -sign * h1 / (h2 * (h1 + h2));
    const double we = -(wi + wo);
    const double a = reaction[e], b = convection[e];
    const double aOld = firstStepOfSweep_ ? a : endReaction_[side];
    const double bOld = firstStepOfSweep_ ? b : endConvection_[side];
    endReaction_[side] = a;
    endConvection_[side] = b;
    const double cNew = theta_ * dt, cOld = (1.0 - theta_) * dt;
    // (u_e - u_old,e) / dt + theta L u_e + (1 - theta) L_old u_old,e = 0 with
    // L u_e = a u_e + b (we u_e + wi u_i + wo u_o).
    double diagonal = 1.0 + cNew * (a + b * we);
    double inner = cNew * b * wi;
    const double outer = cNew * b * wo;
    double right = u[e] - cOld * (aOld * u[e] + bOld * (we * u[e] + wi * u[i] + wo * u[o]));
    if (outer != 0.0) {
        // u_o from the inner row i: its coefficient of u_o is its upper (lower end) or lower (upper end) entry.
        const double toOuter = side == 0 ? upper_[i] : lower_[i];
        const double toEnd = side == 0 ? lower_[i] : upper_[i];
        if (toOuter != 0.0) {
            const double f = outer / toOuter;
            diagonal -= f * toEnd;
            inner -= f * diagonal_[i];
            right -= f * rhs_[i];
        } else {
            // No inner row to eliminate with: the two-point difference.
            diagonal = 1.0 + cNew * (a - sign * b / h1);
            inner = cNew * sign * b / h1;
        }
    }
    diagonal_[e] = diagonal;
    rhs_[e] = right;
    if (side == 0) {
        lower_[0] = 0.0;
        upper_[0] = inner;
    } else {
        lower_[n - 1] = inner;
        upper_[n - 1] = 0.0;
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
