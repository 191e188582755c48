#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Utilities/ThreadLocalLease.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ThreadLocalLeaseTestUnit {

using Zureduzad::Utilities::ThreadLocalLease;

struct BufferTag {};
struct OtherTag {};
typedef ThreadLocalLease<std::vector<double>, BufferTag> BufferLease;

TEST(ThreadLocalLease, NestedLeasesHoldDistinctObjectsAndReturnedOnesAreReused) {
    const std::vector<double>* first = nullptr;
    {
        BufferLease outer;
        outer.get().assign(1000, 1.0);
        first = &outer.get();
        BufferLease inner;
        EXPECT_NE(&inner.get(), first);
        EXPECT_TRUE(inner.get().empty());
    }
    // The outer object came back last and goes out first, with its storage.
    BufferLease again;
    EXPECT_EQ(&again.get(), first);
    EXPECT_EQ(again.get().size(), 1000u);
    // Another tag has a pool of its own.
    ThreadLocalLease<std::vector<double>, OtherTag> other;
    EXPECT_NE(&other.get(), first);
    // Another thread has a pool of its own.
    const std::vector<double>* seen = first;
    std::thread([&] {
        BufferLease elsewhere;
        seen = &elsewhere.get();
    }).join();
    EXPECT_NE(seen, first);
}

}  // namespace ThreadLocalLeaseTestUnit
}  // namespace
