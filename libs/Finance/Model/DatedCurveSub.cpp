#include "Finance/Model/DatedCurveSub.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

DatedCurveSub::DatedCurveSub(const std::shared_ptr<const BaseDatedCurve>& curve1,
                             const std::shared_ptr<const BaseDatedCurve>& curve2)
    : curve1_(curve1), curve2_(curve2) {
    ZUR_REQUIRE(curve1_ && curve2_, "DatedCurveSub: both curves must be set");
}

void DatedCurveSub::value(std::vector<double>& values, const boost::posix_time::ptime& calcDate,
                          const std::shared_ptr<const DayCounter>& dayCounter,
                          const Numerics::Grid::Grid1D& timeGrid) const {
    std::vector<double> subtrahend(timeGrid.size(), 0.0);
    curve1_->value(values, calcDate, dayCounter, timeGrid);
    curve2_->value(subtrahend, calcDate, dayCounter, timeGrid);
    for (std::size_t i = 0; i < timeGrid.size(); ++i) values[i] -= subtrahend[i];
}

}  // namespace Finance
}  // namespace Zureduzad
