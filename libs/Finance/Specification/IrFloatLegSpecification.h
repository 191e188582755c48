// A swap leg that pays an index rate plus a spread. Per period it knows when
// the rate is fixed and over which period the index rate runs, and it names the
// rate underlying and the id of that underlying's past fixings.
//
// makeSpecification and makeCrossCurrencySpecification (legs from their
// conventions) live in IrLegFactories.cpp; the other members in
// IrFloatLegSpecification.cpp.
#pragma once

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class IrFloatLegSpecification : public IrSwapLegSpecification {
public:
    // Archive constructor.
    IrFloatLegSpecification() = default;
    // Reset, rate start and rate end dates hold one entry per period, each rate
    // period starts before it ends and after the one before it; the spread (per
    // year, as a fraction) must be finite.
    IrFloatLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure, const Dates& resetDates,
                            const Dates& startDates, const Dates& endDates, const Dates& rateStartDates,
                            const Dates& rateEndDates, const Dates& payDates, const Currency& cur,
                            const std::string& udlId, const std::string& fixingId, DayCounter::Type dc,
                            DayCounter::Type rateDc, double spread);

    // Periods from start to start + tenor on the schedule calendar, each fixed
    // and starting its rate on its first day, the rate ending one rate period
    // later rolled on the reset calendar; paid at the period ends. With
    // `exchange` the notional is exchanged at every period end and every later
    // period start.
    static std::shared_ptr<IrFloatLegSpecification> makeSpecification(
        const boost::gregorian::date& start, const Utilities::Period& tenor, double notional,
        const Currency& currency, const std::string& indexId, const std::string& fixingId,
        const std::shared_ptr<const HolidayCalendar>& scheduleCalendar,
        const std::shared_ptr<const HolidayCalendar>& resetCalendar, const Utilities::Period& payPeriod,
        DayCounter::Type payDc, const RollConvention& payRoll, const Utilities::Period& ratePeriod,
        DayCounter::Type rateDc, const RollConvention& rateRoll, double spread, bool exchange);
    // The same leg paid in `currency` on a notional in `notionalCurrency`,
    // converted at an FX fixing at every period start (`resetting`) or at the
    // first start only.
    static std::shared_ptr<IrFloatLegSpecification> makeCrossCurrencySpecification(
        const boost::gregorian::date& start, const Utilities::Period& tenor, double notional,
        const Currency& currency, const Currency& notionalCurrency, const std::string& indexId,
        const std::string& fixingId, const std::shared_ptr<const HolidayCalendar>& scheduleCalendar,
        const std::shared_ptr<const HolidayCalendar>& resetCalendar, const Utilities::Period& payPeriod,
        DayCounter::Type payDc, const RollConvention& payRoll, const Utilities::Period& ratePeriod,
        DayCounter::Type rateDc, const RollConvention& rateRoll, double spread, bool exchange, bool resetting);

    IrLegType::Type getType() const override { return IrLegType::FLOAT; }
    const Dates& getResetDates() const override { return resetDates_; }
    std::string getUdlId() const override { return udlId_; }
    // One entry, udlId -> fixingId, even when either is empty.
    std::map<std::string, std::string> getUnderlyings() const override;
    // Adds reset date i when reset date i <= date and payment i is still owed at date.
    void getFixingDates(std::set<boost::posix_time::ptime>& fixingDates, const std::string& udlId,
                        const boost::posix_time::ptime& date) const override;
    virtual const Dates& getRateStartDates() const { return rateStartDates_; }
    virtual const Dates& getRateEndDates() const { return rateEndDates_; }

    double getSpread() const { return spread_; }
    const std::string& getFixingId() const { return fixingId_; }
    const std::shared_ptr<const DayCounter>& getRateDayCounter() const { return rateDc_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("IrSwapLegSpecification", cereal::base_class<IrSwapLegSpecification>(this)),
           CEREAL_NVP(resetDates_), CEREAL_NVP(rateStartDates_), CEREAL_NVP(rateEndDates_), CEREAL_NVP(rateDc_),
           CEREAL_NVP(udlId_), CEREAL_NVP(fixingId_), CEREAL_NVP(spread_));
        // A leg read from a file is checked as the constructor checks it.
        if (Archive::is_loading::value) {
            checkPeriods();
            checkRates();
        }
    }

private:
    // One reset date and one rate period per period, each rate period starting
    // before it ends, the rate periods starting in order, a finite spread.
    void checkRates() const;

    Dates resetDates_;
    Dates rateStartDates_;
    Dates rateEndDates_;
    double spread_ = 0.0;
    std::string udlId_;
    std::string fixingId_;
    std::shared_ptr<const DayCounter> rateDc_;
};

}  // namespace Finance
}  // namespace Zureduzad
