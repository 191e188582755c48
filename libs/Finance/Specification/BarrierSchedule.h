// The barrier windows of a product: up barriers (hit at or above the level)
// and down barriers (hit at or below), each list latest end date first.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BarrierDefinition.h"

namespace Zureduzad {
namespace Finance {

// True when a ends later than b.
bool compareBarriersByEndDate(const std::shared_ptr<BarrierDefinition>& a, const std::shared_ptr<BarrierDefinition>& b);

class BarrierSchedule : public Utilities::Clonable {
public:
    using Barriers = std::vector<std::shared_ptr<BarrierDefinition>>;

    BarrierSchedule() = default;
    // Sorts both lists latest end date first and checks them: no two windows
    // of one list overlap, and no down level lies above an up level whose
    // window overlaps the down window. Every barrier must be set.
    BarrierSchedule(const Barriers& up, const Barriers& down);

    std::string getClassName() const override { return "BarrierSchedule"; }

    // Append without sorting or checking the windows. A barrier whose payoff
    // leads back to this schedule (through nested schedules) is refused.
    void addUpBarrier(const std::shared_ptr<BarrierDefinition>& barrier);
    void addDownBarrier(const std::shared_ptr<BarrierDefinition>& barrier);

    static void sortBarriersByEndDate(Barriers& barriers);

    // A copy of this schedule and of every schedule nested below it, which
    // appends to them do not reach. Barriers whose payoffs hold no schedule,
    // and everything else that cannot change, are shared.
    std::shared_ptr<BarrierSchedule> copySchedules() const;

    // Raises when a schedule below this one (this one included) is held by a
    // barrier payoff below it: every walk over the barriers would be endless.
    void checkNoLoop() const;

    // Levels and payoff points of every barrier, nested schedules included.
    void getCriticalSpotPoints(std::set<double>& points) const;
    // Start and end dates of every barrier, nested schedules included (depth first).
    void getDates(std::set<boost::posix_time::ptime>& startDates, std::set<boost::posix_time::ptime>& endDates) const;

    const Barriers& getUpBarriers() const { return upBarriers_; }
    const Barriers& getDownBarriers() const { return downBarriers_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(upBarriers_),
           CEREAL_NVP(downBarriers_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    void checkSet() const;
    // Raises when the barrier leads back to this schedule.
    void checkNotLeadingBack(const BarrierDefinition& barrier) const;
    // The checks of a loaded schedule; a refused one lets go of its barriers,
    // so that a loop read from a file does not keep itself alive.
    void checkLoaded();

    Barriers upBarriers_;
    Barriers downBarriers_;
};

}  // namespace Finance
}  // namespace Zureduzad
