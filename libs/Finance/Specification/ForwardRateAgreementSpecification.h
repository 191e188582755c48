// A forward rate agreement: a notional, a contract rate, a buyer flag, a
// contract period and a rate period with their day counters, and the id of
// the forward curve that projects the rate.
#pragma once

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class ForwardRateAgreementSpecification : public BaseSpecification {
public:
    // Archive constructor.
    ForwardRateAgreementSpecification();
    // Expiry = end date; the FRA's own currency stays UNDEFINED.
    ForwardRateAgreementSpecification(const std::string& id, const std::string& issuer,
                                      const SecuritizationLevel& secLvl, const Currency& currency, double notional,
                                      double rate, bool buyer, const boost::posix_time::ptime& startDate,
                                      const boost::posix_time::ptime& endDate,
                                      const boost::posix_time::ptime& rateStartDate,
                                      const boost::posix_time::ptime& rateEndDate, DayCounter::Type dc,
                                      DayCounter::Type rateDc, const std::string& udlId);

    // Start: spot + start period; end: spot + (start period + rate period);
    // rate end: rolled start + rate period. The spot date is the trade date
    // moved by the spot lag in business days of the calendar. A negative
    // component of the summed period raises "Invalid periods".
    static std::shared_ptr<ForwardRateAgreementSpecification> makeSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const std::string& udlId, boost::gregorian::date tradeDate, int spotLag,
        Utilities::Period startPeriod, Utilities::Period ratePeriod, double notional, double rate,
        std::shared_ptr<const HolidayCalendar> calendar, RollConvention roll, DayCounter::Type dc,
        RollConvention rateRoll, DayCounter::Type rateDc, bool buyer);

    std::string getClassName() const override { return "ForwardRateAgreementSpecification"; }

    double getNotional() const { return notional_; }
    const Currency& getFraCurrency() const { return currency_; }
    double getRate() const { return rate_; }
    bool isBuyer() const { return buyer_; }
    const boost::posix_time::ptime& getStartDate() const { return startDate_; }
    const boost::posix_time::ptime& getEndDate() const { return endDate_; }
    const boost::posix_time::ptime& getRateStartDate() const { return rateStartDate_; }
    const boost::posix_time::ptime& getRateEndDate() const { return rateEndDate_; }
    const std::shared_ptr<DayCounter>& getDayCounter() const { return dc_; }
    const std::shared_ptr<DayCounter>& getRateDayCounter() const { return rateDc_; }
    const std::string& getUdlId() const { return udlId_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(notional_), CEREAL_NVP(currency_), CEREAL_NVP(rate_), CEREAL_NVP(buyer_),
           CEREAL_NVP(startDate_), CEREAL_NVP(endDate_), CEREAL_NVP(rateStartDate_), CEREAL_NVP(rateEndDate_),
           CEREAL_NVP(dc_), CEREAL_NVP(rateDc_), CEREAL_NVP(udlId_));
    }

private:
    double notional_ = 0.0;
    Currency currency_;
    double rate_ = 0.0;
    bool buyer_ = false;
    boost::posix_time::ptime startDate_;
    boost::posix_time::ptime endDate_;
    boost::posix_time::ptime rateStartDate_;
    boost::posix_time::ptime rateEndDate_;
    std::shared_ptr<DayCounter> dc_;
    std::shared_ptr<DayCounter> rateDc_;
    std::string udlId_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardRateAgreementSpecification, 0)
