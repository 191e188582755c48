#include "Finance/Pricing/CallableBondPdePricingData.h"

#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CallableBondPdePricingData::CallableBondPdePricingData() = default;

CallableBondPdePricingData::~CallableBondPdePricingData() = default;

void CallableBondPdePricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(riskfreeCurve, "riskFreeCurve must not be null!");
    ZUR_ASSERT(model, "model must not be null!");
    ZUR_ASSERT(recovery, "recovery must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    if (param->includeTransition) {
        ZUR_ASSERT(transition, "transition must not be null!");
        ZUR_ASSERT(issuerRating, "issuerRating must not be null!");
    } else {
        ZUR_ASSERT(sc, "sc must not be null!");
    }
    param->validate();
    checkRecovery();
}

void CallableBondPdePricingData::checkRecovery() const {
    if (valDate.is_special()) return;
    std::vector<boost::posix_time::ptime> dates{valDate, spec->getExpiry()};
    for (const auto& d : spec->getCallDates()) dates.push_back(d);
    for (const auto& c : spec->getCouponSchedule()) dates.push_back(c.getPaymentDate());
    for (const auto& d : dates) {
        if (d < valDate || d.is_special()) continue;
        const double r = recovery->value(valDate, d);
        ZUR_ASSERT(r >= 0.0 && r <= 1.0, "recovery " << recovery->getObjectId() << " gives " << r << " at "
                                                     << boost::posix_time::to_simple_string(d)
                                                     << ", not a recovery rate in [0, 1]");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
