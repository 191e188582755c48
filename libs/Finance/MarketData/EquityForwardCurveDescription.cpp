#include "Finance/MarketData/EquityForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

EquityForwardCurveDescription::EquityForwardCurveDescription() = default;

EquityForwardCurveDescription::EquityForwardCurveDescription(const boost::posix_time::ptime& refDate_, double spot_,
                                                             const std::string& ycUID_, const std::string& bcUID_,
                                                             const std::string& divUID_, const std::string& scUID_)
    : ForwardCurveDescription(refDate_), spot(spot_), ycUID(ycUID_), bcUID(bcUID_), divUID(divUID_), scUID(scUID_) {}

EquityForwardCurveDescription::~EquityForwardCurveDescription() = default;

std::string EquityForwardCurveDescription::getClassName() const { return "EquityForwardCurveDescription"; }

}  // namespace Finance
}  // namespace Zureduzad
