// An FX forward in curve bootstrapping: its model quote is the forward points
// implied by the "domestic" and "foreign" curves over its forward period.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/BootstrapInstrument.h"
#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Utils/RollConvention.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class BootstrapFxForward : public BootstrapInstrument {
public:
    static const std::string CRV_DOMESTIC;  // "domestic"
    static const std::string CRV_FOREIGN;   // "foreign"

    // Archive target: no curves, dates not-a-date-time.
    BootstrapFxForward() = default;
    // Starts spotDays business days of calendar after tradeDate (before it for
    // a negative number) and ends one tenor later, rolled by roll on calendar;
    // both dates at 00:00.
    BootstrapFxForward(const CurveMapping& curveMapping, const boost::gregorian::date& tradeDate, int spotDays,
                       const Utilities::Period& tenor, const RollConvention& roll, double fxSpot,
                       const std::shared_ptr<const HolidayCalendar>& calendar, double pointValue);

    boost::posix_time::ptime getEndDate() const override { return endDate_; }
    // (F - fxSpot) / pointValue, F = fxSpot x (foreign factor over the
    // forward period) / (domestic factor over the forward period).
    double getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const override;
    void getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves, const std::string& curveId,
                      BootstrapQuoteForm& form) const override;

    double getFxSpot() const { return fxSpot_; }
    double getPointValue() const { return pointValue_; }
    const boost::posix_time::ptime& getStartDate() const { return startDate_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BootstrapInstrument>(this), CEREAL_NVP(fxSpot_), CEREAL_NVP(pointValue_),
           CEREAL_NVP(startDate_), CEREAL_NVP(endDate_));
    }

private:
    double fxSpot_ = 0.0;
    double pointValue_ = 0.0;
    boost::posix_time::ptime startDate_;
    boost::posix_time::ptime endDate_;
};

}  // namespace Finance
}  // namespace Zureduzad
