// The memory that one computation may ask for. Sizes read from parameters or
// files (grid points, paths, time steps) are checked against it before
// anything is allocated, so that a size the process cannot hold is refused
// with its name instead of ending in a bare allocation failure after a long
// wait.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Zureduzad {
namespace Utilities {

class MemoryLimit {
public:
    // Where the figures are read from; the defaults are the system's own.
    // Tests point them at files of their own.
    struct Sources {
        std::string meminfo = "/proc/meminfo";
        std::string statm = "/proc/self/statm";
        std::string procCgroup = "/proc/self/cgroup";
        std::string cgroupRoot = "/sys/fs/cgroup";
        std::string maps = "/proc/self/maps";
        // A file holding the allocator's report (malloc_info's text); empty
        // for the allocator's own.
        std::string mallocInfo;
        // Whether the process's own address-space and data limits count.
        bool processLimits = true;
        // Whether what the process maps but keeps free for reuse counts as
        // room under those limits (see Need).
        bool reuse = true;
    };

    // The memory this process may use, in bytes, and what sets it.
    struct Room {
        double bytes = 0.0;
        // What sets it, e.g. "the memory available on this machine"; empty
        // when nothing says.
        std::string source;
    };

    // The kinds of limit on the memory of a process.
    enum class Limit {
        machine,       // the memory available on the machine (MemAvailable)
        controlGroup,  // a control group's (a container's) memory limit
        addressSpace,  // RLIMIT_AS: all the process maps
        data,          // RLIMIT_DATA: what it maps writable and private
    };

    // How a need takes memory, which decides the limits it is charged to.
    enum class Kind {
        // Heap blocks, filled: charged to every limit. Under the process's
        // limits the storage the allocator keeps free is room for them: the
        // main heap's free top for blocks of the thread that allocates from
        // it, its free pieces below the top for the blocks that fit them
        // (the allocator takes a block of any size from a free piece before
        // it maps one), and the thread heaps' reserved space for blocks of
        // the thread pool's workers.
        block,
        // Address space reserved without access (a thread's heap until it
        // is used): charged to the address-space limit only.
        reservedHeap,
        // Mapped writable (a thread's stack): charged to the address-space
        // and data limits in full, to the machine's and a control group's
        // memory only as far as it is touched (touchedBytes).
        stack,
    };

    // Heap blocks of one size: `count` of `bytes` bytes each.
    struct Blocks {
        double count = 0.0;
        double bytes = 0.0;
    };

    // One need of a computation: count values of bytesPerValue bytes each,
    // named by what, as require takes them, and how it takes memory.
    struct Need {
        double count = 0.0;
        double bytesPerValue = 0.0;
        std::string what;
        Kind kind = Kind::block;
        // Of a block need: how its bytes lie in heap blocks, in groups of
        // blocks of one size (as heapBlockBytes gives them: one per path, or
        // one per vector along the paths); the bytes beyond the groups lie in
        // one block. A free piece of the heap holds the blocks that fit it.
        std::vector<Blocks> blocks{};
        // Of a stack: the bytes of it that are touched.
        double touchedBytes = 0.0;
        // What one of the count is, as a refusal names them ("for 3 stacks").
        std::string unit = "values";
        // What to change where the need is refused, beside its sizes (which
        // `what` names), as a refusal ends ("; use fewer threads ...").
        std::string nextStep{};
    };

    // The bytes a need takes from a limit of the kind, before any storage
    // kept for reuse is counted.
    static double charge(const Need& need, Limit limit);

    // The margin kept for what an estimate leaves out (up to some 5 % under
    // its peak; the allocator grows in steps): needs of a limit whose heap
    // blocks (estimates; stacks and heaps reserved are exact) come to `bytes`
    // are granted when withMargin(bytes) fits beside the exact rest.
    static constexpr double kMarginShare = 0.06;
    static constexpr double kMarginBytes = 1024.0 * 1024.0;
    static double withMargin(double bytes) { return bytes * (1.0 + kMarginShare) + kMarginBytes; }

    // The machine's physical memory in bytes; 0 when the system does not say.
    static double physicalBytes();
    // The least of the memory available on the machine (MemAvailable), the
    // address-space and data limits less what the process maps, and, for its
    // control group and each group above it with a limit, the limit less what
    // the group uses (file pages the kernel can drop count as free). The
    // physical memory when none of them can be read.
    static Room available();
    static Room available(const Sources& sources);
    // Raises, with `what` (the names and values of the sizes that set the
    // count), when count values of bytesPerValue bytes each exceed the memory
    // this process may use, giving both figures. The count is a double, so
    // that a product of sizes cannot wrap around.
    static void require(double count, double bytesPerValue, const std::string& what);
    static void require(double count, double bytesPerValue, const std::string& what, const Sources& sources);
    // As require, for a computation that reuses storage an earlier one on
    // this thread kept (which the process already uses): `count` values of
    // new memory beyond that storage are checked, and only the `raised` of
    // them that go beyond the peak the thread's earlier computations
    // reached are logged as the estimate (the rest reach that peak again).
    // A second pricing thus needs the room that a first one in a fresh
    // process needed.
    static void requireBeyondKept(double count, double raised, double bytesPerValue, const std::string& what);
    // As require, for a need of any kind: logged as an estimate of the
    // memory held when it is a block need.
    static void require(const Need& need);
    static void require(const Need& need, const Sources& sources);

    // Checks needs that are allocated later, in this order, before any of
    // them is: raises the error that require would raise for the first of
    // them that the room cannot hold beside those before it (and beside the
    // needs already held in the thread's scope). Nothing is logged or held:
    // each need is asked for again, with require, when it is allocated.
    static void requireAll(const std::vector<Need>& needs);

    // While a Scope lives on a thread, the needs asked for there are checked
    // together, as one computation holds them at once: each against the room
    // measured at the scope's first large need, less all needs asked for in
    // the scope before it. A scope opened inside another leaves the count to
    // the outer one.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // The bytes asked for in the scope so far.
        double held() const { return held_; }

    private:
        friend class MemoryLimit;
        struct Ledger;
        friend struct Ledger;
        bool counting_ = false;
        double held_ = 0.0;
        std::unique_ptr<Ledger> ledger_;
    };

    // The address space that the allocator reserves for the heap of a
    // thread's own, at the thread's first allocation.
    static double threadHeapBytes();
    // The address space that the allocator reserves for the heaps of
    // `threads` new threads: one each, as long as it makes more heaps (at
    // most eight for each processor); threads beyond share them.
    static double threadHeapsBytes(double threads);

    // What a heap block asked for with `bytes` bytes occupies, the
    // allocator's own header and rounding included: what many small blocks
    // (one per path) cost beside their contents.
    static double heapBlockBytes(double bytes);

private:
    static void check_(const Need& need, const Sources& sources);
};

}  // namespace Utilities
}  // namespace Zureduzad
