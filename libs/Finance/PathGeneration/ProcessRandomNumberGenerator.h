// A process random-number generator hands the discretised processes of one
// scenario their Gaussian numbers for one path and one time step: already
// correlated and already multiplied by the square root of the current step.
// The path generator clones one generator per worker share, reseeds each
// clone with set(), announces the time index once per step with setTime()
// and then draws once per path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

// Fills the vector with one path's state (per-scenario layout) for the path
// index; generators whose correlation depends on the state read it this way.
typedef std::function<void(std::vector<double>&, std::size_t)> StateAccess;

class ProcessRandomNumberGenerator {
public:
    virtual ~ProcessRandomNumberGenerator();

    // A new generator that continues exactly this one's random sequence.
    virtual std::shared_ptr<ProcessRandomNumberGenerator> clone() const = 0;
    // Prepares the generator for worker share threadIndex of numberOfThreads
    // on the time grid; reseeds the engine from the share.
    virtual void set(std::size_t threadIndex, std::size_t numberOfThreads, const Numerics::Grid::Grid1D& timeGrid,
                     std::size_t numberOfSimulations,
                     const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) = 0;
    // Scales the generator to the step from timeIndex to timeIndex + 1.
    virtual void setTime(std::size_t timeIndex, const StateAccess& stateAccess) = 0;
    // Writes dimension() numbers for one path at out[0 .. dimension() - 1].
    virtual void draw(double* out, std::size_t pathIndex, const StateAccess& stateAccess) = 0;
    // The factor of the correlation currently in force (without the step).
    virtual const Numerics::LinearAlgebra::Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const = 0;

    // Gaussian numbers per draw.
    virtual std::uint64_t dimension() const = 0;

    // count successive draws for the paths firstPath, firstPath + 1, ...,
    // draw k written at out + k * stride. The same numbers as count calls of
    // draw() in path order; a generator may replace it by a loop without
    // virtual calls.
    virtual void drawPaths(double* out, std::size_t stride, std::size_t firstPath, std::size_t count,
                           const StateAccess& stateAccess);

    // The engine seed of worker share threadIndex of numberOfThreads for a
    // generator constructed with seed: threadIndex + numberOfThreads * seed,
    // cut to 32 bits. Every generator reseeds its clones this way in set(), so
    // that results depend on the seed and the thread count only.
    static std::uint32_t shareSeed(std::size_t threadIndex, std::size_t numberOfThreads, std::uint64_t seed) {
        return static_cast<std::uint32_t>(threadIndex) +
               static_cast<std::uint32_t>(numberOfThreads) * static_cast<std::uint32_t>(seed);
    }

protected:
    ProcessRandomNumberGenerator() = default;
    ProcessRandomNumberGenerator(const ProcessRandomNumberGenerator&) = default;
    ProcessRandomNumberGenerator& operator=(const ProcessRandomNumberGenerator&) = default;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
