#include "Finance/Model/LocalVolParametersFromGridFunction.h"

#include <vector>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

LocalVolParametersFromGridFunction::LocalVolParametersFromGridFunction(
    const boost::posix_time::ptime& referenceDate, const std::shared_ptr<const DayCounter>& dayCounter,
    const std::shared_ptr<const Numerics::Functions::GridFunction2D>& gridFunction)
    : LocalVolParameters(referenceDate, dayCounter), gridFunction_(gridFunction) {
    ZUR_REQUIRE(gridFunction_, "LocalVolParametersFromGridFunction: grid function must not be nullptr");
}

LocalVolParametersFromGridFunction::~LocalVolParametersFromGridFunction() = default;

void LocalVolParametersFromGridFunction::computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                              const Numerics::Grid::Grid1D& timeGrid,
                                                              const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                              const Numerics::Grid::Grid1D&) const {
    const std::size_t nt = timeGrid.size(), n = logXStrikeGrid.size();
    localVariance.resize(nt, n, false);
    std::vector<double> row;
    for (std::size_t j = 0; j < nt; ++j) {
        gridFunction_->eval(row, timeGrid[j], logXStrikeGrid, true);
        for (std::size_t l = 0; l < n; ++l) localVariance(j, l) = row[l] * row[l];
    }
}

}  // namespace Finance
}  // namespace Zureduzad
