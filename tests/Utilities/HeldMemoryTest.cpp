// The measure the memory tests compare estimates with: the heap blocks a
// piece of work holds at its peak, and the check that an estimate is within
// 15 % of it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "support/HeldMemory.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HeldMemoryTestUnit {

constexpr double kMiB = 1024.0 * 1024.0;

// Touches every page of a block (volatile, so that no compiler drops the block).
void* filled(std::size_t bytes) {
    void* block = std::malloc(bytes);
    for (std::size_t k = 0; block && k < bytes; k += 4096) static_cast<volatile char*>(block)[k] = 1;
    return block;
}

// The peak is what was held at once: 8 MiB freed before 9 MiB are held
// together (from malloc, calloc and a vector); 16 MiB held before the work
// started and freed at its end do not count. Blocks of other threads count
// with the calling thread's.
TEST(HeldMemory, IsThePeakOfTheHeapBlocksTheWorkHolds) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer brings its own malloc";
    void* before = filled(16u << 20);
    const TessrinTest::HeldMemory h = TessrinTest::heldMemoryOf([before] {
        std::free(filled(8u << 20));
        void* a = filled(4u << 20);
        void* b = std::calloc(1u << 20, 3);
        std::vector<char> c(2u << 20, 1);
        std::free(a);
        std::free(b);
        std::free(before);
    });
    std::free(before);
    EXPECT_GE(h.held, 9.0 * kMiB);
    EXPECT_LT(h.held, 9.0 * kMiB + 64 * 1024.0);
    EXPECT_EQ(h.estimated, 0.0);  // nothing logged an estimate
    const TessrinTest::HeldMemory threads = TessrinTest::heldMemoryOf([] {
        std::vector<void*> blocks(4);
        std::vector<std::thread> workers;
        for (void*& block : blocks) workers.emplace_back([&block] { block = filled(3u << 20); });
        for (std::thread& worker : workers) worker.join();
        for (void* block : blocks) std::free(block);
    });
    EXPECT_GE(threads.held, 12.0 * kMiB);
    EXPECT_LT(threads.held, 12.0 * kMiB + 256 * 1024.0);
}

// An estimate 30 % above or below what is held fails, at a size and in the
// growth from one size to the next; one 10 % above passes.
TEST(HeldMemory, AnEstimateThirtyPercentOffFails) {
    using TessrinTest::HeldMemory;
    using TessrinTest::expectEstimatesHeld;
    EXPECT_NONFATAL_FAILURE(expectEstimatesHeld({HeldMemory{20.0 * kMiB, 26.0 * kMiB}}), "estimated");
    EXPECT_NONFATAL_FAILURE(expectEstimatesHeld({HeldMemory{24.0 * kMiB, 16.8 * kMiB}}), "estimated");
    EXPECT_NONFATAL_FAILURE(
        expectEstimatesHeld({HeldMemory{4.0 * kMiB, 4.0 * kMiB}, HeldMemory{12.0 * kMiB, 14.4 * kMiB}}),
        "estimated");
    expectEstimatesHeld({HeldMemory{20.0 * kMiB, 22.0 * kMiB}, HeldMemory{40.0 * kMiB, 42.0 * kMiB}});
}

}  // namespace HeldMemoryTestUnit
}  // namespace
