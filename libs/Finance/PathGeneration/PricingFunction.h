// The interface through which a product computes its per-path results while
// the path generator simulates: initialised once, called after forward steps
// and, when it asks for it, during a backward sweep. Every call comes from the
// caller's thread, between steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

class DayCounter;

namespace PathGeneration {

class DiscretizedProcess;

class PricingFunction {
public:
    PricingFunction(const boost::posix_time::ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter);
    virtual ~PricingFunction();

    // state: all paths at grid index 0 (rows paths, columns the merged state
    // row); stateOffsets[p]: first column of process index p of this
    // function's scenario; threadRanges: share boundaries, the last entry the
    // number of paths.
    virtual void initialize(const Numerics::LinearAlgebra::Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                            const std::vector<std::size_t>& stateOffsets,
                            const std::vector<std::vector<std::string> >& descriptions,
                            const std::vector<std::size_t>& threadRanges) = 0;
    // True when the state is needed at the simulation dates only.
    virtual bool callAtSimTimesOnly() const = 0;
    // After a forward step to grid index timeIndex.
    virtual void updateFwd(const Numerics::LinearAlgebra::Matrix& state, std::size_t timeIndex,
                           const Numerics::LinearAlgebra::Matrix& cholesky) = 0;
    virtual bool needBackwardSweep() const;
    // With the restored state at grid index timeIndex during the backward sweep.
    virtual void updateBackwd(const Numerics::LinearAlgebra::Matrix& state, std::size_t timeIndex);
    virtual void store(void* buffer) const;
    // The processes of this function's scenario (by process index), handed
    // by the path generator before initialize; the base keeps nothing.
    virtual void setScenarioProcesses(const std::vector<std::shared_ptr<const DiscretizedProcess> >& processes);
    virtual void restore(const void* buffer);
    // Adds the needs that initialize checks and allocates for `paths` paths
    // on timeGrid, in its order and with its figures, without holding them:
    // the path generator checks them with its own before it allocates. The
    // base adds none.
    virtual void addMemoryNeeds(std::vector<Utilities::MemoryLimit::Need>& needs,
                                const Numerics::Grid::Grid1D& timeGrid, std::size_t paths) const;

    const std::vector<double>& results() const { return results_; }
    const std::vector<double>& simTimes() const { return simTimes_; }

protected:
    boost::posix_time::ptime valDate_;
    std::shared_ptr<const DayCounter> dayCounter_;
    std::vector<double> simTimes_;
    std::uint64_t numberOfSimulations_ = 0;
    std::uint64_t numberOfThreads_ = 0;
    std::vector<std::size_t> threadRanges_;
    // One result per path; the path generator averages them.
    std::vector<double> results_;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
