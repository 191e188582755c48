// Local variance as the square of a given local volatility of the x-strike
// process on (time, log x-strike).
#pragma once

#include <memory>

#include "Finance/Model/LocalVolParameters.h"
#include "Numerics/Functions/GridFunction2D.h"

namespace Zureduzad {
namespace Finance {

class LocalVolParametersFromGridFunction final : public LocalVolParameters {
public:
    LocalVolParametersFromGridFunction(const boost::posix_time::ptime& referenceDate,
                                       const std::shared_ptr<const DayCounter>& dayCounter,
                                       const std::shared_ptr<const Numerics::Functions::GridFunction2D>& gridFunction);
    ~LocalVolParametersFromGridFunction();

    // Row j: the squared function values at t[j] along the log grid,
    // extrapolated where needed; the x-strike grid is not read.
    void computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance, const Numerics::Grid::Grid1D& timeGrid,
                              const Numerics::Grid::Grid1D& logXStrikeGrid,
                              const Numerics::Grid::Grid1D& xStrikeGrid) const override;

private:
    std::shared_ptr<const Numerics::Functions::GridFunction2D> gridFunction_;
};

}  // namespace Finance
}  // namespace Zureduzad
