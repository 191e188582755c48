// The memory that one computation may ask for. Sizes read from parameters or
// files (grid points, paths, time steps) are checked against it before
// anything is allocated, so that a size the process cannot hold is refused
// with its name instead of ending in a bare allocation failure after a long
// wait.
#pragma once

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
        // Whether the process's own address-space and data limits count.
        bool processLimits = true;
        // Whether what the process maps but keeps free for reuse counts as
        // room under those limits (see reusable).
        bool reuse = true;
    };

    // The memory this process may still use, in bytes, and what sets it.
    struct Room {
        double bytes = 0.0;
        // What sets it, e.g. "the memory available on this machine"; empty
        // when nothing says.
        std::string source;
    };

    // What the process maps but keeps free for its next computations, in
    // bytes, counted as room under the process's address-space limit (all
    // of it) and data limit (less the thread heaps' reserved but
    // inaccessible space), so that a computation that fitted once fits again
    // on the storage the first one left. Any allocation of the thread may
    // reuse the free top of the main heap; only the thread pools' workers
    // reuse the thread heaps' reserved address space (less the blocks in use
    // in the heaps) and the idle workers' stacks (see keep), which are
    // therefore room only for work those workers do (see PoolWork).
    struct Reusable {
        double addressSpace = 0.0;
        double data = 0.0;
        double poolAddressSpace = 0.0;
        double poolData = 0.0;
    };
    static Reusable reusable(const Sources& sources);
    // Storage an owner keeps mapped for its own reuse (the idle workers of
    // a thread pool), in bytes: added when kept, taken off (bytes < 0) when
    // reused or given back. A need that the owner then meets from it is
    // checked like any other, against the room this frees.
    static void keep(double bytes);
    static double kept();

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
    // The same for `bytes` of address space that are mapped rather than
    // filled (thread stacks): checked alike, but not logged as an estimate
    // of the memory held.
    static void requireAddressSpace(double bytes, const std::string& what);

    // One need of a computation: count values of bytesPerValue bytes each,
    // named by what, as require takes them.
    struct Need {
        double count = 0.0;
        double bytesPerValue = 0.0;
        std::string what;
    };
    // Checks needs that are allocated later, in this order, before any of
    // them is: raises the error that require would raise for the first of
    // them that the room cannot hold beside those before it (and beside the
    // needs already held in the thread's scope). Nothing is logged or held:
    // each need is asked for again, with require, when it is allocated.
    static void requireAll(const std::vector<Need>& needs);

    // While a PoolWork lives on a thread, the needs checked there are those
    // of work that the thread pools' workers do (a path generator's shares):
    // the storage the workers keep is room for them. Elsewhere it is not: an
    // allocation of the thread itself (a grid of a PDE solve) never lands in
    // another thread's heap or stack, and needs fresh address space beside
    // them. Open it before the needs' scope measures its room.
    class PoolWork {
    public:
        PoolWork();
        ~PoolWork();
        PoolWork(const PoolWork&) = delete;
        PoolWork& operator=(const PoolWork&) = delete;
    };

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
        bool counting_ = false;
        bool measured_ = false;
        double held_ = 0.0;
        Room room_;
    };

    // The address space that the allocator reserves for the heap of a
    // thread's own, at the thread's first allocation.
    static double threadHeapBytes();

    // What a heap block asked for with `bytes` bytes occupies, the
    // allocator's own header and rounding included: what many small blocks
    // (one per path) cost beside their contents.
    static double heapBlockBytes(double bytes);

private:
    static void check_(double bytes, double count, const std::string& what, const Sources& sources);
    // The room of the thread's scope (measured once, at its first large
    // need), or the room measured now outside a scope.
    static Room room_(const Sources& sources);
};

}  // namespace Utilities
}  // namespace Zureduzad
