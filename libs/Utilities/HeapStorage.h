// What the allocator (glibc's malloc) keeps mapped but free, which the next
// allocations reuse before the process maps more: the main heap's free top,
// and the free pieces below it (malloc_info lists them by bin: how many,
// their total and the smallest and largest). Read from the process, or from
// files that a test writes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zureduzad {
namespace Utilities {

class HeapStorage {
public:
    // The free pieces of one bin, in bytes each as the allocator sizes them
    // (its header and rounding included).
    struct Bin {
        double count = 0.0;
        double total = 0.0;
        double smallest = 0.0;
        double largest = 0.0;
    };

    // The address space of each heap the allocator makes for a thread other
    // than the first: reserved whole, made accessible as it grows, and
    // aligned to its size (HEAP_MAX_SIZE on a 64-bit system).
    static constexpr double kThreadHeapBytes = 64.0 * 1024.0 * 1024.0;

    // Reads the process's map (`maps`, as /proc/self/maps writes it: the main
    // heap's size) and the allocator's report (`mallocInfo`: a file holding
    // malloc_info's text, or empty for the allocator's own).
    static HeapStorage read(const std::string& maps, const std::string& mallocInfo);

    // The bins of free pieces of the main heap (the first in the report) in
    // malloc_info's text, and the number of heaps (arenas) it lists.
    static std::vector<Bin> mainHeapBins(const std::string& report);
    static std::size_t arenasIn(const std::string& report);
    // The heaps (arenas) the allocator of this process has made.
    static std::size_t processArenas();

    // The bytes of `count` blocks of `blockBytes` each (as heapBlockBytes
    // gives them) that the free pieces surely hold, whatever the sizes of
    // the pieces within each bin: a block fits only in a piece at least as
    // large, and a piece holds whole blocks only. A block of any size fits:
    // the allocator serves a request from a free piece before it maps the
    // block on its own or grows the heap. Taken from the pieces when `take`.
    double fitInPieces(double count, double blockBytes, bool take);

    // The heaps (arenas) the allocator makes at most: MALLOC_ARENA_MAX, or
    // eight for each processor the process may run on.
    static double arenaLimit();

    // The main heap's free top, which grows into a block of any size.
    double top = 0.0;
    // The free pieces of the main heap below its top.
    std::vector<Bin> pieces;
    // The heaps (arenas) the allocator has made, the main one included.
    double arenas = 1.0;
};

}  // namespace Utilities
}  // namespace Zureduzad
