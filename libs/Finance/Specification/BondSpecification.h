// Fixed, floating or mixed bond: issue date, notional, optional floating-rate
// underlying. This build holds the terms of a bond without coupons (only its
// notional at expiry), as a barrier hit produces it; coupons are refused.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class BondSpecification : public BaseSpecification {
public:
    using FixedCoupons = std::vector<std::pair<boost::posix_time::ptime, double>>;

    BondSpecification() = default;
    // General constructor: product type "BOND", no underlying ids. The
    // notional must be positive; fixed coupons lie between issue date and
    // expiry, are non-negative and strictly increasing in date.
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                      const FixedCoupons& fixedCouponSchedule, const std::string& floatingRateUnderlying,
                      std::vector<boost::posix_time::ptime> floatingPeriods, const std::vector<double>& spreads,
                      const std::vector<double>& caps, const std::vector<double>& floors, const std::string& holidays,
                      std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields,
                      const std::vector<double>& amortizationFactors);

    std::string getClassName() const override { return "BondSpecification"; }

    double getNotional() const { return notional_; }
    const boost::posix_time::ptime& getIssueDate() const { return issueDate_; }
    bool hasFloat() const { return !floatingRateUnderlying_.empty(); }
    const std::string& getFloatingRateUnderlying() const { return floatingRateUnderlying_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(issueDate_),
           CEREAL_NVP(notional_), CEREAL_NVP(dc_), CEREAL_NVP(fixedCouponSchedule_),
           CEREAL_NVP(floatingRateUnderlying_), CEREAL_NVP(floatingCouponPeriods_), CEREAL_NVP(floatingRateSpreads_));
    }

protected:
    boost::posix_time::ptime issueDate_;
    double notional_ = 0.0;
    std::string dc_;
    FixedCoupons fixedCouponSchedule_;
    std::string floatingRateUnderlying_;
    std::vector<boost::posix_time::ptime> floatingCouponPeriods_;
    std::vector<double> floatingRateSpreads_;
};

}  // namespace Finance
}  // namespace Zureduzad
