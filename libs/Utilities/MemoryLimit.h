// The memory that one computation may ask for. Sizes read from parameters or
// files (grid points, paths) are checked against it before anything is
// allocated, so that a size the machine cannot hold is refused with its name
// instead of ending in a bare allocation failure after a long wait.
#pragma once

#include <string>

namespace Zureduzad {
namespace Utilities {

class MemoryLimit {
public:
    // The machine's physical memory in bytes; 0 when the system does not say.
    static double physicalBytes();
    // Raises, with `what` (the names and values of the sizes that set the
    // count), when count values of bytesPerValue bytes each exceed the
    // physical memory. The count is a double, so that a product of sizes
    // cannot wrap around.
    static void require(double count, double bytesPerValue, const std::string& what);
};

}  // namespace Utilities
}  // namespace Zureduzad
