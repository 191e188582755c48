// A swap leg that pays a compounded overnight rate plus a spread. Per period it
// holds the fixing, start and end date-time of every overnight rate that
// compounds in the period.
//
// makeSpecification (a leg from its conventions) lives in IrLegFactories.cpp;
// the other members in IrOISLegSpecification.cpp.
#pragma once

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class IrOISLegSpecification : public IrSwapLegSpecification {
public:
    typedef std::vector<Dates> DailyDates;

    // Archive constructor.
    IrOISLegSpecification() = default;
    // The daily vectors hold one entry per period, and within a period the three
    // inner vectors have the same length; the spread must be finite.
    IrOISLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure,
                          const DailyDates& dailyResetDates, const Dates& startDates, const Dates& endDates,
                          const DailyDates& dailyRateStartDates, const DailyDates& dailyRateEndDates,
                          const Dates& payDates, const Currency& cur, const std::string& udlId,
                          const std::string& fixingId, DayCounter::Type dc, DayCounter::Type rateDc, double spread);

    // Periods from start to start + tenor on the schedule calendar; within each,
    // daily rates from the rate-period schedule on the reset calendar (days that
    // roll onto one date merged), fixed `fixingLag` business days of the reset
    // calendar from their starts; each period paid `paymentLag` business days
    // of the schedule calendar after its end. Spread 0.
    static std::shared_ptr<IrOISLegSpecification> makeSpecification(
        const boost::gregorian::date& start, const Utilities::Period& tenor, double notional,
        const Currency& currency, const std::string& indexId, const std::string& fixingId,
        const std::shared_ptr<const HolidayCalendar>& scheduleCalendar,
        const std::shared_ptr<const HolidayCalendar>& resetCalendar, const Utilities::Period& payPeriod,
        DayCounter::Type payDc, const RollConvention& payRoll, const Utilities::Period& ratePeriod,
        DayCounter::Type rateDc, const RollConvention& rateRoll, int fixingLag, int paymentLag);

    IrLegType::Type getType() const override { return IrLegType::OIS; }
    // The start dates of the periods.
    const Dates& getResetDates() const override { return startDates_; }
    std::string getUdlId() const override { return udlId_; }
    // One entry, udlId -> fixingId, even when either is empty.
    std::map<std::string, std::string> getUnderlyings() const override;
    // For every period still owed at `date` (paid after it), adds its daily reset dates up to `date`.
    void getFixingDates(std::set<boost::posix_time::ptime>& fixingDates, const std::string& udlId,
                        const boost::posix_time::ptime& date) const override;
    virtual const DailyDates& getDailyResetDates() const { return dailyResetDates_; }
    virtual const DailyDates& getDailyRateStartDates() const { return dailyRateStartDates_; }
    virtual const DailyDates& getDailyRateEndDates() const { return dailyRateEndDates_; }

    double getSpread() const { return spread_; }
    const std::string& getFixingId() const { return fixingId_; }
    const std::shared_ptr<const DayCounter>& getRateDayCounter() const { return rateDc_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("IrSwapLegSpecification", cereal::base_class<IrSwapLegSpecification>(this)),
           CEREAL_NVP(dailyResetDates_), CEREAL_NVP(dailyRateStartDates_), CEREAL_NVP(dailyRateEndDates_),
           CEREAL_NVP(rateDc_), CEREAL_NVP(udlId_), CEREAL_NVP(fixingId_), CEREAL_NVP(spread_));
        // A leg read from a file is checked as the constructor checks it.
        if (Archive::is_loading::value) {
            checkPeriods();
            checkDailyRates();
        }
    }

private:
    // One list of daily dates per period, the three lists of a period of one
    // length, a rate day counter and a finite spread.
    void checkDailyRates() const;

    DailyDates dailyResetDates_;
    DailyDates dailyRateStartDates_;
    DailyDates dailyRateEndDates_;
    double spread_ = 0.0;
    std::string udlId_;
    std::string fixingId_;
    std::shared_ptr<const DayCounter> rateDc_;
};

}  // namespace Finance
}  // namespace Zureduzad
