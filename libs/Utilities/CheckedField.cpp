#include "Utilities/CheckedField.h"

#include <cmath>
#include <sstream>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

bool FieldRange::contains(double value) const {
    if (!std::isfinite(value)) return false;
    const bool aboveLo = loOpen ? value > lo : value >= lo;
    const bool belowHi = hiOpen ? value < hi : value <= hi;
    return aboveLo && belowHi;
}

std::string FieldRange::text() const {
    std::ostringstream os;
    const bool lowerBound = std::isfinite(lo), upperBound = std::isfinite(hi);
    if (lowerBound && upperBound)
        os << "in " << (loOpen ? "(" : "[") << lo << ", " << hi << (hiOpen ? ")" : "]");
    else if (lowerBound)
        os << (loOpen ? "above " : "of at least ") << lo;
    else if (upperBound)
        os << (hiOpen ? "below " : "of at most ") << hi;
    else
        return "";
    return os.str();
}

void checkField(const std::string& owner, const char* field, double value, const FieldRange& range) {
    if (range.contains(value)) return;
    const std::string accepted = range.text();
    ZUR_ASSERT(false, owner << ": " << field << " " << value << " must be a finite number"
                            << (accepted.empty() ? "" : " ") << accepted);
}

void refuseCount(const std::string& owner, const char* field, const std::string& value, const std::string& smallest,
                 const std::string& largest) {
    if (largest.empty())
        ZUR_RAISE_WITH_PREFIX_("Assertion failed ", owner << ": " << field << " " << value << " must be at least "
                                                          << smallest);
    ZUR_RAISE_WITH_PREFIX_("Assertion failed ",
                           owner << ": " << field << " " << value << " must be from " << smallest << " to " << largest);
}

}  // namespace Utilities
}  // namespace Zureduzad
