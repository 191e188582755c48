#include "Finance/Pricing/SpotInterface.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

SpotInterface::~SpotInterface() = default;

void SpotInterface::getTimeSeries(std::vector<boost::posix_time::ptime>& /*dates*/, std::vector<double>& /*values*/,
                                  const std::string& udlKey, const boost::posix_time::ptime& /*from*/,
                                  const boost::posix_time::ptime& /*to*/) const {
    ZUR_THROW("No time series available for underlying " << udlKey);
}

double SpotInterface::getReferenceFxSpot(const std::string& /*baseCurr*/, const std::string& /*quoteCurr*/,
                                         const boost::posix_time::ptime& /*timeStamp*/) const {
    return -1.0;
}

}  // namespace Finance
}  // namespace Zureduzad
