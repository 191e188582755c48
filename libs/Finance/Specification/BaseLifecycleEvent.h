// Dated records of what happened to a product during its life. A product
// turns an event into the product that remains (BaseSpecification::apply).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/Currency.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class BaseLifecycleEvent {
public:
    BaseLifecycleEvent() = default;
    BaseLifecycleEvent(std::int32_t eventType, const boost::posix_time::ptime& eventDate)
        : eventType_(eventType), eventDate_(eventDate) {}
    virtual ~BaseLifecycleEvent() = default;

    // Cash flows of the event; a plain event has none and leaves both vectors as they are.
    virtual void getCashflows(std::vector<double>& amounts, std::vector<Currency>& currencies) const;

    std::int32_t getEventType() const { return eventType_; }
    const boost::posix_time::ptime& getEventDate() const { return eventDate_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(eventType_), CEREAL_NVP(eventDate_));
    }

protected:
    std::int32_t eventType_ = 0;
    boost::posix_time::ptime eventDate_;
};

}  // namespace Finance
}  // namespace Zureduzad
