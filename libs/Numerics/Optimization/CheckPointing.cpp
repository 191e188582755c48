#include "Numerics/Optimization/CheckPointing.h"

#include <iostream>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

namespace {

// Smallest reps with binomial(ds + reps, reps) >= limit, and that binomial.
void binomialRange(std::uint64_t ds, std::uint64_t limit, std::uint64_t& reps, std::uint64_t& range) {
    reps = 0;
    range = 1;
    do {
        ++reps;
        range = range * (reps + ds) / reps;
    } while (range < limit);
}

}  // namespace

bool CheckPointSchedule::Schedule::snapshot(std::uint64_t step) const {
    if (cursor >= snapshotSteps.size()) cursor = 0;
    if (snapshotSteps.empty()) return false;
    for (;;) {
        const std::uint64_t v = snapshotSteps[cursor];
        if (step == v) return true;
        if (step < v) return false;
        ++cursor;
        if (cursor >= snapshotSteps.size()) return false;
    }
}

std::ostream& CheckPointSchedule::Schedule::print(std::ostream& os) const {
    os << "Schedule restore " << restoreStep << " and go to " << goToStep << " CS[]=";
    for (std::uint64_t s : snapshotSteps) os << " " << s;
    os << std::endl;
    return os;
}

CheckPointSchedule::CheckPointSchedule(std::uint64_t numberOfSteps, std::uint64_t numberOfSnapshots,
                                       const std::vector<std::uint64_t>& /*steps*/, bool verbose)
    : numberOfSteps_(numberOfSteps), numberOfSnapshots_(numberOfSnapshots), backwardSchedules_(numberOfSteps) {
    forwardSchedule_.goToStep = numberOfSteps - 1;

    std::int32_t checkIndex = -1;
    std::uint64_t currentStep = 0;
    std::uint64_t endStep = numberOfSteps;
    std::int64_t entry = static_cast<std::int64_t>(numberOfSteps) - 1;
    for (;;) {
        const int action = revolve(checkIndex, currentStep, endStep);
        const char* text = nullptr;
        switch (action) {
            case TAKESHOT:
                (turned_ ? backwardSchedules_[entry] : forwardSchedule_).snapshotSteps.push_back(currentStep);
                text = " takeshot at ";
                break;
            case ADVANCE:
                text = " advance  to ";
                break;
            case RESTORE:
                backwardSchedules_[entry].restoreStep = currentStep;
                text = " restore  at ";
                break;
            case FIRSTURN:
                backwardSchedules_[entry].restoreStep = currentStep;
                backwardSchedules_[entry].goToStep = currentStep;
                --entry;
                text = " firsturn at ";
                break;
            case YOUTURN:
                backwardSchedules_[entry].goToStep = currentStep;
                --entry;
                text = " youturn  at ";
                break;
            default:
                return;
        }
        if (verbose) {
            std::cout << text << currentStep << std::endl;
            if (action == FIRSTURN) std::cout << std::endl;
        }
    }
}

int CheckPointSchedule::revolve(std::int32_t& checkIndex, std::uint64_t& currentStep, std::uint64_t& endStep) {
    std::int32_t& c = checkIndex;
    std::uint64_t& cur = currentStep;
    std::uint64_t& end = endStep;
    const std::uint64_t s = numberOfSnapshots_;
    if (c < -1 || cur > end) ZUR_THROW("Error invalid input data " << c << " " << cur << " " << end);
    if (c == -1 && cur < end) {
        turned_ = false;
        storedSteps_.assign(1, cur - 1);
    }
    // c below the size of the stack (c = -1 always is)
    const auto inStack = [this](std::int32_t index) {
        return index < 0 || static_cast<std::uint64_t>(index) < storedSteps_.size();
    };
    const std::uint64_t distance = end - cur;
    if (distance == 0) {
        if (storedSteps_.empty()) ZUR_THROW("Error 1");
        if (c == -1 || storedSteps_.front() == cur) return TERMINATE;
        if (!inStack(c)) ZUR_THROW("Error buffer underflow");
        cur = storedSteps_[c];
        lastEndStep_ = end;
        return RESTORE;
    }
    if (distance == 1) {
        end -= 1;
        if (!inStack(c)) ZUR_THROW("Error buffer underflow");
        if (c >= 0 && storedSteps_[c] == cur) --c;
        lastEndStep_ = end;
        if (!turned_) {
            turned_ = true;
            return FIRSTURN;
        }
        return YOUTURN;
    }
    if (!inStack(c)) ZUR_THROW("Error 4");
    if (c == -1 || storedSteps_[c] != cur) {
        c += 1;
        if (static_cast<std::uint64_t>(c) >= s)
            ZUR_THROW("Error number of stored check points " << c + 1 << " exceeds buffer size " << s);
        storedSteps_.resize(static_cast<std::size_t>(c) + 1);
        storedSteps_[c] = cur;
        lastEndStep_ = end;
        return TAKESHOT;
    }
    if (lastEndStep_ < end && static_cast<std::uint64_t>(c) + 1 == s) ZUR_THROW("Error 6");
    const std::uint64_t ds = s - static_cast<std::uint64_t>(c);
    if (ds == 0) ZUR_THROW("Error 7");
    const std::uint64_t l = end - cur;
    std::uint64_t reps, range;
    binomialRange(ds, l, reps, range);
    const std::uint64_t b1 = range * reps / (ds + reps);
    std::uint64_t b2, b3, b4, b5;
    if (ds == 1) {
        b2 = 1;
        b3 = 0;
        b4 = reps - 1;
        b5 = 0;
    } else {
        b2 = b1 * ds / (ds + reps - 1);
        b4 = (reps - 1) * b2 / ds;
        if (ds == 2) {
            b3 = 1;
            b5 = 0;
        } else {
            b3 = (ds - 1) * b2 / (ds + reps - 2);
            b5 = (ds == 3) ? 1 : (ds - 2) * b3 / reps;
        }
    }
    const std::uint64_t old = cur;
    if (l <= b1 + b3)
        cur = cur + b4;
    else if (range - b5 > l)
        cur = end - b2 - b3;
    else
        cur = cur + b1;
    if (cur == old) cur = old + 1;
    lastEndStep_ = end;
    return ADVANCE;
}

const CheckPointSchedule::Schedule& CheckPointSchedule::getBackwardSchedule(std::uint64_t step) const {
    if (step >= backwardSchedules_.size()) ZUR_THROW("ERROR illegal time index " << step);
    return backwardSchedules_[step];
}

std::uint64_t CheckPointSchedule::numforw(std::uint64_t steps, std::uint64_t snapshots) {
    if (snapshots == 0) ZUR_THROW("Error buffer size < 1");
    if (steps < 2) return 0;
    std::uint64_t reps = 0, range = 1;
    while (range < steps) {
        ++reps;
        range = range * (snapshots + reps) / reps;
    }
    return steps * reps - range * reps / (snapshots + 1);
}

double CheckPointSchedule::expense(std::uint64_t steps, std::uint64_t snapshots) {
    if (snapshots == 0) ZUR_THROW("Error buffer size < 1");
    if (steps == 0) ZUR_THROW("Error steps < 1");
    return static_cast<double>(numforw(steps, snapshots)) / static_cast<double>(steps);
}

void CheckPointSchedule::checkpoints(std::vector<std::uint64_t>& list, std::uint64_t currentStep,
                                     std::uint64_t endStep, std::uint64_t snapshots) {
    for (;;) {
        const std::uint64_t cur = currentStep, end = endStep;
        while (!list.empty() && list.back() > cur) list.pop_back();
        if (cur + 1 == end || cur >= end) return;
        if (list.size() >= snapshots) return;
        const std::uint64_t free = snapshots - list.size();
        const std::uint64_t ds = free + 1;
        const std::uint64_t l = end - cur;
        std::uint64_t reps = 0, range = 1, b1 = 0;
        if (l - 1 > 1) {
            binomialRange(ds, l - 1, reps, range);
            b1 = reps * range / (ds + reps);
        }
        const std::uint64_t b2 = ds * b1 / (ds + reps - 1);
        const std::uint64_t b4 = (reps - 1) * b2 / ds;
        std::uint64_t b3, b5;
        if (ds == 2) {
            b3 = 1;
            b5 = 0;
        } else {
            b3 = free * b2 / (ds + reps - 2);
            b5 = (ds == 3) ? 1 : (free - 1) * b3 / (ds + reps - 3);
        }
        std::uint64_t next;
        if (b1 + b3 >= l)
            next = cur + b4;
        else if (range - b5 > l)
            next = end - b2 - b3;
        else
            next = cur + b1;
        if (next == cur) next = cur + 1;
        list.push_back(next);
        if (next + 1 >= end) return;
        currentStep = next;
    }
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
