#include "Utilities/MemoryLimit.h"

#include <unistd.h>

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

double MemoryLimit::physicalBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0.0;
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

void MemoryLimit::require(double count, double bytesPerValue, const std::string& what) {
    const double bytes = count * bytesPerValue;
    const double available = physicalBytes();
    const double gib = 1024.0 * 1024.0 * 1024.0;
    // A count that is not a number is refused too.
    if (!(bytes <= available) && available > 0.0)
        ZUR_THROW(what << " needs " << bytes / gib << " GiB for " << count << " values, more than the "
                       << available / gib << " GiB of memory of this machine");
}

}  // namespace Utilities
}  // namespace Zureduzad
