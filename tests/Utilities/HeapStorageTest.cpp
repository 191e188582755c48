// What the allocator keeps free, read from its report, and the blocks its
// free pieces hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utilities/HeapStorage.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HeapStorageTestUnit {

using Zureduzad::Utilities::HeapStorage;

constexpr double kKiB = 1024.0;

// The main heap's bins are those of the report's first heap, their sizes
// without the allocator's flag bits; the heaps are counted.
TEST(HeapStorage, ReadsTheMainHeapsFreePiecesFromTheAllocatorsReport) {
    const std::string report =
        "<malloc version=\"1\">\n<heap nr=\"0\">\n<sizes>\n"
        "  <size from=\"49\" to=\"49\" total=\"4900\" count=\"100\"/>\n"
        "  <size from=\"5217\" to=\"5425\" total=\"10642\" count=\"2\"/>\n"
        "  <unsorted from=\"897\" to=\"897\" total=\"897\" count=\"1\"/>\n"
        "</sizes>\n<total type=\"fast\" count=\"0\" size=\"0\"/>\n</heap>\n"
        "<heap nr=\"1\">\n<sizes>\n  <size from=\"65\" to=\"65\" total=\"65\" count=\"1\"/>\n</sizes>\n</heap>\n"
        "<heap nr=\"2\">\n</heap>\n</malloc>\n";
    const std::vector<HeapStorage::Bin> bins = HeapStorage::mainHeapBins(report);
    ASSERT_EQ(bins.size(), 3u);
    const double expected[3][4] = {{100, 4800, 48, 48}, {2, 10640, 5216, 5424}, {1, 896, 896, 896}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bins[i].count, expected[i][0]) << i;
        EXPECT_EQ(bins[i].total, expected[i][1]) << i;
        EXPECT_EQ(bins[i].smallest, expected[i][2]) << i;
        EXPECT_EQ(bins[i].largest, expected[i][3]) << i;
    }
    EXPECT_EQ(HeapStorage::arenasIn(report), 3u);
    EXPECT_TRUE(HeapStorage::mainHeapBins("").empty());
    EXPECT_GE(HeapStorage::processArenas(), 1u);
}

// A piece holds the whole blocks that fit it: none larger than itself, and
// a block of any size that is not (the allocator serves a request from a
// free piece before it maps a block of its own). Where only the smallest
// and the largest piece of a bin are known, the others hold at least as
// many blocks as the smallest.
TEST(HeapStorage, FreePiecesHoldTheWholeBlocksThatFitThem) {
    const auto bin = [](double count, double total, double smallest, double largest) {
        HeapStorage::Bin b;
        b.count = count;
        b.total = total;
        b.smallest = smallest;
        b.largest = largest;
        return b;
    };
    const struct {
        const char* name;
        std::vector<HeapStorage::Bin> pieces;
        double blocks, blockBytes, fits;
    } cases[] = {
        {"one piece of 1000 bytes, blocks of 64", {bin(1, 1000, 1000, 1000)}, 100, 64, 15},
        {"blocks as many as asked for", {bin(1, 1000, 1000, 1000)}, 4, 64, 4},
        {"100 pieces of 48, blocks of 48", {bin(100, 4800, 48, 48)}, 1000, 48, 100},
        {"100 pieces of 48, blocks of 64", {bin(100, 4800, 48, 48)}, 1000, 64, 0},
        {"pieces of 1, 3 and 8 KiB, blocks of 1 KiB", {bin(3, 12 * kKiB, kKiB, 8 * kKiB)}, 100, kKiB, 12},
        {"pieces of 1, 3 and 8 KiB, blocks of 3 KiB", {bin(3, 12 * kKiB, kKiB, 8 * kKiB)}, 100, 3 * kKiB, 3},
        {"pieces of 1, 3 and 8 KiB, blocks of 9 KiB", {bin(3, 12 * kKiB, kKiB, 8 * kKiB)}, 100, 9 * kKiB, 0},
        {"five pieces of 96 to 200, blocks of 48", {bin(5, 680, 96, 200)}, 100, 48, 2 + 4 + 3 * 2},
        {"two bins", {bin(100, 4800, 48, 48), bin(1, 1000, 1000, 1000)}, 1000, 48, 100 + 20},
        // The allocator takes a block of any size from a free piece before
        // it maps one of its own.
        {"a 30 MB block beside pieces of 7.9 to 32.8 MB", {bin(3, 50e6, 7.9e6, 32.8e6)}, 1, 30e6, 1},
        {"a 40 MB block beside them", {bin(3, 50e6, 7.9e6, 32.8e6)}, 1, 40e6, 0},
    };
    for (const auto& c : cases) {
        HeapStorage heap;
        heap.pieces = c.pieces;
        EXPECT_EQ(heap.fitInPieces(c.blocks, c.blockBytes, false), c.fits * c.blockBytes) << c.name;
    }
    // Blocks taken are gone: 20 blocks of 48 leave 40 bytes of the piece of
    // 1000, two more come from the pieces of 96, and the bins are known by
    // their totals from then on (five pieces of 384 bytes in all hold at
    // least (384 - 5 * 47) / 48 blocks).
    HeapStorage heap;
    heap.pieces = {bin(1, 1000, 1000, 1000), bin(5, 480, 96, 96)};
    EXPECT_EQ(heap.fitInPieces(22, 48, true), 22 * 48.0);
    EXPECT_EQ(heap.pieces[0].total, 1000 - 20 * 48.0);
    EXPECT_EQ(heap.pieces[1].total, 480 - 2 * 48.0);
    EXPECT_EQ(heap.fitInPieces(100, 48, false), 3 * 48.0);
}

}  // namespace HeapStorageTestUnit
}  // namespace
