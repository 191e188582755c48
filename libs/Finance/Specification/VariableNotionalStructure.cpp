#include "Finance/Specification/VariableNotionalStructure.h"

#include <algorithm>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

VariableNotionalStructure::VariableNotionalStructure(const std::vector<double>& notional,
                                                     const std::vector<boost::posix_time::ptime>& payDateStart,
                                                     const std::vector<boost::posix_time::ptime>& payDateEnd)
    : notional_(notional), payDateStart_(payDateStart), payDateEnd_(payDateEnd) {
    ZUR_REQUIRE(payDateStart_.size() == notional_.size() && payDateEnd_.size() == notional_.size(),
                "notional, payDateStart and payDateEnd must be vectors of same length, not "
                    << notional_.size() << ", " << payDateStart_.size() << " and " << payDateEnd_.size());
    requireFiniteAmounts(notional_);
}

VariableNotionalStructure::VariableNotionalStructure(const std::vector<double>& notional)
    : notional_(notional),
      payDateStart_(notional.size(), boost::posix_time::ptime(boost::posix_time::not_a_date_time)),
      payDateEnd_(notional.size(), boost::posix_time::ptime(boost::posix_time::not_a_date_time)) {
    requireFiniteAmounts(notional_);
}

bool VariableNotionalStructure::coversPeriods(std::size_t n) const {
    return std::min({notional_.size(), payDateStart_.size(), payDateEnd_.size()}) >= n;
}

}  // namespace Finance
}  // namespace Zureduzad
