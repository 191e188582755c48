#include "Finance/Specification/IrFixedLegSpecification.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

IrFixedLegSpecification::IrFixedLegSpecification(double fixedRate,
                                                 const std::shared_ptr<const NotionalStructure>& notionalStructure,
                                                 const Dates& startDates, const Dates& endDates,
                                                 const Dates& payDates, const Currency& cur, DayCounter::Type dc)
    : IrSwapLegSpecification(notionalStructure, startDates, endDates, payDates, cur, dc), fixedRate_(fixedRate) {
    checkRate();
}

void IrFixedLegSpecification::checkRate() const {
    ZUR_REQUIRE(std::isfinite(fixedRate_), "fixedRate must be a finite number, not " << fixedRate_);
}

}  // namespace Finance
}  // namespace Zureduzad
