// Binomial checkpointing (REVOLVE) for reverse sweeps over time steps, run
// once at construction and recorded as one forward and per-step backward
// schedules.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class CheckPointSchedule {
public:
    struct Schedule {
        std::uint64_t restoreStep = 0;
        std::uint64_t goToStep = 0;
        std::vector<std::uint64_t> snapshotSteps;
        mutable std::uint64_t cursor = 0;

        // Whether step is one of the snapshot steps; meant to be asked with
        // increasing steps, the cursor restarting once it ran off the end.
        bool snapshot(std::uint64_t step) const;
        std::ostream& print(std::ostream& os) const;
    };

    enum Action { TAKESHOT = 1, ADVANCE = 2, RESTORE = 3, FIRSTURN = 4, YOUTURN = 5, TERMINATE = 6 };

    // n steps numbered 0 .. n-1, at most s stored states at a time. The list
    // of steps is accepted for compatibility and not read.
    CheckPointSchedule(std::uint64_t numberOfSteps, std::uint64_t numberOfSnapshots,
                       const std::vector<std::uint64_t>& steps, bool verbose);

    // One REVOLVE transition; returns the action code.
    int revolve(std::int32_t& checkIndex, std::uint64_t& currentStep, std::uint64_t& endStep);

    const Schedule& getForwardSchedule() const { return forwardSchedule_; }
    const Schedule& getBackwardSchedule(std::uint64_t step) const;
    std::uint64_t getNumberOfSteps() const { return numberOfSteps_; }
    std::uint64_t getNumberOfSnapshots() const { return numberOfSnapshots_; }

    // Total forward steps of a binomial reversal, and that per step.
    static std::uint64_t numforw(std::uint64_t steps, std::uint64_t snapshots);
    static double expense(std::uint64_t steps, std::uint64_t snapshots);
    // Trims entries after currentStep from the list and appends a chain of
    // check-point steps up to endStep.
    static void checkpoints(std::vector<std::uint64_t>& list, std::uint64_t currentStep, std::uint64_t endStep,
                            std::uint64_t snapshots);

private:
    std::uint64_t numberOfSteps_;
    std::uint64_t numberOfSnapshots_;
    Schedule forwardSchedule_;
    std::vector<Schedule> backwardSchedules_;
    bool turned_ = false;
    std::uint64_t lastEndStep_ = 0;
    std::vector<std::uint64_t> storedSteps_;
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
