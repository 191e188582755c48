// A discretised process advances the state of one model along the simulation
// time grid, one path and one step at a time, from Gaussian numbers that a
// generator has already correlated and scaled by the square root of the step.
// The process holds only model data, dimensions, names and the grid; every
// per-path number belongs to the path generator, so one process serves all
// paths and threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class DiscretizedProcess {
public:
    virtual ~DiscretizedProcess();

    virtual void setRank(std::uint64_t rank);
    virtual void setDescriptions(const std::vector<std::string>& names);
    // The correlation of the process's own Gaussian numbers; the base raises.
    virtual void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& m) const;
    virtual const std::vector<std::string>& descriptions() const;
    // Copies the grid and derives the steps and their square roots.
    virtual void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid);
    // The path start, written at state[0 .. stateDimension - 1].
    virtual void getInitialState(double* state) const = 0;
    // The auxiliary values that belong to the state at the time index.
    virtual void getAux(double* aux, const double* state, std::size_t timeIndex) const = 0;
    // One path from time point timeIndex to timeIndex + 1; the process's own
    // values start at offsets[rank] of the state rows.
    virtual void simulate(double* newState, double* aux, const double* previousState,
                          const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                          const double* randoms) const = 0;
    virtual bool simulateCanWorkInPlace() const;
    // count paths stepped as by simulate(): path k reads and writes the rows
    // at newStates + k * stateStride, previousStates + k * stateStride,
    // aux + k * auxStride and randoms + k * randomStride. A process may
    // replace this loop by one without a virtual call per path.
    virtual void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride,
                               double* aux, std::size_t auxStride, const std::vector<std::size_t>& offsets,
                               std::size_t timeIndex, const double* randoms, std::size_t randomStride,
                               std::size_t count) const;
    // How many doubles the process keeps per point of its time grid once
    // setSimulationTimeGrid has run (the grid, its steps and their roots in
    // the base), so that a grid no memory holds is refused before it is set.
    virtual double valuesPerTimePoint() const;
    // Doubles that setSimulationTimeGrid(grid) holds in storage of the
    // thread, beyond what the thread keeps already from an earlier call and
    // refills in place, or only until it returns: held once however many
    // processes set their grids, so counted once, for the process that
    // holds most.
    virtual double sharedValues(const Numerics::Grid::Grid1D& grid) const;
    // The instantaneous variance that the step leaving time index timeIndex
    // takes on a path whose own state values start at state: by default the
    // second state value as it is stored (NaN for a process of one value).
    // A process whose stored variance is that of the step that reached the
    // point gives the one of the step to come.
    virtual double comingStepVariance(std::size_t timeIndex, const double* state) const;

    std::uint64_t stateDimension() const { return stateDimension_; }
    std::uint64_t randomNumberDimension() const { return randomNumberDimension_; }
    std::uint64_t auxDimension() const { return auxDimension_; }
    std::uint64_t rank() const { return rank_; }
    const std::vector<double>& timeGrid() const { return timeGrid_; }
    const std::vector<double>& timeSteps() const { return dt_; }
    const std::vector<double>& sqrtTimeSteps() const { return sqrtDt_; }

protected:
    DiscretizedProcess();

    std::uint64_t stateDimension_ = 1;
    std::uint64_t randomNumberDimension_ = 1;
    std::uint64_t auxDimension_ = 1;
    std::uint64_t rank_ = 0;
    std::vector<double> timeGrid_;
    std::vector<double> dt_;
    std::vector<double> sqrtDt_;
    std::vector<std::string> names_;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
