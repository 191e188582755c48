// An equity spot with discrete cash dividends in the Buehler form
// S(t) = a(t) X(t) + D(t): an inner process simulates X (starting at 1) and
// the curves a and D, evaluated once on the grid, turn it into the spot.
// State: S, then the inner process's state; auxiliary values and random
// numbers are the inner process's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"

namespace Zureduzad {
namespace Finance {

class BuehlerParameters;

namespace PathGeneration {

class DiscretizedBuehlerProcess : public DiscretizedProcess {
public:
    // Both pointers must be set. State names "SPOT_" + nameSuffix, then "X_"
    // before each name of the inner process.
    DiscretizedBuehlerProcess(const std::shared_ptr<DiscretizedProcess>& inner,
                              const std::shared_ptr<const BuehlerParameters>& params, std::uint64_t rank,
                              const std::string& nameSuffix);
    ~DiscretizedBuehlerProcess() override;

    // The inner process takes the same rank, so both address one offset.
    void setRank(std::uint64_t rank) override;
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& m) const override;
    // Sets the inner process's grid, then evaluates a and D on it; an a
    // below 1e-15 in size is refused.
    void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) override;
    // X starts at 1 and S at a_0 + D_0 (1e20 before any grid is set).
    void getInitialState(double* state) const override;
    void getAux(double* aux, const double* state, std::size_t timeIndex) const override;
    // The inner step, then S = a X + D at the time point reached.
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;
    // The inner process's steps for count paths, then their spots.
    void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride, double* aux,
                       std::size_t auxStride, const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                       const double* randoms, std::size_t randomStride, std::size_t count) const override;
    bool simulateCanWorkInPlace() const override;
    // a and D besides the inner process's values.
    double valuesPerTimePoint() const override;
    double sharedValues(const Numerics::Grid::Grid1D& grid) const override;

    const std::shared_ptr<DiscretizedProcess>& inner() const { return inner_; }
    const std::vector<double>& aValues() const { return a_; }
    const std::vector<double>& dividendValues() const { return D_; }

private:
    std::shared_ptr<DiscretizedProcess> inner_;
    std::shared_ptr<const BuehlerParameters> params_;
    std::vector<double> a_;
    std::vector<double> D_;
};

// Fills values on the grid from the curve, or with neutral where the curve is
// empty; shared by the Buehler processes.
template <class Curve>
void evaluateBuehlerCurve(std::vector<double>& values, const Curve& curve, const Numerics::Grid::Grid1D& grid,
                          double neutral) {
    if (curve) {
        curve(values, grid);
        values.resize(grid.size(), neutral);
    } else {
        values.assign(grid.size(), neutral);
    }
}

// Refuses the first a value below 1e-15 in size, naming its grid index, its
// time on `grid`, the underlying and what to change.
void checkBuehlerAValues(const std::vector<double>& a, const Numerics::Grid::Grid1D& grid,
                         const std::string& underlying);

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
