// A deposit of a notional at a simple rate from its start date to its expiry.
#pragma once

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class DepositSpecification : public BaseSpecification {
public:
    // Archive constructor.
    DepositSpecification();
    // The day counter is kept by name; a type outside 1..6 raises.
    DepositSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                         const Currency& currency, const boost::posix_time::ptime& issueDate,
                         const boost::posix_time::ptime& startDate, const boost::posix_time::ptime& expiry,
                         double notional, double rate, DayCounter::Type dc, const std::string& holidays = "",
                         int exSettle = 0, int tradeSettle = 0);

    // Starts on the spot date (trade date + spot lag business days of the
    // calendar) and ends one tenor later, rolled on the calendar.
    static std::shared_ptr<DepositSpecification> makeSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::gregorian::date& tradeDate, int spotLag,
        const Utilities::Period& tenor, double notional, double rate,
        const std::shared_ptr<const HolidayCalendar>& calendar, DayCounter::Type dc, const RollConvention& roll);

    std::string getClassName() const override { return "DepositSpecification"; }

    const boost::posix_time::ptime& getIssueDate() const { return issueDate_; }
    const boost::posix_time::ptime& getStartDate() const { return startDate_; }
    double getRate() const { return rate_; }
    const std::string& getDayCounter() const { return dc_; }
    double getNotional() const { return notional_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(issueDate_), CEREAL_NVP(startDate_), CEREAL_NVP(dc_), CEREAL_NVP(notional_), CEREAL_NVP(rate_));
    }

private:
    boost::posix_time::ptime issueDate_;
    boost::posix_time::ptime startDate_;
    double rate_ = 0.0;
    std::string dc_;
    double notional_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::DepositSpecification, 0)
