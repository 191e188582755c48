#include "Finance/MarketData/FxForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

FxForwardCurveDescription::FxForwardCurveDescription() = default;

FxForwardCurveDescription::FxForwardCurveDescription(const boost::posix_time::ptime& refDate_, double spot_,
                                                     const std::string& ycUID_, const std::string& bcUID_,
                                                     const std::string& scUID_)
    : ForwardCurveDescription(refDate_), spot(spot_), ycUID(ycUID_), bcUID(bcUID_), scUID(scUID_) {}

FxForwardCurveDescription::~FxForwardCurveDescription() = default;

std::string FxForwardCurveDescription::getClassName() const { return "FxForwardCurveDescription"; }

}  // namespace Finance
}  // namespace Zureduzad
