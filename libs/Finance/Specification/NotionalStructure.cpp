#include "Finance/Specification/NotionalStructure.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

boost::posix_time::ptime NotionalStructure::getPayDateStart(unsigned long /*i*/) const {
    return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
}

boost::posix_time::ptime NotionalStructure::getPayDateEnd(unsigned long /*i*/) const {
    return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
}

void NotionalStructure::requireFiniteAmounts(const std::vector<double>& amounts) {
    for (std::size_t i = 0; i < amounts.size(); ++i)
        ZUR_REQUIRE(std::isfinite(amounts[i]), "notional[" << i << "] must be a finite number, not " << amounts[i]);
}

void NotionalStructure::raiseIndexError(unsigned long i, std::size_t size, const char* what) {
    ZUR_THROW("Period " << i << " is beyond the notional structure: " << what << " has " << size << " elements");
}

}  // namespace Finance
}  // namespace Zureduzad
