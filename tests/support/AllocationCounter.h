// Test helper: the bytes a piece of work holds in heap blocks at its peak,
// counted by the test binaries' own malloc (support/AllocationCounter.cpp),
// which forwards every call to the C library's allocator. Where each block
// lands (which arena, heap or mapping) and when the kernel backs its pages
// do not move the count: only the blocks the work asked for and still held.
#pragma once

#include <cstdint>

namespace TessrinTest {

class AllocationCounter {
public:
    // Whether this binary's malloc counts (not under the address sanitizer,
    // whose own malloc comes first).
    static bool available();
    // Counting from now on, from zero: the blocks held before do not count,
    // those of them freed from now on count as given back.
    static void start();
    static void stop();
    // The most the blocks allocated since start less those freed came to,
    // in bytes (each block with its usable size).
    static std::int64_t peak();
};

}  // namespace TessrinTest
