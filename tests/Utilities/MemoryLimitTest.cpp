// The memory check made before grids and paths are allocated.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Utilities/MemoryLimit.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MemoryLimitTestUnit {

using Zureduzad::Utilities::MemoryLimit;

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

TEST(MemoryLimit, RefusesWhatNoMemoryHoldsAndNamesIt) {
    const MemoryLimit::Room room = MemoryLimit::available();
    ASSERT_GT(room.bytes, 1e8) << room.source;  // a machine that runs these tests has more than 100 MB free
    EXPECT_LE(room.bytes, MemoryLimit::physicalBytes());
    EXPECT_NO_THROW(MemoryLimit::require(1000.0, sizeof(double), "small"));
    // Half the room passes; a byte more than the machine's memory does not.
    EXPECT_NO_THROW(MemoryLimit::require(room.bytes / 2.0, 1.0, "half"));
    EXPECT_RAISES_STARTING(MemoryLimit::require(MemoryLimit::physicalBytes() + 1.0, 1.0, "one more"),
                           "Exception one more needs ");
    // 10^9 by 10^9 grid points: the count is a product in double, never wrapped.
    const std::string what = TessrinTest::quietErrorOf([] {
        MemoryLimit::require(1e9 * 1e9, 8.0, "the grid of 1000000000 time points (nTimeStepsPerYear 1000000000)");
    });
    EXPECT_EQ(what.rfind("Exception the grid of 1000000000 time points (nTimeStepsPerYear 1000000000) needs "
                         "7450580597 GiB for 1e+18 values, more than the ",
                         0),
              0u)
        << what;
    EXPECT_NE(what.find(" GiB this process may use (" + room.source + ")"), std::string::npos) << what;
    EXPECT_RAISES_STARTING(MemoryLimit::require(std::nan(""), 8.0, "nan"), "Exception nan needs ");
}

// A fake /proc and cgroup tree: the figures come from the files, read as
// the build scripts read them.
struct FakeSystem {
    TessrinTest::TempDir dir;
    MemoryLimit::Sources sources;

    FakeSystem() {
        sources.meminfo = dir.file("meminfo");
        sources.statm = dir.file("statm");
        sources.procCgroup = dir.file("cgroup");
        sources.cgroupRoot = dir.file("fs");
        sources.maps = dir.file("maps");
        sources.processLimits = false;
        sources.reuse = false;
        ::mkdir(sources.cgroupRoot.c_str(), 0700);
    }
    // A limit in whole GiB, `above` GiB beyond what this process really
    // maps (so that reading the files still works under it), with the fake
    // statm saying that `below` GiB less than the limit are mapped.
    double limitAboveTheRealMapping(double above, double below) const {
        const long page = ::sysconf(_SC_PAGE_SIZE);
        std::ifstream real("/proc/self/statm");
        double realPages = 0.0;
        real >> realPages;
        const double limitGiB = std::ceil(realPages * static_cast<double>(page) / kGiB) + above;
        TessrinTest::writeAll(sources.statm,
                              std::to_string(static_cast<long>((limitGiB - below) * kGiB) / page) + " 1 1 1 0 1 0\n");
        return limitGiB;
    }
    void folder(const std::string& relative) const {
        std::string path = sources.cgroupRoot;
        std::string rest = relative;
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/', 1);
            path += rest.substr(0, slash);
            ::mkdir(path.c_str(), 0700);
            rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        }
    }
    void file(const std::string& relative, const std::string& text) const {
        TessrinTest::writeAll(sources.cgroupRoot + relative, text);
    }
};

TEST(MemoryLimit, TakesTheLeastOfAvailableMemoryAndTheControlGroupsLimits) {
    const std::string gib2 = "2147483648", gib4 = "4294967296";
    struct Case {
        const char* name;
        std::string meminfo;
        std::string cgroup;
        std::vector<std::pair<std::string, std::string> > files;  // folders end in '/'
        double gib;
        std::string source;
    };
    const std::vector<Case> cases = {
        {"MemAvailable alone", "MemTotal: 99 kB\nMemAvailable:    8388608 kB\n", "", {}, 8.0,
         "the memory available on this machine"},
        {"v2: the group's limit less its use, its dropped file pages free",
         "MemAvailable: 8388608 kB\n",
         "0::/box/job\n",
         {{"/box/", ""},
          {"/box/job/", ""},
          {"/box/job/memory.max", gib2},
          {"/box/job/memory.current", "1610612736"},
          {"/box/job/memory.stat", "anon 5\ninactive_file 536870912\n"}},
         1.0,
         "the limit of 2 GiB of the control group /box/job less the 1 GiB it uses"},
        {"v2: a parent's tighter limit, 'max' no limit",
         "MemAvailable: 8388608 kB\n",
         "0::/box/job/\n",
         {{"/box/", ""},
          {"/box/job/", ""},
          {"/box/job/memory.max", "max"},
          {"/box/job/memory.current", "5"},
          {"/box/memory.max", gib4},
          {"/box/memory.current", "3221225472"}},
         1.0,
         "the limit of 4 GiB of the control group /box less the 3 GiB it uses"},
        {"v2: a group used beyond its limit leaves nothing",
         "MemAvailable: 8388608 kB\n",
         "0::/\n",
         {{"/memory.max", gib2}, {"/memory.current", gib4}},
         0.0,
         "the limit of 2 GiB of the control group / less the 4 GiB it uses"},
        {"v2: a group the namespace cannot see is its root",
         "MemAvailable: 8388608 kB\n",
         "0::/elsewhere/job\n",
         {{"/memory.max", gib2}, {"/memory.current", "1073741824"}},
         1.0,
         "the limit of 2 GiB of the control group / less the 1 GiB it uses"},
        {"v1: the memory controller's hierarchy, 2^63 is no limit",
         "MemAvailable: 8388608 kB\n",
         "12:cpu,cpuacct:/x\n5:memory,hugetlb:/box\n",
         {{"/memory/", ""},
          {"/memory/box/", ""},
          {"/memory/box/memory.limit_in_bytes", "3221225472"},
          {"/memory/box/memory.usage_in_bytes", gib2},
          {"/memory/box/memory.stat", "total_inactive_file 536870912\n"},
          {"/memory/memory.limit_in_bytes", "9223372036854771712"},
          {"/memory/memory.usage_in_bytes", "1"}},
         1.5,
         "the limit of 3 GiB of the control group /box less the 1.5 GiB it uses"},
        {"v2: sizes that differ are written with the digits that tell them apart",
         "MemAvailable: 8388608 kB\n",
         "0::/\n",
         {{"/memory.max", "21990232555520"}, {"/memory.current", "21990199001088"}},
         1.0 / 32.0,
         "the limit of 20480 GiB of the control group / less the 20479.97 GiB it uses"},
        {"unreadable figures count as none", "MemAvailable: lots\n", "0::/\n",
         {{"/memory.max", "99999999999999999999999"}, {"/memory.current", "1"}}, -1.0,
         "the physical memory of this machine"},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        TessrinTest::writeAll(system.sources.meminfo, c.meminfo);
        TessrinTest::writeAll(system.sources.procCgroup, c.cgroup);
        for (const auto& f : c.files) {
            if (f.first.back() == '/')
                system.folder(f.first.substr(0, f.first.size() - 1));
            else
                system.file(f.first, f.second);
        }
        const MemoryLimit::Room room = MemoryLimit::available(system.sources);
        const double expected = c.gib < 0.0 ? MemoryLimit::physicalBytes() : c.gib * kGiB;
        EXPECT_EQ(room.bytes, expected) << c.name;
        EXPECT_EQ(room.source, c.source) << c.name;
        // The check refuses a need just above the room, with both figures.
        if (c.gib > 0.0) {
            EXPECT_NO_THROW(MemoryLimit::require(expected / 8.0, 8.0, "fits", system.sources)) << c.name;
            EXPECT_RAISES_STARTING(MemoryLimit::require(expected / 8.0 + 1e6, 8.0, "the grid (nSpotSteps 9)",
                                                        system.sources),
                                   "Exception the grid (nSpotSteps 9) needs ")
                << c.name;
        }
    }
    // A group with no room refuses any sizeable need, naming both figures.
    FakeSystem full;
    TessrinTest::writeAll(full.sources.meminfo, "MemAvailable: 8388608 kB\n");
    TessrinTest::writeAll(full.sources.procCgroup, "0::/\n");
    full.file("/memory.max", gib2);
    full.file("/memory.current", gib2);
    EXPECT_EQ(TessrinTest::messageOf([&] {
                  TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
                  MemoryLimit::require(1e8, 8.0, "the state of 100000000 paths (numberOfSimulations)", full.sources);
              }),
              "Exception the state of 100000000 paths (numberOfSimulations) needs 0.7451 GiB for 1e+08 values, more "
              "than the 0 GiB this process may use (the limit of 2 GiB of the control group / less the 2 GiB it "
              "uses)");
}

TEST(MemoryLimit, TakesTheAddressSpaceLimitLessWhatTheProcessMaps) {
    FakeSystem system;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1073741824 kB\n");  // 1 TiB
    const long page = ::sysconf(_SC_PAGE_SIZE);
    // 2 GiB mapped, of which 1 GiB data.
    TessrinTest::writeAll(system.sources.statm, std::to_string(2 * 1024 * 1024 * 1024L / page) + " 1 1 1 0 " +
                                                    std::to_string(1024 * 1024 * 1024L / page) + " 0\n");
    system.sources.processLimits = true;
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "the tests run under an address-space limit already";
    struct rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(64) << 40;  // 64 TiB: far above what the process maps
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    const MemoryLimit::Room room = MemoryLimit::available(system.sources);
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(room.bytes, 1024.0 * kGiB) << room.source;  // MemAvailable is less than 64 TiB - 2 GiB

    // A limit 1 GiB above what the fake statm says is mapped.
    const double limitGiB = system.limitAboveTheRealMapping(3.0, 1.0);
    limited.rlim_cur = static_cast<rlim_t>(limitGiB * kGiB);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    const MemoryLimit::Room tight = MemoryLimit::available(system.sources);
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(tight.bytes, kGiB);
    std::ostringstream source;
    source << "the address-space limit of " << limitGiB << " GiB less the " << limitGiB - 1.0
           << " GiB the process maps";
    EXPECT_EQ(tight.source, source.str());
}

// What the process maps but keeps free is room under its limits: the main
// heap's free top, the thread heaps' reserved address space (read from the
// process's map: a run of anonymous mappings from a 64 MiB boundary to the
// end of an inaccessible one 64 MiB above it) less the blocks in use in the
// heaps, and what owners keep for reuse, the last two only for the work of
// the thread pools' workers, which alone reuse them. Inaccessible space is
// no data. A
// guard page, a reservation that ends off a boundary and one behind a file
// mapping are no heap's; free pieces of the main heap below its top (which
// hold only blocks that fit them) are no room.
TEST(MemoryLimit, StorageKeptForReuseIsRoomUnderTheProcessLimits) {
    FakeSystem system;
    system.sources.reuse = true;
    constexpr double kMiB = 1024.0 * 1024.0;
    TessrinTest::writeAll(system.sources.maps,
                          "00400000-00401000 r-xp 00000000 08:01 42 /usr/bin/python3\n"
                          "01000000-41000000 rw-p 00000000 00:00 0 [heap]\n"
                          // A thread heap: 16 MiB accessible, 48 MiB reserved.
                          "7f0000000000-7f0001000000 rw-p 00000000 00:00 0\n"
                          "7f0001000000-7f0004000000 ---p 00000000 00:00 0\n"
                          // A stack's guard page and the stack.
                          "7f0010000000-7f0010001000 ---p 00000000 00:00 0\n"
                          "7f0010001000-7f0010801000 rw-p 00000000 00:00 0\n"
                          // Inaccessible up to a boundary, but behind a file.
                          "7f0013000000-7f0014000000 r--p 00000000 08:01 43 /usr/lib/libx.so\n"
                          "7f0014000000-7f0018000000 ---p 00000000 00:00 0\n");
    const double kept = MemoryLimit::kept();
    const MemoryLimit::Reusable free = MemoryLimit::reusable(system.sources);
    const struct mallinfo2 info = ::mallinfo2();
    // The top of the real main heap (less than the fake 1 GiB) and 64 MiB of
    // thread heap less the blocks in use (read again here: a few KiB apart
    // at most); 16 MiB of that heap accessible.
    const double top = static_cast<double>(info.keepcost), inUse = static_cast<double>(info.uordblks);
    ASSERT_LT(inUse, 8.0 * kMiB);
    EXPECT_NEAR(free.addressSpace, top, 0.5 * kMiB);
    EXPECT_NEAR(free.data, top, 0.5 * kMiB);
    EXPECT_NEAR(free.poolAddressSpace, 64.0 * kMiB - inUse + kept, 0.5 * kMiB);
    EXPECT_NEAR(free.poolData, 16.0 * kMiB - inUse + kept, 0.5 * kMiB);
    MemoryLimit::keep(5.0 * kMiB);
    EXPECT_EQ(MemoryLimit::kept(), kept + 5.0 * kMiB);
    MemoryLimit::keep(-5.0 * kMiB);
    EXPECT_EQ(MemoryLimit::kept(), kept);
    system.sources.reuse = false;
    EXPECT_EQ(MemoryLimit::reusable(system.sources).addressSpace, 0.0);
    EXPECT_EQ(MemoryLimit::reusable(system.sources).poolAddressSpace, 0.0);

    // Under an address-space limit 1 GiB above what the fake statm says is
    // mapped (above what this process really maps, so that the files can be
    // read): the free storage is room beside that GiB, and named.
    system.sources.reuse = true;
    system.sources.processLimits = true;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1073741824 kB\n");
    const double limitGiB = system.limitAboveTheRealMapping(4.0, 1.0);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "the tests run under an address-space limit already";
    struct rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(limitGiB * kGiB);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    // The workers' heaps and stacks are room only for work the workers do:
    // an allocation of this thread needs fresh address space beside them.
    const MemoryLimit::Room own = MemoryLimit::available(system.sources);
    MemoryLimit::Room room;
    {
        const MemoryLimit::PoolWork pool;
        room = MemoryLimit::available(system.sources);
    }
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_NEAR(own.bytes, kGiB + top, 0.5 * kMiB) << own.source;
    EXPECT_NEAR(room.bytes, kGiB + top + 64.0 * kMiB - inUse + kept, 0.5 * kMiB) << room.source;
    EXPECT_EQ(room.source.rfind("the address-space limit of " + std::to_string(static_cast<int>(limitGiB)) +
                                    " GiB less the ",
                                0),
              0u)
        << room.source;
    EXPECT_NE(room.source.find(" GiB the process maps beyond the 0.0"), std::string::npos) << room.source;
    const std::string tail = " GiB it keeps for reuse";
    ASSERT_GT(room.source.size(), tail.size());
    EXPECT_EQ(room.source.substr(room.source.size() - tail.size()), tail) << room.source;
}

// Needs of one computation are held at once: inside a scope each is checked
// with those asked for before it, against the room of the scope's start (2
// GiB here, from a fake MemAvailable that the needs do not lower). Outside a
// scope, and in a scope opened inside another, each need alone.
TEST(MemoryLimit, NeedsAskedForInOneScopeAreCheckedTogether) {
    FakeSystem system;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 2097152 kB\n");
    const auto need = [&system](double gib, const char* what) {
        MemoryLimit::require(gib * kGiB, 1.0, what, system.sources);
    };
    // Each of 0.9, 0.9 and 0.3 GiB fits alone.
    EXPECT_NO_THROW((need(0.9, "a"), need(0.9, "b"), need(0.3, "c")));
    {
        const MemoryLimit::Scope pricing;
        need(0.9, "the averages");
        {
            const MemoryLimit::Scope inner;  // counted by the outer scope
            need(0.9, "the path state");
        }
        EXPECT_EQ(pricing.held(), 1.8 * kGiB);
        const std::string refused = TessrinTest::quietErrorOf([&] { need(0.3, "the values"); });
        EXPECT_EQ(refused.rfind("Exception the values needs 0.3 GiB for ", 0), 0u) << refused;
        EXPECT_NE(refused.find(" values, more than the 0.2 GiB this process may use (the memory available on this "
                               "machine) beside the 1.8 GiB its other needs take: "),
                  std::string::npos)
            << refused;
        // What fits beside the others still passes.
        EXPECT_NO_THROW(need(0.1, "a scratch row"));
    }
    EXPECT_NO_THROW(need(0.3, "after the pricing"));
    // Small needs add up too: a thousand of 16 MiB each exceed 2 GiB together.
    const MemoryLimit::Scope many;
    EXPECT_RAISES_STARTING(
        for (int i = 0; i < 1000; ++i) MemoryLimit::require(16.0 * 1024 * 1024, 1.0, "a block", system.sources),
        "Exception a block needs 0.0156");
}

// Needs that are allocated later are checked first all together, in their
// order and beside those the scope holds (1 GiB of 2 here): the first that
// does not fit is refused as require would refuse it when it comes, and
// nothing is held or logged, since each is asked for again when allocated.
TEST(MemoryLimit, NeedsCheckedBeforeTheyAreAllocatedAreRefusedAsTheFirstThatDoesNotFit) {
    FakeSystem system;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 2097152 kB\n");
    const MemoryLimit::Scope pricing;
    MemoryLimit::require(1.0 * kGiB, 1.0, "the averages", system.sources);
    const MemoryLimit::Need state{0.25 * kGiB / 8.0, 8.0, "the state"};
    const MemoryLimit::Need values{0.5 * kGiB, 1.0, "the values"};
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        EXPECT_NO_THROW(MemoryLimit::requireAll({state, values}));  // 1.75 GiB in all
        EXPECT_EQ(log.text().find("estimated"), std::string::npos) << log.text();
    }
    EXPECT_EQ(pricing.held(), 1.0 * kGiB);
    // Each fits alone; the flows do not beside the 1.75 GiB before them, and
    // what comes after them is not reached.
    const std::string refused = TessrinTest::quietErrorOf([&] {
        MemoryLimit::requireAll({state, values, {0.5 * kGiB, 1.0, "the flows"}, {8.0 * kGiB, 1.0, "never reached"}});
    });
    EXPECT_EQ(refused.rfind("Exception the flows needs 0.5 GiB for ", 0), 0u) << refused;
    EXPECT_NE(refused.find(" values, more than the 0.25 GiB this process may use (the memory available on this "
                           "machine) beside the 1.75 GiB its other needs take: "),
              std::string::npos)
        << refused;
    EXPECT_EQ(pricing.held(), 1.0 * kGiB);
    // The needs that fit are still granted one by one, as they are allocated.
    EXPECT_NO_THROW(MemoryLimit::require(state.count, state.bytesPerValue, state.what, system.sources));
    EXPECT_RAISES_STARTING(MemoryLimit::requireAll({{std::nan(""), 8.0, "nan"}}), "Exception nan needs ");
}

// A computation on storage kept from an earlier one: its new memory is
// checked in full, and only what raises the thread's peak is logged as the
// estimate of the memory held.
TEST(MemoryLimit, NeedsBeyondKeptStorageAreCheckedInFullAndLoggedAsTheyRaiseThePeak) {
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        MemoryLimit::requireBeyondKept(1000.0, 250.0, 8.0, "the grid");
        MemoryLimit::requireBeyondKept(1000.0, 0.0, 8.0, "the grid again");
        MemoryLimit::requireBeyondKept(1000.0, 5000.0, 8.0, "the grid raised");  // never more than the new need
        const std::string text = log.text();
        EXPECT_NE(text.find("MemoryLimit: the grid is estimated at 2000 bytes beyond storage kept from an earlier "
                            "computation, which it needs 6000 bytes more than for a while"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("MemoryLimit: the grid again is estimated at 0 bytes beyond"), std::string::npos) << text;
        EXPECT_NE(text.find("MemoryLimit: the grid raised is estimated at 8000 bytes beyond"), std::string::npos)
            << text;
    }
    // What is logged does not shrink what is checked.
    EXPECT_RAISES_STARTING(MemoryLimit::requireBeyondKept(MemoryLimit::physicalBytes() + 1.0, 0.0, 1.0, "beyond"),
                           "Exception beyond needs ");
    EXPECT_RAISES_STARTING(MemoryLimit::requireBeyondKept(std::nan(""), 0.0, 8.0, "nan"), "Exception nan needs ");
}

}  // namespace MemoryLimitTestUnit
}  // namespace
