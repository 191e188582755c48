#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "Utilities/StorageLease.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace StorageLeaseTestUnit {

using Zureduzad::Utilities::StorageLease;

struct BufferTag {};
struct OtherTag {};
struct ThreadsTag {};
typedef StorageLease<std::vector<double>, BufferTag> BufferLease;

TEST(StorageLease, NestedLeasesHoldDistinctObjectsAndReturnedOnesAreReused) {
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
    std::size_t next = 0;
    BufferLease::withNext([&next](const std::vector<double>& v) { next = v.size(); });
    EXPECT_EQ(next, 1000u);
    BufferLease again;
    EXPECT_EQ(&again.get(), first);
    EXPECT_EQ(again.get().size(), 1000u);
    // Another tag has a pool of its own.
    StorageLease<std::vector<double>, OtherTag> other;
    EXPECT_NE(&other.get(), first);
}

// Four threads that lease one after another (as Python threads do, which
// hold the interpreter's lock while they price) share one object: the pool
// keeps one, whatever thread gave it back. Leased at once, each has its own.
TEST(StorageLease, ThreadsLeasingInTurnShareOneObject) {
    typedef StorageLease<std::vector<double>, ThreadsTag> Lease;
    std::mutex turn;
    std::vector<const std::vector<double>*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::lock_guard<std::mutex> lock(turn);
            Lease lease;
            if (lease.get().empty()) lease.get().assign(1 << 16, 0.0);
            seen[t] = &lease.get();
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]) << t;
    EXPECT_EQ(Lease::kept(), 1u);
    {
        Lease a, b;
        EXPECT_NE(&a.get(), &b.get());
    }
    EXPECT_EQ(Lease::kept(), 2u);
}

}  // namespace StorageLeaseTestUnit
}  // namespace
