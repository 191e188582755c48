// The difference of two dated curves, curve1 - curve2, on a time grid.
#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/BaseDatedCurve.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class DatedCurveSub {
public:
    // Both curves must be set.
    DatedCurveSub(const std::shared_ptr<const BaseDatedCurve>& curve1,
                  const std::shared_ptr<const BaseDatedCurve>& curve2);

    // values[i] = curve1(t_i) - curve2(t_i) for the grid's times t_i.
    void value(std::vector<double>& values, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& timeGrid) const;

private:
    std::shared_ptr<const BaseDatedCurve> curve1_;
    std::shared_ptr<const BaseDatedCurve> curve2_;
};

}  // namespace Finance
}  // namespace Zureduzad
