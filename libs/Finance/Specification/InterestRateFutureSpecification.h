// An interest-rate future on the simply compounded rate of an index between a
// rate start and a rate end date. Not persisted.
#pragma once

#include <string>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class InterestRateFutureSpecification : public BaseSpecification {
public:
    // The index id becomes the one underlying, with an empty fixing id; the day
    // counter is kept by name (a type outside 1..6 raises).
    InterestRateFutureSpecification(const std::string& id, const std::string& issuer,
                                    const SecuritizationLevel& secLvl, const Currency& currency,
                                    const std::string& indexId, const boost::posix_time::ptime& expiry,
                                    double amount, const boost::posix_time::ptime& rateStartDate,
                                    const boost::posix_time::ptime& rateEndDate, DayCounter::Type dc,
                                    const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0)
        : BaseSpecification(id, expiry, issuer, currency, secLvl, StringMap{{indexId, ""}}, holidays, exSettle,
                            tradeSettle, StringMap(), "OTHER"),
          amount_(amount),
          rateStartDate_(rateStartDate),
          rateEndDate_(rateEndDate),
          dc_(DayCounter::toString(dc)) {}

    std::string getClassName() const override { return "InterestRateFutureSpecification"; }

    double getAmount() const { return amount_; }
    const boost::posix_time::ptime& getRateStartDate() const { return rateStartDate_; }
    const boost::posix_time::ptime& getRateEndDate() const { return rateEndDate_; }
    const std::string& getDayCounter() const { return dc_; }

private:
    double amount_;
    boost::posix_time::ptime rateStartDate_;
    boost::posix_time::ptime rateEndDate_;
    std::string dc_;
};

}  // namespace Finance
}  // namespace Zureduzad
