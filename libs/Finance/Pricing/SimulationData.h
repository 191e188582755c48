// What a simulation leaves behind: its last date and the lifecycle events
// that happened on the way. Persisted with the results that carry it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseLifecycleEvent.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class SimulationData {
public:
    virtual std::string getClassName() const;
    virtual ~SimulationData() = default;

    boost::posix_time::ptime lastSimDate;
    std::vector<std::shared_ptr<BaseLifecycleEvent> > lifecycleEvents;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(lastSimDate), CEREAL_NVP(lifecycleEvents));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::SimulationData, 0)
