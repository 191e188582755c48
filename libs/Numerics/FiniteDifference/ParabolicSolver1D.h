// One theta step of a one-dimensional parabolic equation u_t + L u = f on a
// fixed grid, L u = reaction u + convection u_x + diffusion u_xx with the
// coefficients in their natural signs: the explicit half with the operator of
// the old time level, the implicit tridiagonal system with the operator of the
// new level, first and last rows from the boundary conditions.
//
// dt = t_new - t_old is negative when stepping backward in time; theta lies in
// [0, 1]. Coefficient arrays hold one value per grid point at the new level.
// Boundary rows are fully implicit whatever theta is:
//   Dirichlet         u = value
//   Neumann           one-sided first derivative = value
//   SecondDerivative  the equation at the boundary without diffusion, with a
//                     one-sided first derivative (value not read)
//   Advection         upwind transport with speed value
// except DegenerateEquation, the equation at a boundary where the diffusion
// vanishes, with the three-point one-sided first derivative and weighted by
// theta as the inner rows (value not read; the coefficients of the old level
// are those of the previous step on that side, of this step on the first
// step of a sweep). Its third point is eliminated with the neighbouring
// inner row, so the system stays tridiagonal.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "Numerics/FiniteDifference/BoundaryConditionType.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class DiscreteOperator;

class ParabolicSolver1D {
public:
    typedef Eigen::Ref<Eigen::VectorXd> VectorView;
    typedef Eigen::Ref<const Eigen::VectorXd> ConstVectorView;

    // A grid of at least 3 points.
    explicit ParabolicSolver1D(const Grid::Grid1D& grid);
    ~ParabolicSolver1D();

    // Advances u by one step into result (resized to the grid size). Allocates
    // nothing after the first step. The explicit half uses the coefficients
    // the previous step left in the operator; the first step of a sweep (empty
    // right-hand side) uses its own.
    void step(std::vector<double>& result, const std::vector<double>& u, const double* reaction,
              const double* convection, const double* diffusion, double dt, double theta,
              const BoundaryConditionType::Type& lowType, double lowValue,
              const BoundaryConditionType::Type& upType, double upValue);
    // The same with the source term f at the new and at the old time level.
    void step(std::vector<double>& result, const std::vector<double>& u, const double* sourceNew,
              const double* sourceOld, const double* reaction, const double* convection, const double* diffusion,
              double dt, double theta, const BoundaryConditionType::Type& lowType, double lowValue,
              const BoundaryConditionType::Type& upType, double upValue);

    // View forms; their boundary rows are those of the view form of applyBc_.
    void step(VectorView result, ConstVectorView u, ConstVectorView reaction, ConstVectorView convection,
              ConstVectorView diffusion, double dt, double theta, const BoundaryConditionType::Type& lowType,
              double lowValue, const BoundaryConditionType::Type& upType, double upValue);
    void step(VectorView result, ConstVectorView u, ConstVectorView sourceNew, ConstVectorView sourceOld,
              ConstVectorView reaction, ConstVectorView convection, ConstVectorView diffusion, double dt,
              double theta, const BoundaryConditionType::Type& lowType, double lowValue,
              const BoundaryConditionType::Type& upType, double upValue);

    // Writes rows 0 and n-1 of the system and the two end entries of the
    // right-hand side (all five boundary types; DegenerateEquation needs the
    // inner rows of the step assembled first, as step does).
    void applyBc_(const double* u, double dt, const BoundaryConditionType::Type& lowType, double lowValue,
                  const BoundaryConditionType::Type& upType, double upValue, const double* reaction,
                  const double* convection, const double* diffusion);
    // Without coefficients: Dirichlet, Neumann and Advection only; any other
    // type leaves its row as it was.
    void applyBc_(ConstVectorView u, double dt, const BoundaryConditionType::Type& lowType, double lowValue,
                  const BoundaryConditionType::Type& upType, double upValue);

    // Loads the operator with the coefficients and writes out[j] = (L u)[j] for
    // the inner points; out[0] and out[n-1] keep their contents.
    void applySpatialOperator(VectorView out, ConstVectorView u, ConstVectorView reaction,
                              ConstVectorView convection, ConstVectorView diffusion);

    std::size_t size() const { return lower_.size(); }

    // Starts an independent sweep: empties the right-hand side (its storage
    // stays), so that the next step with an explicit half takes it with the
    // coefficients passed to that step instead of those the last step left in
    // the operator.
    void clearRightHandSide() { rhs_.clear(); }

    // State between steps: the operator of the last step, the system of the
    // last step (rows 0 and n-1 are the boundary rows) and its right-hand side,
    // empty until the first step and after clearRightHandSide().
    const DiscreteOperator& discreteOperator() const { return *discreteOperator_; }
    const std::vector<double>& lower() const { return lower_; }
    const std::vector<double>& diagonal() const { return diagonal_; }
    const std::vector<double>& upper() const { return upper_; }
    const std::vector<double>& rightHandSide() const { return rhs_; }
    double firstSpacing() const { return firstSpacing_; }
    double lastSpacing() const { return lastSpacing_; }

private:
    // Right-hand side, operator of the new level and the inner rows of the
    // system; the source arrays may be null.
    void assemble_(const double* u, const double* sourceNew, const double* sourceOld, const double* reaction,
                   const double* convection, const double* diffusion, double dt, double theta);
    void solve_(std::vector<double>& result);
    // The DegenerateEquation row at the end `side` (0 lower, 1 upper).
    void applyDegenerateEquation_(std::size_t side, const double* u, double dt, const double* reaction,
                                  const double* convection);

    std::shared_ptr<DiscreteOperator> discreteOperator_;
    std::vector<double> lower_;
    std::vector<double> diagonal_;
    std::vector<double> upper_;
    std::vector<double> rhs_;
    double firstSpacing_ = 0.0;
    double lastSpacing_ = 0.0;
    // x[2] - x[1] and x[n-2] - x[n-3].
    double secondSpacing_ = 0.0;
    double secondLastSpacing_ = 0.0;
    // The theta and first-step mark of the step being assembled, and per end
    // (lower, upper) the reaction and convection of the last DegenerateEquation
    // row: the old level's coefficients of the next.
    double theta_ = 1.0;
    bool firstStepOfSweep_ = true;
    double endReaction_[2] = {0.0, 0.0};
    double endConvection_[2] = {0.0, 0.0};
    // Solution of the view forms.
    std::vector<double> viewResult_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
