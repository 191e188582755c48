#include "Finance/Model/DatedCurveConst.h"

namespace Zureduzad {
namespace Finance {

DatedCurveConst::DatedCurveConst(double value) : value_(value) {}

void DatedCurveConst::value(std::vector<double>& values, const boost::posix_time::ptime&,
                            const std::shared_ptr<const DayCounter>&, const Numerics::Grid::Grid1D& timeGrid) const {
    values.assign(timeGrid.size(), value_);
}

}  // namespace Finance
}  // namespace Zureduzad
