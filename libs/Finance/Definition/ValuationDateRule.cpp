#include "Finance/Definition/ValuationDateRule.h"

#include <cmath>

#include "Finance/MarketData/MarketDataObject.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

ValuationDateRule::Reading ValuationDateRule::read(const ptime& reset, const ptime& valDate, double fixing) {
    if (std::isinf(fixing))
        ZUR_THROW("The fixing of the reset on " << isoMessageText(reset) << " is " << fixing
                                                << "; a finite rate, or none to forecast it, is needed");
    if (!std::isnan(fixing) && isVisible(reset, valDate)) return Reading::Fixed;
    return isFixedBeforeValuationDay(reset, valDate) ? Reading::Missing : Reading::Forecast;
}

void ValuationDateRule::requireWithinGrace(const std::string& key, const ptime& reset, const ptime& valDate,
                                        const boost::posix_time::time_duration& grace) {
    if (valDate - reset > grace)
        ZUR_THROW("Fixing for udl " << key << ", date " << isoMessageText(reset) << " not provided");
}

}  // namespace Finance
}  // namespace Zureduzad
