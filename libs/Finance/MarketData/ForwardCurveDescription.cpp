#include "Finance/MarketData/ForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

ForwardCurveDescription::ForwardCurveDescription() : refDate(boost::posix_time::not_a_date_time) {}

ForwardCurveDescription::ForwardCurveDescription(const boost::posix_time::ptime& refDate_) : refDate(refDate_) {}

ForwardCurveDescription::~ForwardCurveDescription() = default;

}  // namespace Finance
}  // namespace Zureduzad
