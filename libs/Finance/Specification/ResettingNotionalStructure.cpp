#include "Finance/Specification/ResettingNotionalStructure.h"

#include <algorithm>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ResettingNotionalStructure::ResettingNotionalStructure(Currency refCurr, std::string fxFixingId,
                                                       const std::vector<double>& notional,
                                                       const std::vector<boost::posix_time::ptime>& payDateStart,
                                                       const std::vector<boost::posix_time::ptime>& payDateEnd,
                                                       const std::vector<boost::posix_time::ptime>& fixingDate)
    : refCurr_(refCurr),
      fxFixingId_(std::move(fxFixingId)),
      notional_(notional),
      payDateStart_(payDateStart),
      payDateEnd_(payDateEnd),
      fixingDate_(fixingDate) {
    const std::size_t n = notional_.size();
    ZUR_REQUIRE(payDateStart_.size() == n && payDateEnd_.size() == n && fixingDate_.size() == n,
                "notional, payDateStart, payDateEnd and fixingDate must be vectors of same length, not "
                    << n << ", " << payDateStart_.size() << ", " << payDateEnd_.size() << " and "
                    << fixingDate_.size());
    requireFiniteAmounts(notional_);
}

bool ResettingNotionalStructure::coversPeriods(std::size_t n) const {
    return std::min({notional_.size(), payDateStart_.size(), payDateEnd_.size(), fixingDate_.size()}) >= n;
}

}  // namespace Finance
}  // namespace Zureduzad
