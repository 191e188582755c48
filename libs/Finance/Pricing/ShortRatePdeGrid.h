// The grid of a one-factor short-rate model's backward PDE for a bond's flows,
// and the scheme's coefficients fitted on it, for any engine that sweeps a
// value back from a maturity to the valuation date on that model.
//
// Placed in two stages, so that an engine can check the grid's size before
// anything of that size is allocated:
// - place(): the time grid (the engine's), the rate grid over the model's
//   state range (placeRateGrid) and the weights that read a solution at the
//   initial short rate;
// - fit(): the model's coefficients and boundary conditions on the grids,
//   the theta of every step, the diffusion divided by the three-point
//   scheme's over-diffusion of the bond's remaining flows (where the model
//   gives its zero bonds' exponents) and the discount per node, fitted so
//   that the scheme reprices the model's zero bonds (where the model gives
//   them), else the model's own discount factors.
// step() is the scheme's step with those coefficients; an engine that steps
// with it sweeps on exactly what the fits assumed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/ShortRateModel1D.h"
#include "Numerics/FiniteDifference/BoundaryConditionType.h"
#include "Numerics/FiniteDifference/ParabolicSolver1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/StorageLease.h"

namespace Zureduzad {
namespace Finance {

class ShortRatePdeGrid {
public:
    typedef Numerics::LinearAlgebra::Matrix matrix;
    typedef Numerics::FiniteDifference::BoundaryConditionType BoundaryConditionType;

    // Standard deviations of the state on either side of its mean that the rate grid spans.
    static constexpr double kStateDeviations = 5.0;

    // `owner` names the engine in the error messages ("<owner>: ...").
    explicit ShortRatePdeGrid(std::string owner);
    ShortRatePdeGrid(const ShortRatePdeGrid&) = delete;
    ShortRatePdeGrid& operator=(const ShortRatePdeGrid&) = delete;

    // Takes the time grid (Act365Fixed years from valDate), places the rate
    // grid of nSpotSteps states up to its last time and the read-off weights
    // at the model's initial short rate.
    void place(Numerics::Grid::Grid1D timeGrid, const std::shared_ptr<const ShortRateModel1D>& model,
               const std::shared_ptr<const DiscountCurve>& curve, const boost::posix_time::ptime& valDate,
               std::size_t nSpotSteps);
    // Fills and fits the coefficients on the placed grids. cashFlow holds the
    // bond's flows per time node (the unit notional at redemptionNode is
    // added here); survival the issuer's survival per node, or is empty.
    void fit(const ShortRateModel1D& model, const std::shared_ptr<const DiscountCurve>& curve,
             const boost::posix_time::ptime& valDate, const std::vector<double>& cashFlow,
             const std::vector<double>& survival);

    // The step of the sweep into node k from the values at node k+1 (the
    // fitted discount of the step included).
    void step(Numerics::FiniteDifference::ParabolicSolver1D& solver, std::vector<double>& out,
              const std::vector<double>& next, std::size_t k) const;
    // The value at the initial short rate of values on the rate grid.
    double readAtShortRate(const std::vector<double>& values) const;

    // nSpotSteps states of the model's PDE over the span the model gives for
    // the horizon (Act365Fixed years) at kStateDeviations standard
    // deviations: the model's own nodes where it places them, else equally
    // spaced from the lower end of the span widened to take in r0, the step
    // widened by a factor of at most 1 + 1/j, j the whole steps from the
    // lower end to r0, to put r0 on a node, unless r0 lies within a step of
    // the lower end. A state that does not spread gets the three nodes r0
    // and r0 -/+ 1e-10. At least 3 nodes; rates beyond -100 to 100 are refused.
    static void placeRateGrid(Numerics::Grid::Grid1D& grid, const std::shared_ptr<const ShortRateModel1D>& model,
                              const std::shared_ptr<const DiscountCurve>& curve,
                              const boost::posix_time::ptime& valDate, double horizon, std::size_t nSpotSteps,
                              const std::string& owner);

    // The three-point second difference over the steps h- and h+ on either
    // side of a node over-diffuses exp(-B r) by the factor
    // R = 1 + B c1 + B^2 c2 + B^3 c3 + B^4 c4 (to the fourth power of B h).
    struct OverDiffusionSeries {
        double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
        double factor(double B) const { return 1.0 + B * (c1 + B * (c2 + B * (c3 + B * c4))); }
    };
    static OverDiffusionSeries overDiffusionSeries(double hLeft, double hRight);

    std::size_t N() const { return timeGrid.size(); }
    std::size_t M() const { return rateGrid.size(); }
    // The values of the coefficient matrices (time points by rate points)
    // that this grid refills in storage the process kept from an earlier
    // pricing; storage of another shape is allocated anew.
    double keptCoefficientValues() const;
    const double* row(const matrix& m, std::size_t k) const { return &m(k, 0); }

private:
    // The coefficient matrices of the sweeps, kept by the process from one
    // pricing to the next (on whatever thread it runs): a pricing and its
    // bumped repricings fill matrices of one shape, and fresh ones of this
    // size cost more in page faults than the sweep itself. Each grid leases
    // a set of its own.
    struct Coefficients {
        matrix reaction, convection, diffusion;
    };
    Utilities::StorageLease<Coefficients> coefficients_;

    void fillCoefficients(const ShortRateModel1D& model, const std::shared_ptr<const DiscountCurve>& curve,
                          const boost::posix_time::ptime& valDate);
    void fitDiffusion(const ShortRateModel1D& model, const boost::posix_time::ptime& valDate,
                      const std::vector<double>& cashFlow, const std::vector<double>& survival,
                      const std::vector<double>& zeroBonds);
    void fitDiscount(const std::vector<double>& zeroBonds, const std::string& modelId);
    void takeModelDiscount(const ShortRateModel1D& model, const std::shared_ptr<const DiscountCurve>& curve,
                           const boost::posix_time::ptime& valDate);

public:
    const std::string owner;
    Numerics::Grid::Grid1D timeGrid, rateGrid;
    // The node of the bond's maturity, which pays the unit notional: the
    // last node unless a coupon is paid after the maturity (place sets the
    // last node).
    std::size_t redemptionNode = 0;
    matrix& reaction = coefficients_.get().reaction;
    matrix& convection = coefficients_.get().convection;
    matrix& diffusion = coefficients_.get().diffusion;
    BoundaryConditionType::Type lowerType = BoundaryConditionType::None;
    BoundaryConditionType::Type upperType = BoundaryConditionType::None;
    std::vector<double> lowerValues, upperValues;
    // The theta of the step into node k, and zeros for the steps' sources.
    std::vector<double> theta, zeros;
    // The model's deterministic discount per node, and the factor
    // discount[k+1] / discount[k] of the step into node k.
    std::vector<double> discount, stepDiscount;
    // The initial short rate and the weights that read the solution there
    // from the nodes readFirst, readFirst + 1, ...
    double r0 = 0.0;
    std::size_t readFirst = 0;
    std::vector<double> readWeights;
};

}  // namespace Finance
}  // namespace Zureduzad
