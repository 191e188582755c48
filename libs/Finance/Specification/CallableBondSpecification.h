// A bond that its issuer may redeem early: call dates with the amount paid on
// a call, per unit of notional, as the callable-bond pricer compares them with
// bond values per unit of notional.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Period.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class CallableBondSpecification : public BondSpecification {
public:
    // Call price of a call date given without a price: par per unit of notional.
    static constexpr double kParCallPrice = 1.0;

    CallableBondSpecification() = default;
    // Explicit coupons (the general bond constructor without amortization) and
    // call schedule. Call dates keep their order; without call prices every
    // call date is callable at par, otherwise there must be a price per date.
    CallableBondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                              const Currency& curr, const boost::posix_time::ptime& expiry,
                              const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                              const FixedCoupons& fixedCoupons, const std::string& floatingRateUnderlying,
                              const std::vector<boost::posix_time::ptime>& floatingPeriods,
                              const std::vector<boost::posix_time::ptime>& callDates,
                              const std::vector<double>& callPrices, const std::vector<double>& spreads,
                              const std::vector<double>& floatingRateCaps,
                              const std::vector<double>& floatingRateFloors, const std::string& holidays = "");
    // Fixed coupons on the forward schedule from issue date to expiry (no
    // calendar); callable at par on every coupon payment date.
    CallableBondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                              const Currency& curr, const boost::posix_time::ptime& expiry,
                              const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                              const Utilities::Period& couponFreq, double coupon,
                              const RollConvention& rollConvention = RollConvention::Following,
                              const std::string& holidays = "");
    // Floating coupons on the same schedule; callable at par on every fixing
    // date before expiry.
    CallableBondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                              const Currency& curr, const boost::posix_time::ptime& expiry,
                              const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                              const Utilities::Period& couponFreq, const std::string& floatingRateUnderlying,
                              double spread, double floatingRateCap, double floatingRateFloor,
                              const RollConvention& rollConvention = RollConvention::Following,
                              const std::string& holidays = "");

    std::string getClassName() const override { return "CallableBondSpecification"; }

    const std::vector<boost::posix_time::ptime>& getCallDates() const { return callDates_; }
    const std::vector<double>& getCallPrices() const { return callPrices_; }

    // The constructors give every call date its price; what is read is
    // checked for it. (One serialize: the base's serialize is inherited.)
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BondSpecification", cereal::base_class<BondSpecification>(this)),
           CEREAL_NVP(callDates_), CEREAL_NVP(callPrices_));
        if (Archive::is_loading::value) checkCallSchedule();
    }

private:
    // Raises unless every call date has its call price (extra prices are
    // kept and never used) and every call price is a positive finite amount;
    // made by every constructor and on reading.
    void checkCallSchedule() const;

    std::vector<boost::posix_time::ptime> callDates_;
    std::vector<double> callPrices_;
};

}  // namespace Finance
}  // namespace Zureduzad
