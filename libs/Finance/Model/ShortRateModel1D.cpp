#include "Finance/Model/ShortRateModel1D.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ShortRateModel1D::ShortRateModel1D(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                                   ModelType::Enum modelType)
    : RatesModel(objId, referenceDate, modelType) {}

ShortRateModel1D::~ShortRateModel1D() = default;

void ShortRateModel1D::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& correlation) const {
    correlation.resize(1, 1, false);
    correlation(0, 0) = 1.0;
}

void ShortRateModel1D::getPdeCoefficients(const std::shared_ptr<const DiscountCurve>&,
                                          Numerics::LinearAlgebra::Matrix&, Numerics::LinearAlgebra::Matrix&,
                                          Numerics::LinearAlgebra::Matrix&, const boost::posix_time::ptime&,
                                          const Numerics::Grid::Grid1D&, const Numerics::Grid::Grid1D&) const {
    ZUR_THROW("Not yet implemented");
}

void ShortRateModel1D::getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>&,
                                                Numerics::FiniteDifference::BoundaryConditionType::Type&,
                                                std::vector<double>&,
                                                Numerics::FiniteDifference::BoundaryConditionType::Type&,
                                                std::vector<double>&, const boost::posix_time::ptime&,
                                                const Numerics::Grid::Grid1D&, const Numerics::Grid::Grid1D&) const {
    ZUR_THROW("Not yet implemented.");
}

void ShortRateModel1D::getPdeDiscountFactors(const std::shared_ptr<const DiscountCurve>&,
                                             const boost::posix_time::ptime&, const Numerics::Grid::Grid1D& timeGrid,
                                             std::vector<double>& factors) const {
    factors.assign(timeGrid.size(), 1.0);
}

std::pair<double, double> ShortRateModel1D::getPdeStateRange(const std::shared_ptr<const DiscountCurve>&,
                                                             const boost::posix_time::ptime&, double, double) const {
    return {-0.2, 0.5};
}

void ShortRateModel1D::getPdeStateGrid(const std::shared_ptr<const DiscountCurve>&, const boost::posix_time::ptime&,
                                       double, double, std::size_t, std::vector<double>& nodes) const {
    nodes.clear();
}

void ShortRateModel1D::getPdeZeroBonds(const std::shared_ptr<const DiscountCurve>&, const boost::posix_time::ptime&,
                                       const Numerics::Grid::Grid1D&, std::vector<double>& zeroBonds) const {
    zeroBonds.clear();
}

void ShortRateModel1D::getPdeZeroBondExponentSteps(const boost::posix_time::ptime&, const Numerics::Grid::Grid1D&,
                                                   std::vector<double>& steps, std::vector<double>& factors) const {
    steps.clear();
    factors.clear();
}

double ShortRateModel1D::getInitialValue(const std::shared_ptr<const DiscountCurve>& curve,
                                         const boost::posix_time::ptime& date) const {
    ZUR_REQUIRE(curve, "ShortRateModel1D: discount curve must not be nullptr");
    const boost::posix_time::ptime next = date.is_special() ? date : date + boost::posix_time::hours(24);
    return curve->zeroRate(date, next);
}

}  // namespace Finance
}  // namespace Zureduzad
