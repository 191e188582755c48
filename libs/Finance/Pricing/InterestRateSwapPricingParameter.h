// Settings of the swap pricer: the grace period passed with the past fixings
// to the cash-flow tables of its floating and overnight legs.
#pragma once

#include <boost/date_time/posix_time/posix_time_duration.hpp>

#include "Finance/Pricing/PricingParameter.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapPricingParameter : public PricingParameter {
public:
    InterestRateSwapPricingParameter();
    explicit InterestRateSwapPricingParameter(const std::string& objId);

    std::string getClassName() const override { return "InterestRateSwapPricingParameter"; }

    boost::posix_time::time_duration fixingGracePeriod = boost::posix_time::time_duration(0, 0, 0);

    // The "PricingParameter" node holds the identity only. Version 1 appends
    // the bump sizes and spline range after "fixingGracePeriod"; version 0
    // data reads them with their defaults.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<Utilities::BaseObject>(this)),
           CEREAL_NVP(fixingGracePeriod));
        if (version >= 1) serializeFields(ar);
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateSwapPricingParameter, 1)
