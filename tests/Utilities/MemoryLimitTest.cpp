// The memory check made before grids and paths are allocated.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <memory>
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
        // The check refuses a need just above the room, with both figures;
        // one that fits with its margin passes.
        if (c.gib > 0.0) {
            const double fits = (expected - MemoryLimit::kMarginBytes) / (1.0 + MemoryLimit::kMarginShare) - 1024.0;
            EXPECT_NO_THROW(MemoryLimit::require(fits / 8.0, 8.0, "fits", system.sources)) << c.name;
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

// A process limit set for the life of a test, `above` GiB beyond what this
// process really holds of it (so that reading the files still works under
// it), with the fake statm saying that `room` bytes less than the limit are
// held; given back when the test ends.
class ProcessLimit {
public:
    ProcessLimit(int resource, const FakeSystem& system, double above, double room) : resource_(resource) {
        set_ = ::getrlimit(resource, &saved_) == 0 && saved_.rlim_cur == RLIM_INFINITY;
        const long page = ::sysconf(_SC_PAGE_SIZE);
        std::ifstream real("/proc/self/statm");
        double size = 0.0, resident = 0.0, shared = 0.0, text = 0.0, lib = 0.0, data = 0.0;
        real >> size >> resident >> shared >> text >> lib >> data;
        const double held = (resource == RLIMIT_AS ? size : data) * static_cast<double>(page);
        limit_ = (std::ceil(held / kGiB) + above) * kGiB;
        const std::string pages = std::to_string(static_cast<long>((limit_ - room) / static_cast<double>(page)));
        TessrinTest::writeAll(system.sources.statm,
                              resource == RLIMIT_AS ? pages + " 1 1 1 0 1 0\n" : "1 1 1 1 0 " + pages + " 0\n");
        if (!set_) return;
        struct rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(limit_);
        set_ = ::setrlimit(resource, &limited) == 0;
    }
    ~ProcessLimit() {
        if (set_) ::setrlimit(resource_, &saved_);
    }
    ProcessLimit(const ProcessLimit&) = delete;
    ProcessLimit& operator=(const ProcessLimit&) = delete;
    // False when the tests run under such a limit already.
    bool set() const { return set_; }
    double limit() const { return limit_; }

private:
    int resource_;
    struct rlimit saved_;
    bool set_ = false;
    double limit_ = 0.0;
};

constexpr double kMiB = 1024.0 * 1024.0;

// What each kind of need takes of each kind of limit: a heap reserved and
// not yet used takes address space alone; a stack is mapped writable, so it
// takes address space and data in full, and of the machine's and a
// container's memory only the pages it touches; a block takes its bytes of
// every limit.
TEST(MemoryLimit, EachKindOfNeedIsChargedToTheLimitsItTakes) {
    using Kind = MemoryLimit::Kind;
    using Limit = MemoryLimit::Limit;
    const MemoryLimit::Need heap{64.0 * kMiB, 1.0, "the heap", Kind::reservedHeap};
    MemoryLimit::Need stack{9.0 * kMiB, 1.0, "the stack", Kind::stack};
    stack.touchedBytes = 0.25 * kMiB;
    const MemoryLimit::Need block{1000.0, 8.0, "the paths"};
    const struct {
        Limit limit;
        double heap, stack, block;
    } rows[] = {{Limit::machine, 0.0, 0.25 * kMiB, 8000.0},
                {Limit::controlGroup, 0.0, 0.25 * kMiB, 8000.0},
                {Limit::addressSpace, 64.0 * kMiB, 9.0 * kMiB, 8000.0},
                {Limit::data, 0.0, 9.0 * kMiB, 8000.0}};
    for (const auto& row : rows) {
        const int at = static_cast<int>(row.limit);
        EXPECT_EQ(MemoryLimit::charge(heap, row.limit), row.heap) << at;
        EXPECT_EQ(MemoryLimit::charge(stack, row.limit), row.stack) << at;
        EXPECT_EQ(MemoryLimit::charge(block, row.limit), row.block) << at;
    }
}

// The figures of pricings with worker threads, charged under each kind of
// limit as the system's files and the process's limits tell it. A
// local-volatility call on two threads holds 38.7 MiB of paths beside its
// worker's stack (9 MiB) and heap (64 MiB): in 92 MiB of room it fits every
// limit but the address space. Sixteen workers beside 120 MiB of paths take
// 264 MiB of data in 400 MiB, but 1,288 MiB of address space; 64 workers
// beside 1 GiB of paths touch 16 MiB of a 4 GiB container, where counting
// their stacks and heaps whole took 4.6 GiB.
TEST(MemoryLimit, ThreadsAndPathsAreCheckedAgainstTheLimitsTheyTake) {
    using Kind = MemoryLimit::Kind;
    using Limit = MemoryLimit::Limit;
    const auto pricing = [](double workers, double paths) {
        MemoryLimit::Need stacks{workers * 9.0 * kMiB, 1.0, "the stacks", Kind::stack};
        stacks.touchedBytes = workers * 0.25 * kMiB;
        return std::vector<MemoryLimit::Need>{{paths / 8.0, 8.0, "the paths"},
                                              stacks,
                                              {workers * 64.0 * kMiB, 1.0, "the heaps", Kind::reservedHeap}};
    };
    const struct {
        const char* name;
        Limit limit;
        double room;
        std::vector<MemoryLimit::Need> needs;
        const char* refused;  // the need refused, empty when all fit
    } cases[] = {
        {"one worker, the machine", Limit::machine, 92.0 * kMiB, pricing(1.0, 38.7 * kMiB), ""},
        {"one worker, a container", Limit::controlGroup, 92.0 * kMiB, pricing(1.0, 38.7 * kMiB), ""},
        {"one worker, data", Limit::data, 92.0 * kMiB, pricing(1.0, 38.7 * kMiB), ""},
        {"one worker, address space", Limit::addressSpace, 92.0 * kMiB, pricing(1.0, 38.7 * kMiB), "the heaps"},
        {"16 workers, data", Limit::data, 400.0 * kMiB, pricing(16.0, 120.0 * kMiB), ""},
        {"16 workers, address space", Limit::addressSpace, 400.0 * kMiB, pricing(16.0, 120.0 * kMiB), "the heaps"},
        {"64 workers, a container", Limit::controlGroup, 4.0 * kGiB, pricing(64.0, kGiB), ""},
        {"64 workers, the machine", Limit::machine, 4.0 * kGiB, pricing(64.0, kGiB), ""},
        {"64 workers, address space", Limit::addressSpace, 4.0 * kGiB, pricing(64.0, kGiB), "the heaps"},
        // The stacks alone: 64 of them are 576 MiB of data.
        {"64 workers, data", Limit::data, 0.5 * kGiB, pricing(64.0, 0.0), "the stacks"},
    };
    for (const auto& c : cases) {
        FakeSystem system;
        TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1073741824 kB\n");  // 1 TiB
        std::unique_ptr<ProcessLimit> process;
        if (c.limit == Limit::machine) {
            TessrinTest::writeAll(system.sources.meminfo,
                                  "MemAvailable: " + std::to_string(static_cast<long>(c.room / 1024.0)) + " kB\n");
        } else if (c.limit == Limit::controlGroup) {
            TessrinTest::writeAll(system.sources.procCgroup, "0::/\n");
            system.file("/memory.max", std::to_string(static_cast<long>(c.room) + 1000000));
            system.file("/memory.current", "1000000");
        } else {
            system.sources.processLimits = true;
            process.reset(new ProcessLimit(c.limit == Limit::addressSpace ? RLIMIT_AS : RLIMIT_DATA, system, 2.0, c.room));
            if (!process->set()) GTEST_SKIP() << "the tests run under a process limit already";
        }
        const std::string error = TessrinTest::quietErrorOf([&] {
            const MemoryLimit::Scope pricing;
            for (const MemoryLimit::Need& need : c.needs) MemoryLimit::require(need, system.sources);
        });
        process.reset();
        if (*c.refused == '\0')
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_EQ(error.rfind(std::string("Exception ") + c.refused + " needs ", 0), 0u) << c.name << ": " << error;
    }
}

// What the process maps but keeps free is room under its address-space and
// data limits: the main heap's free top and its free pieces below the top
// for the blocks that fit them (read from the allocator's report). The
// thread heaps' reserved address space is none: every need is allocated by
// the thread that checks it.
TEST(MemoryLimit, StorageKeptForReuseIsRoomForTheNeedsThatReuseIt) {
    FakeSystem system;
    system.sources.reuse = true;
    system.sources.processLimits = true;
    system.sources.mallocInfo = system.dir.file("malloc-info");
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
    // 32 MiB of free pieces in the main heap: 100 of 16 KiB and three of 10
    // MiB (the sizes carry the allocator's flag bit); another heap's are
    // another thread's.
    TessrinTest::writeAll(system.sources.mallocInfo,
                          "<malloc version=\"1\">\n<heap nr=\"0\">\n<sizes>\n"
                          "  <size from=\"16385\" to=\"16385\" total=\"1638500\" count=\"100\"/>\n"
                          "  <size from=\"10485761\" to=\"10485761\" total=\"31457283\" count=\"3\"/>\n"
                          "</sizes>\n</heap>\n<heap nr=\"1\">\n<sizes>\n"
                          "  <size from=\"20971521\" to=\"20971521\" total=\"20971521\" count=\"1\"/>\n"
                          "</sizes>\n</heap>\n</malloc>\n");
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1073741824 kB\n");
    const ProcessLimit limit(RLIMIT_AS, system, 4.0, kGiB);
    if (!limit.set()) GTEST_SKIP() << "the tests run under an address-space limit already";
    const double top = static_cast<double>(::mallinfo2().keepcost);
    // Blocks of 32 KiB fill the large pieces (320 each), not the small ones,
    // and the top; so do blocks of 10 MiB, one a piece, far above the size
    // from which the allocator maps a block of its own; one block larger
    // than every piece fits the top alone.
    MemoryLimit::Need blocks{30.0 * kMiB / 8.0, 8.0, "blocks of 32 KiB"};
    blocks.blocks = {{960.0, 32.0 * 1024.0}};
    MemoryLimit::Need large{30.0 * kMiB / 8.0, 8.0, "blocks of 10 MiB"};
    large.blocks = {{3.0, 10.0 * kMiB}};
    const MemoryLimit::Need one{30.0 * kMiB / 8.0, 8.0, "one block"};
    const struct {
        const MemoryLimit::Need& need;
        double kept;
    } cases[] = {{blocks, 30.0 * kMiB + top}, {large, 30.0 * kMiB + top}, {one, top}};
    for (const auto& c : cases) {
        const double room = kGiB + c.kept;
        // Fits in the room with its storage; a MiB more is refused, naming it.
        EXPECT_NO_THROW(MemoryLimit::require(c.need, system.sources)) << c.need.what;
        MemoryLimit::Need more = c.need;
        more.count = (room + 2.0 * kMiB) / 8.0;
        const std::string error = TessrinTest::quietErrorOf([&] { MemoryLimit::require(more, system.sources); });
        EXPECT_EQ(error.rfind("Exception " + c.need.what + " needs ", 0), 0u) << error;
        if (c.kept >= kMiB) {
            EXPECT_NE(error.find(" GiB the process maps beyond the " + std::to_string(c.kept / kGiB).substr(0, 5)),
                      std::string::npos)
                << error;
        }
        // A need half a MiB under what the room with its storage holds with the margin fits.
        MemoryLimit::Need fits = c.need;
        fits.count = ((room - MemoryLimit::kMarginBytes) / (1.0 + MemoryLimit::kMarginShare) - 0.5 * kMiB) / 8.0;
        EXPECT_NO_THROW(MemoryLimit::require(fits, system.sources)) << c.need.what;
    }
    // The storage is taken once in a scope: blocks asked for twice take the
    // 30 MiB of pieces once (and the top).
    const std::string twice = TessrinTest::quietErrorOf([&] {
        const MemoryLimit::Scope pricing;
        MemoryLimit::Need half = blocks;
        half.count = (0.5 * kGiB + 30.0 * kMiB) / 8.0;
        half.blocks = {{half.count * 8.0 / (32.0 * 1024.0), 32.0 * 1024.0}};
        MemoryLimit::require(half, system.sources);
        half.count = (0.5 * kGiB + top + 2.0 * kMiB) / 8.0;
        MemoryLimit::require(half, system.sources);
    });
    EXPECT_EQ(twice.rfind("Exception blocks of 32 KiB needs ", 0), 0u) << twice;
    // In 15 MiB of room with the top, 20 MiB in blocks of 1 MiB fill
    // the pieces of 10 MiB; a need of 20 MiB that lists one block of 20 MiB
    // and ten of 1 MiB (it reuses some of them) is taken to need its largest,
    // which no piece holds.
    const long page = ::sysconf(_SC_PAGE_SIZE);
    TessrinTest::writeAll(system.sources.statm,
                          std::to_string(static_cast<long>((limit.limit() - 15.0 * kMiB + top) / page)) + " 1 1 1 0 1 0\n");
    MemoryLimit::Need small{20.0 * kMiB / 8.0, 8.0, "twenty blocks of 1 MiB"};
    small.blocks = {{20.0, kMiB}};
    EXPECT_NO_THROW(MemoryLimit::require(small, system.sources));
    MemoryLimit::Need largest{20.0 * kMiB / 8.0, 8.0, "a block of 20 MiB"};
    largest.blocks = {{10.0, kMiB}, {1.0, 20.0 * kMiB}};
    const std::string refused = TessrinTest::quietErrorOf([&] { MemoryLimit::require(largest, system.sources); });
    EXPECT_EQ(refused.rfind("Exception a block of 20 MiB needs ", 0), 0u) << refused;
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
        // What fits beside the others with the margin still passes.
        EXPECT_NO_THROW(need(0.03, "a scratch row"));
        // A need that fits what is left, but not with the margin of all the
        // needs (6 % of 1.98 GiB and 1 MiB), is refused, with both figures.
        const std::string margin = TessrinTest::quietErrorOf([&] { need(0.15, "the flows"); });
        EXPECT_EQ(margin.rfind("Exception the flows needs 0.15 GiB for 1.61061e+08 values (0.2698 GiB with the margin "
                               "kept for an estimate's error: 6 % of its computation's estimated needs and 1 MiB), more "
                               "than the 0.17 GiB this process may use (the memory available on this machine) beside "
                               "the 1.83 GiB its other needs take: ",
                               0),
                  0u)
            << margin;
    }
    EXPECT_NO_THROW(need(0.3, "after the pricing"));
    // Small needs add up too: a thousand of 16 MiB each exceed 2 GiB together.
    const MemoryLimit::Scope many;
    EXPECT_RAISES_STARTING(
        for (int i = 0; i < 1000; ++i) MemoryLimit::require(16.0 * 1024 * 1024, 1.0, "a block", system.sources),
        "Exception a block needs 0.0156");
}

// Under a process limit every need is checked, however small: an
// allocation fails there at any size. In 2 MiB of data room, 0.5 MiB fits
// with its margin and 1.5 MiB does not. Without one, small needs pass
// unchecked (a machine short of them ends the process, not the allocation)
// until a scope has measured its room.
TEST(MemoryLimit, SmallNeedsAreCheckedUnderAProcessLimit) {
    FakeSystem system;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1073741824 kB\n");
    system.sources.processLimits = true;
    {
        const ProcessLimit limit(RLIMIT_DATA, system, 2.0, 2.0 * kMiB);
        if (!limit.set()) GTEST_SKIP() << "the tests run under a data limit already";
        EXPECT_NO_THROW(MemoryLimit::require(0.5 * kMiB / 8.0, 8.0, "half a MiB", system.sources));
        const std::string refused = TessrinTest::quietErrorOf(
            [&] { MemoryLimit::require(1.5 * kMiB / 8.0, 8.0, "the grid (nTimeStepsPerYear 400)", system.sources); });
        EXPECT_EQ(refused.rfind("Exception the grid (nTimeStepsPerYear 400) needs 0.001465 GiB for 196608 values "
                                "(0.002529 GiB with the margin kept for an estimate's error: 6 % of its "
                                "computation's estimated needs and 1 MiB), more than the 0.001953 GiB this process may use "
                                "(the data-segment limit of ",
                                0),
                  0u)
            << refused;
    }
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 2048 kB\n");
    system.sources.processLimits = false;
    EXPECT_NO_THROW(MemoryLimit::require(10.0 * kMiB, 1.0, "ten MiB", system.sources));
    const MemoryLimit::Scope pricing;
    EXPECT_RAISES_STARTING(MemoryLimit::require(20.0 * kMiB, 1.0, "twenty MiB", system.sources),
                           "Exception twenty MiB needs ");
    EXPECT_RAISES_STARTING(MemoryLimit::require(1.0 * kMiB, 1.0, "one MiB", system.sources),
                           "Exception one MiB needs ");
}

// A need counted in other things than values says what they are, and
// what to change where it is refused.
TEST(MemoryLimit, ARefusalNamesWhatItCountsAndWhatToChange) {
    FakeSystem system;
    TessrinTest::writeAll(system.sources.meminfo, "MemAvailable: 1048576 kB\n");  // 1 GiB
    MemoryLimit::Need heaps{7.0, 64.0 * kMiB, "the heaps of 7 new worker threads (maxNumThreads 8)",
                            MemoryLimit::Kind::block};
    heaps.unit = "heaps";
    heaps.nextStep = "use fewer threads (maxNumThreads)";
    MemoryLimit::Need more = heaps;
    more.count = 17.0;
    EXPECT_NO_THROW(MemoryLimit::require(heaps, system.sources));
    EXPECT_EQ(TessrinTest::messageOf([&] {
                  TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
                  MemoryLimit::require(more, system.sources);
              }),
              "Exception the heaps of 7 new worker threads (maxNumThreads 8) needs 1.062 GiB for 17 heaps, more than "
              "the 1 GiB this process may use (the memory available on this machine); use fewer threads "
              "(maxNumThreads)");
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
