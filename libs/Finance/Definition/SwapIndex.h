// A swap-rate index: the Libor index of the floating leg, the conventions of
// both legs and the calendar.
#pragma once

#include "Finance/Definition/LiborIndex.h"

namespace Zureduzad {
namespace Finance {

class SwapIndex : public BaseUnderlying {
public:
    // Archive constructor.
    SwapIndex() = default;
    SwapIndex(const std::string& objId, const std::shared_ptr<const LiborIndex>& liborIndex,
              const Utilities::Period& fixPeriod, DayCounter::Type fixDc, const RollConvention& fixRoll,
              const Utilities::Period& floatPeriod, DayCounter::Type floatDc, const RollConvention& floatRoll,
              const std::shared_ptr<const HolidayCalendar>& holidays);

    UnderlyingType::Enum getUnderlyingType() const override { return UnderlyingType::SWAP; }
    std::string getClassName() const override;

    // The Libor index and the calendar; each raises when the index has none.
    const std::shared_ptr<const LiborIndex>& requireLiborIndex() const;
    const std::shared_ptr<const HolidayCalendar>& requireCalendar() const;

    std::shared_ptr<const LiborIndex> liborIndex_;
    Utilities::Period fixPeriod_;
    std::shared_ptr<const DayCounter> fixDc_;
    RollConvention fixRoll_;
    Utilities::Period floatPeriod_;
    std::shared_ptr<const DayCounter> floatDc_;
    RollConvention floatRoll_;
    std::shared_ptr<const HolidayCalendar> holidays_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseUnderlying", cereal::base_class<BaseUnderlying>(this)), CEREAL_NVP(liborIndex_),
           CEREAL_NVP(fixPeriod_), CEREAL_NVP(fixDc_), CEREAL_NVP(fixRoll_), CEREAL_NVP(floatPeriod_),
           CEREAL_NVP(floatDc_), CEREAL_NVP(floatRoll_), CEREAL_NVP(holidays_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
