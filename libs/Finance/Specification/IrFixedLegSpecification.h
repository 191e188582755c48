// A swap leg that pays a fixed rate: the coupon of period i is its notional
// times the rate times the day counter's year fraction from start to end.
//
// makeSpecification (a leg from its conventions) lives in IrLegFactories.cpp;
// the other members in IrFixedLegSpecification.cpp.
#pragma once

#include <cereal/types/base_class.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class IrFixedLegSpecification : public IrSwapLegSpecification {
public:
    // Archive constructor.
    IrFixedLegSpecification() = default;
    // The rate per year as a fraction, which must be finite; then the base's arguments.
    IrFixedLegSpecification(double fixedRate, const std::shared_ptr<const NotionalStructure>& notionalStructure,
                            const Dates& startDates, const Dates& endDates, const Dates& payDates, const Currency& cur,
                            DayCounter::Type dc);

    // Periods from start to start + tenor (end rolled on the calendar), paid at
    // their ends, on a constant notional.
    static std::shared_ptr<IrFixedLegSpecification> makeSpecification(
        const boost::gregorian::date& start, const Utilities::Period& tenor, double notional,
        const Currency& currency, double fixedRate, const std::shared_ptr<const HolidayCalendar>& calendar,
        const Utilities::Period& period, DayCounter::Type dc, const RollConvention& roll);

    IrLegType::Type getType() const override { return IrLegType::FIXED; }
    // The start dates: a fixed coupon is known from the start of its period.
    const Dates& getResetDates() const override { return startDates_; }
    std::string getUdlId() const override { return std::string(); }

    double getFixedRate() const { return fixedRate_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("IrSwapLegSpecification", cereal::base_class<IrSwapLegSpecification>(this)),
           CEREAL_NVP(fixedRate_));
        // A leg read from a file is checked as the constructor checks it.
        if (Archive::is_loading::value) {
            checkPeriods();
            checkRate();
        }
    }

private:
    void checkRate() const;

    double fixedRate_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad
