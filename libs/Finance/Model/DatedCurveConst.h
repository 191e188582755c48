// A constant curve on a time grid.
#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class DatedCurveConst {
public:
    explicit DatedCurveConst(double value);

    // The constant at every grid point; the date and day counter are not read.
    void value(std::vector<double>& values, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& timeGrid) const;

private:
    double value_;
};

}  // namespace Finance
}  // namespace Zureduzad
