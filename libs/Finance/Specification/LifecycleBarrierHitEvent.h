// The event of a barrier hit.
#pragma once

#include <map>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>

#include "Finance/Specification/BaseLifecycleEvent.h"

namespace Zureduzad {
namespace Finance {

// A barrier was hit: the spot of each underlying at the hit, by underlying id.
class LifecycleBarrierHitEvent : public BaseLifecycleEvent {
public:
    // Event type of a barrier hit.
    static constexpr std::int32_t barrierHitType = 1;

    LifecycleBarrierHitEvent() = default;
    LifecycleBarrierHitEvent(const boost::posix_time::ptime& eventDate, const std::map<std::string, double>& spots)
        : BaseLifecycleEvent(barrierHitType, eventDate), spots_(spots) {}

    const std::map<std::string, double>& getSpots() const { return spots_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseLifecycleEvent", cereal::base_class<BaseLifecycleEvent>(this)), CEREAL_NVP(spots_));
    }

private:
    std::map<std::string, double> spots_;
};

}  // namespace Finance
}  // namespace Zureduzad
