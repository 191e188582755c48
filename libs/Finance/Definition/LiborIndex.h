// A Libor-type rate index: tenor, day counter, roll convention, fixing lag and calendar.
#pragma once

#include <memory>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/BaseUnderlying.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class LiborIndex : public BaseUnderlying {
public:
    // Archive constructor.
    LiborIndex() = default;
    LiborIndex(const std::string& objId, const Utilities::Period& period, DayCounter::Type dc,
               const RollConvention& roll, std::int32_t fixingLag, const std::shared_ptr<const HolidayCalendar>& holidays);

    UnderlyingType::Enum getUnderlyingType() const override { return UnderlyingType::LIBOR; }
    std::string getClassName() const override;

    // The calendar; raises when the index has none.
    const std::shared_ptr<const HolidayCalendar>& requireCalendar() const;

    Utilities::Period period_;
    std::shared_ptr<const DayCounter> dc_;
    RollConvention roll_;
    std::shared_ptr<const HolidayCalendar> holidays_;
    std::int32_t fixingLag_ = 0;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseUnderlying", cereal::base_class<BaseUnderlying>(this)), CEREAL_NVP(period_),
           CEREAL_NVP(dc_), CEREAL_NVP(roll_), CEREAL_NVP(fixingLag_), CEREAL_NVP(holidays_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
