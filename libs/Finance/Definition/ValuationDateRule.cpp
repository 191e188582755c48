#include "Finance/Definition/ValuationDateRule.h"

#include <cmath>
#include <limits>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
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
        ZUR_THROW("Fixing for udl " << key << ", date " << isoMessageText(reset)
                                    << " not provided; give it on the pricing data with setFixings(table), the table "
                                       "holding the row (\"" << key << "\", "
                                    << boost::gregorian::to_iso_extended_string(reset.date())
                                    << ", the rate), and price the data with price(data): fixings go to the pricing "
                                       "data, so on the full road take the data from getPricingData first");
}

std::string ValuationDateRule::paidOutNote(const std::string& what, const ptime& valDate) {
    return what + " makes its last payment on the valuation date " + boost::posix_time::to_simple_string(valDate) +
           ": the flows due then count as paid, and nothing is left to pay after it; priced at 0. Value it "
           "before that instant (e.g. the day before) to see those flows in the price.";
}

std::string ValuationDateRule::sameDayExpiryHint(const ptime& lastPayment, const ptime& valDate) {
    if (lastPayment.is_special() || valDate.is_special() || !isOnValuationDay(lastPayment, valDate)) return "";
    return " It expired earlier on the valuation day: a date given without a time of day is 00:00; give the "
           "expiry its time of day to value the trade up to that instant.";
}

double ValuationDateRule::fixingOf(const FixingMap* fixings, const std::string& key, const ptime& reset,
                                   const ptime& valDate) {
    if (!fixings || !isVisible(reset, valDate)) return std::numeric_limits<double>::quiet_NaN();
    const double fixing = fixings->getFixing(key, reset);
    // A row that cannot be a rate, as a saved file may hold: named by its
    // index and day, so that it can be found and mended.
    if (std::isinf(fixing))
        ZUR_THROW("The fixing of " << key << " for the reset on " << isoMessageText(reset) << " is " << fixing
                                   << "; give its row (\"" << key << "\", "
                                   << boost::gregorian::to_iso_extended_string(reset.date())
                                   << ") of the fixings (setFixings(table), or the saved file) a finite rate, or "
                                      "remove it, then price the data");
    return fixing;
}

}  // namespace Finance
}  // namespace Zureduzad
