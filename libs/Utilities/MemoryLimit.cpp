#include "Utilities/MemoryLimit.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <utility>
#include <vector>

#include "Utilities/ControlGroups.h"
#include "Utilities/Exception.h"
#include "Utilities/HeapStorage.h"

namespace Zureduzad {
namespace Utilities {

// One limit the process is under: the room it leaves, and what sets it.
// The address-space and data limits keep their figures apart, so that the
// storage a need reuses can be told beside what the process uses.
struct MemoryLimitBound {
    bool known = false;
    MemoryLimit::Room room;
    double limit = 0.0, used = 0.0;
    const char* limitName = nullptr;
    const char* usedName = nullptr;
};

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr double kMiB = 1024.0 * 1024.0;
// Needs up to this size (with those before them in the scope) are not worth
// reading the system's files for where no process limit applies: a machine
// or a control group short of a few megabytes does not fail the allocation
// but ends the process (the kernel's out-of-memory killer) in any case.
// Under an address-space or a data limit, where an allocation of any size
// fails, every need is checked.
constexpr double kSmallNeed = 16.0 * kMiB;

// The scope that counts the needs of this thread, if any.
thread_local MemoryLimit::Scope* memoryLimitScope = nullptr;
// Read when a scope opens, so that the C++ runtime makes its exception
// state for the thread then.
thread_local volatile int memoryLimitExceptionState = 0;

// A count written as decimal digits, at most 18 of them (cgroup v1 writes "no
// limit" as a number near 2^63, v2 as "max"); false for anything else.
bool memoryLimitCount(const std::string& text, double& value) {
    if (text.empty() || text.size() > 18) return false;
    double v = 0.0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = 10.0 * v + static_cast<double>(c - '0');
    }
    value = v;
    return true;
}

// The first word of a file, as a count.
bool memoryLimitFileCount(const std::string& path, double& value) {
    std::ifstream in(path);
    std::string word;
    return in >> word && memoryLimitCount(word, value);
}

// The count after `key` on the first line that starts with it ("key value").
bool memoryLimitKeyedCount(const std::string& path, const std::string& key, double& value) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, second;
        if (!(words >> first) || first != key) continue;
        return words >> second && memoryLimitCount(second, value);
    }
    return false;
}

// Bytes in GiB, with four significant digits (every digit before the point
// when there are more) and `extra` digits beyond, never in exponent form up to
// a trillion GiB; trailing zeros are dropped.
std::string memoryLimitGiB(double bytes, int extra = 0) {
    const double gib = bytes / kGiB;
    std::ostringstream out;
    if (!std::isfinite(gib) || std::fabs(gib) >= 1e12) {
        out.precision(4 + extra);
        out << gib;
        return out.str();
    }
    const int magnitude = gib > 0.0 ? static_cast<int>(std::floor(std::log10(gib))) : 0;
    out.setf(std::ios::fixed);
    out.precision(std::max(0, 3 - magnitude) + extra);
    out << gib;
    std::string text = out.str();
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Two sizes set side by side, with as many digits as make two different
// sizes read differently.
std::pair<std::string, std::string> memoryLimitGiBPair(double first, double second) {
    std::pair<std::string, std::string> texts;
    for (int extra = 0; extra <= 12; ++extra) {
        texts = {memoryLimitGiB(first, extra), memoryLimitGiB(second, extra)};
        if (texts.first != texts.second || first == second) break;
    }
    return texts;
}

void memoryLimitTake(MemoryLimitBound& least, double bytes, const std::string& source) {
    if (!(bytes >= 0.0)) bytes = 0.0;
    if (least.known && !(bytes < least.room.bytes)) return;
    least.room.bytes = bytes;
    least.room.source = source;
    least.known = true;
}

// What the groups from the process's own group up to the root of the
// hierarchy mounted at `mount` leave to it.
void memoryLimitHierarchy(MemoryLimitBound& least, const std::string& mount, const std::string& path,
                          const char* limitFile, const char* usageFile, const char* inactiveKey) {
    std::string group = path;
    while (!group.empty() && group.back() == '/') group.pop_back();
    // Inside a container's own cgroup namespace the group's path may name a
    // folder the container cannot see; its root is then the group itself.
    struct stat folder;
    if (::stat((mount + group).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) group.clear();
    for (;;) {
        const std::string dir = mount + group;
        double limit = 0.0, usage = 0.0;
        if (memoryLimitFileCount(dir + "/" + limitFile, limit) && memoryLimitFileCount(dir + "/" + usageFile, usage)) {
            double inactive = 0.0;
            if (!memoryLimitKeyedCount(dir + "/memory.stat", inactiveKey, inactive)) inactive = 0.0;
            const double used = usage > inactive ? usage - inactive : 0.0;
            const auto gib = memoryLimitGiBPair(limit, used);
            memoryLimitTake(least, limit > used ? limit - used : 0.0,
                            "the limit of " + gib.first + " GiB of the control group " +
                                (group.empty() ? std::string("/") : group) + " less the " + gib.second +
                                " GiB it uses");
        }
        if (group.empty()) break;
        const std::size_t slash = group.rfind('/');
        group.erase(slash == std::string::npos ? 0 : slash);
    }
}

constexpr std::size_t kLimitKinds = 4;

std::size_t memoryLimitIndex(MemoryLimit::Limit limit) { return static_cast<std::size_t>(limit); }

// Whether this thread is the process's first, which alone allocates from the
// main heap.
bool memoryLimitMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// The process's own address-space and data limits less what it maps and
// what it holds of data.
void memoryLimitProcess(std::array<MemoryLimitBound, kLimitKinds>& bounds, const MemoryLimit::Sources& sources) {
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    double mapped = 0.0, data = 0.0;
    std::ifstream statm(sources.statm);
    std::string size, resident, shared, text, lib, dataPages;
    if (statm >> size >> resident >> shared >> text >> lib >> dataPages && pageSize > 0) {
        if (memoryLimitCount(size, mapped)) mapped *= static_cast<double>(pageSize);
        if (memoryLimitCount(dataPages, data)) data *= static_cast<double>(pageSize);
    }
    const struct {
        MemoryLimit::Limit kind;
        int resource;
        double used;
        const char* limitName;
        const char* usedName;
    } limits[] = {{MemoryLimit::Limit::addressSpace, RLIMIT_AS, mapped, "the address-space limit of ",
                   " GiB the process maps"},
                  {MemoryLimit::Limit::data, RLIMIT_DATA, data, "the data-segment limit of ",
                   " GiB of data the process holds"}};
    for (const auto& l : limits) {
        struct rlimit r;
        if (::getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
        MemoryLimitBound& bound = bounds[memoryLimitIndex(l.kind)];
        bound.known = true;
        bound.limit = static_cast<double>(r.rlim_cur);
        bound.used = l.used;
        bound.limitName = l.limitName;
        bound.usedName = l.usedName;
    }
}

// The room of a process limit beside `kept` bytes of storage that the
// process maps but keeps free for the need, and what sets it.
MemoryLimit::Room memoryLimitProcessRoom(const MemoryLimitBound& bound, double kept) {
    kept = std::min(std::max(0.0, kept), bound.used);
    const double used = bound.used - kept;
    const auto gib = memoryLimitGiBPair(bound.limit, used);
    // Storage below a megabyte changes no figure worth naming.
    const std::string beyond =
        kept >= kMiB ? " beyond the " + memoryLimitGiB(kept) + " GiB it keeps for reuse" : std::string();
    return {bound.limit > used ? bound.limit - used : 0.0,
            bound.limitName + gib.first + " GiB less the " + gib.second + bound.usedName + beyond};
}

// What the storage kept for reuse holds of a need, under the address-space
// and under the data limit.
struct MemoryLimitReuse {
    double addressSpace = 0.0, data = 0.0;
};

// The bytes of a need's blocks that the free pieces of `heap` hold, taken
// from them: the largest blocks first, as they fit the fewest pieces. The
// groups count up to the need's bytes, the largest first, so that a need
// smaller than its groups (one that reuses some of its blocks) is taken to
// need its largest; the bytes beyond the groups are one block.
double memoryLimitInPieces(const MemoryLimit::Need& need, double bytes, HeapStorage& heap) {
    const auto larger = [](const MemoryLimit::Blocks& a, const MemoryLimit::Blocks& b) { return a.bytes > b.bytes; };
    std::vector<MemoryLimit::Blocks> groups;
    for (const MemoryLimit::Blocks& g : need.blocks)
        if (g.count > 0.0 && g.bytes > 0.0) groups.push_back(g);
    std::sort(groups.begin(), groups.end(), larger);
    double rest = bytes;
    for (MemoryLimit::Blocks& g : groups) {
        g.count = std::min(g.count, std::floor(rest / g.bytes));
        rest -= g.count * g.bytes;
    }
    if (rest > 0.0) groups.push_back({1.0, rest});
    std::stable_sort(groups.begin(), groups.end(), larger);
    double placed = 0.0;
    for (const MemoryLimit::Blocks& g : groups) placed += heap.fitInPieces(g.count, g.bytes, true);
    return placed;
}

}  // namespace

// What a scope measured at its first large need, and what its needs hold of
// each limit and of the storage kept for reuse.
struct MemoryLimit::Scope::Ledger {
    bool measured = false;
    std::array<MemoryLimitBound, kLimitKinds> bounds;
    // The storage the allocator keeps free, less what the needs take of it.
    HeapStorage heap;
    bool reuse = false, mainThread = false;
    std::array<double, kLimitKinds> held{};
    // Of what the needs hold, the heap blocks: estimates, checked with a margin.
    std::array<double, kLimitKinds> estimated{};

    void measure(const Sources& sources);
    MemoryLimitReuse reuseFor(const Need& need, bool take);
    // The room a need finds under one limit beside what the needs before it
    // hold; unknown limits leave it unset.
    bool roomFor(std::size_t limit, const MemoryLimitReuse& reuse, Room& room) const;
    // Whether needs of `total` bytes in all pass without a look at the room.
    bool unchecked(double total, const Sources& sources) const;
    // Checks a need beside `before` bytes of others and holds it.
    void check(const Need& need, double before, const Sources& sources);
};

void MemoryLimit::Scope::Ledger::measure(const Sources& sources) {
    measured = true;
    MemoryLimitBound& machine = bounds[memoryLimitIndex(Limit::machine)];
    double kb = 0.0;
    if (memoryLimitKeyedCount(sources.meminfo, "MemAvailable:", kb))
        memoryLimitTake(machine, kb * 1024.0, "the memory available on this machine");
    if (sources.processLimits) memoryLimitProcess(bounds, sources);
    const bool limited = bounds[memoryLimitIndex(Limit::addressSpace)].known ||
                         bounds[memoryLimitIndex(Limit::data)].known;
    // Read only under a limit: it takes the allocator's locks.
    reuse = sources.reuse && limited;
    if (reuse) {
        heap = HeapStorage::read(sources.maps, sources.mallocInfo);
        mainThread = memoryLimitMainThread();
    }
    MemoryLimitBound& group = bounds[memoryLimitIndex(Limit::controlGroup)];
    for (const ControlGroup& g : readControlGroups(sources.procCgroup)) {
        if (g.hierarchy == "0" && g.controllers.empty()) {
            memoryLimitHierarchy(group, sources.cgroupRoot, g.path, "memory.max", "memory.current", "inactive_file");
            continue;
        }
        std::istringstream names(g.controllers);
        std::string name;
        while (std::getline(names, name, ','))
            if (name == "memory") {
                memoryLimitHierarchy(group, sources.cgroupRoot + "/memory", g.path, "memory.limit_in_bytes",
                                     "memory.usage_in_bytes", "total_inactive_file");
                break;
            }
    }
    bool known = false;
    for (const MemoryLimitBound& bound : bounds) known = known || bound.known;
    if (!known && physicalBytes() > 0.0) memoryLimitTake(machine, physicalBytes(), "the physical memory of this machine");
}

MemoryLimitReuse MemoryLimit::Scope::Ledger::reuseFor(const Need& need, bool take) {
    MemoryLimitReuse found;
    const double bytes = need.count * need.bytesPerValue;
    // Every need is allocated by the thread that checks it, before any
    // worker of a thread pool runs: only the main thread's heap is room.
    if (!reuse || need.kind != Kind::block || !(bytes > 0.0) || !mainThread) return found;
    // Of the main heap the free pieces below its top, for the blocks that fit
    // them, and its top, which grows into a block of any size.
    HeapStorage trial;
    HeapStorage& storage = take ? heap : (trial = heap);
    const double inPieces = memoryLimitInPieces(need, bytes, storage);
    const double onTop = std::min(storage.top, bytes - inPieces);
    if (take) heap.top -= onTop;
    found.addressSpace = found.data = inPieces + onTop;
    return found;
}

bool MemoryLimit::Scope::Ledger::roomFor(std::size_t limit, const MemoryLimitReuse& reuse, Room& room) const {
    const MemoryLimitBound& bound = bounds[limit];
    if (!bound.known) return false;
    if (bound.limitName) {
        room = memoryLimitProcessRoom(
            bound, limit == memoryLimitIndex(Limit::addressSpace) ? reuse.addressSpace : reuse.data);
    } else {
        room = bound.room;
    }
    return true;
}

double MemoryLimit::physicalBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0.0;
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

MemoryLimit::Room MemoryLimit::available() { return available(Sources()); }

MemoryLimit::Room MemoryLimit::available(const Sources& sources) {
    // The room of a block of any size that the thread allocates.
    Scope::Ledger ledger;
    ledger.measure(sources);
    const MemoryLimitReuse reuse = ledger.reuseFor({1.0, std::numeric_limits<double>::max(), ""}, false);
    MemoryLimitBound least;
    for (std::size_t limit = 0; limit < kLimitKinds; ++limit) {
        Room room;
        if (ledger.roomFor(limit, reuse, room)) memoryLimitTake(least, room.bytes, room.source);
    }
    return least.room;
}

double MemoryLimit::charge(const Need& need, Limit limit) {
    const double bytes = need.count * need.bytesPerValue;
    switch (need.kind) {
        case Kind::reservedHeap:
            return limit == Limit::addressSpace ? bytes : 0.0;
        case Kind::stack:
            return limit == Limit::addressSpace || limit == Limit::data ? bytes : std::min(bytes, need.touchedBytes);
        case Kind::block:
            break;
    }
    return bytes;
}

double MemoryLimit::threadHeapBytes() { return HeapStorage::kThreadHeapBytes; }

double MemoryLimit::threadHeapsBytes(double threads) {
    const double more = std::max(0.0, HeapStorage::arenaLimit() - static_cast<double>(HeapStorage::processArenas()));
    return std::min(std::max(0.0, threads), more) * HeapStorage::kThreadHeapBytes;
}

double MemoryLimit::heapBlockBytes(double bytes) {
    // A header word before the block, the whole rounded up to 16 bytes, and
    // never less than the smallest block of 32.
    return std::max(32.0, 16.0 * std::ceil((bytes + 8.0) / 16.0));
}

void MemoryLimit::require(double count, double bytesPerValue, const std::string& what) {
    require(Need{count, bytesPerValue, what}, Sources());
}

void MemoryLimit::require(double count, double bytesPerValue, const std::string& what, const Sources& sources) {
    require(Need{count, bytesPerValue, what}, sources);
}

void MemoryLimit::require(const Need& need) { require(need, Sources()); }

void MemoryLimit::require(const Need& need, const Sources& sources) {
    const double bytes = need.count * need.bytesPerValue;
    if (need.kind == Kind::block)
        ZUR_LOG(DEBUG) << "MemoryLimit: " << need.what << " is estimated at " << std::fixed << std::setprecision(0)
                       << bytes << " bytes";
    else
        ZUR_LOG(DEBUG) << "MemoryLimit: " << need.what << " takes " << std::fixed << std::setprecision(0) << bytes
                       << " bytes of address space";
    check_(need, sources);
}

void MemoryLimit::requireBeyondKept(double count, double raised, double bytesPerValue, const std::string& what) {
    const double bytes = count * bytesPerValue;
    const double raisedBytes = raised > 0.0 ? std::min(raised * bytesPerValue, bytes) : 0.0;
    ZUR_LOG(DEBUG) << "MemoryLimit: " << what << " is estimated at " << std::fixed << std::setprecision(0)
                   << raisedBytes << " bytes beyond storage kept from an earlier computation, which it needs "
                   << bytes - raisedBytes << " bytes more than for a while";
    check_(Need{count, bytesPerValue, what}, Sources());
}

namespace {

// The error for a need that takes `bytes` (count values) of a limit whose
// room, beside `before` bytes of other needs, leaves `left`. Where the need
// alone fits what is left and only the margin does not, the figure with the
// margin (`margined`) is given beside it.
[[noreturn]] void memoryLimitRefuse(double bytes, double margined, const MemoryLimit::Need& need, double before,
                                    const MemoryLimit::Room& room, double left) {
    const auto gib = memoryLimitGiBPair(bytes, left);
    std::ostringstream margin, besides;
    if (bytes <= left) {
        margin << " (" << memoryLimitGiBPair(margined, left).first << " GiB with the margin kept for an estimate's error: "
               << MemoryLimit::kMarginShare * 100.0 << " % of its computation's estimated needs and "
               << MemoryLimit::kMarginBytes / kMiB << " MiB)";
    }
    // Needs below a megabyte change no figure worth naming.
    if (before >= kMiB) besides << " beside the " << memoryLimitGiB(before) << " GiB its other needs take";
    ZUR_THROW(need.what << " needs " << gib.first << " GiB for " << need.count << " " << need.unit << margin.str()
                        << ", more than the " << gib.second << " GiB this process may use ("
                        << (room.source.empty() ? std::string("nothing says how much") : room.source) << ")"
                        << besides.str() << (need.nextStep.empty() ? std::string() : "; " + need.nextStep));
}

// Whether the process runs under an address-space or a data limit, which
// fails an allocation of any size beyond it.
bool memoryLimitProcessLimited(const MemoryLimit::Sources& sources) {
    if (!sources.processLimits) return false;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit r;
        if (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY) return true;
    }
    return false;
}

}  // namespace

bool MemoryLimit::Scope::Ledger::unchecked(double total, const Sources& sources) const {
    return !measured && total <= kSmallNeed && !memoryLimitProcessLimited(sources);
}

// The steps of one need beside the needs the ledger holds (`before` bytes
// in all): it passes unchecked while they are all small and no process limit
// applies, when nothing says how much memory there is (the allocation itself
// is then left to tell; a count that is not a number is refused still) or
// when, with the margin, they fit under every limit in the room, counting
// the storage kept for reuse that it takes; it is refused otherwise, under
// the limit that leaves the least. The room is measured at the first need
// checked. A need granted is held: its charge less what it reuses.
void MemoryLimit::Scope::Ledger::check(const Need& need, double before, const Sources& sources) {
    const double bytes = need.count * need.bytesPerValue;
    std::array<double, kLimitKinds> charges{};
    for (std::size_t limit = 0; limit < kLimitKinds; ++limit)
        charges[limit] = charge(need, static_cast<Limit>(limit));
    const bool skip = unchecked(before + bytes, sources);
    if (!skip) {
        if (!measured) measure(sources);
        const MemoryLimitReuse reuse = reuseFor(need, false);
        bool known = false, refused = false;
        Room worst;
        double worstLeft = 0.0, worstMargined = 0.0;
        std::size_t worstLimit = 0;
        for (std::size_t limit = 0; limit < kLimitKinds; ++limit) {
            Room room;
            if (!roomFor(limit, reuse, room)) continue;
            known = true;
            const double left = room.bytes > held[limit] ? room.bytes - held[limit] : 0.0;
            const double blocks = estimated[limit] + (need.kind == Kind::block ? charges[limit] : 0.0);
            const double margined = charges[limit] + withMargin(blocks) - blocks;
            const bool fits = !(charges[limit] > 0.0) || margined <= left;
            if ((fits && !std::isnan(charges[limit])) || (refused && !(left < worstLeft))) continue;
            refused = true;
            worst = room;
            worstLeft = left;
            worstMargined = margined;
            worstLimit = limit;
        }
        if (!known && std::isnan(bytes)) memoryLimitRefuse(bytes, bytes, need, before, Room(), 0.0);
        if (refused) memoryLimitRefuse(charges[worstLimit], worstMargined, need, held[worstLimit], worst, worstLeft);
    }
    const MemoryLimitReuse taken = skip || !measured ? MemoryLimitReuse() : reuseFor(need, true);
    for (std::size_t limit = 0; limit < kLimitKinds; ++limit) {
        const double reused = limit == memoryLimitIndex(Limit::addressSpace) ? taken.addressSpace
                              : limit == memoryLimitIndex(Limit::data)       ? taken.data
                                                                             : 0.0;
        if (!(charges[limit] > 0.0)) continue;
        held[limit] += std::max(0.0, charges[limit] - reused);
        if (need.kind == Kind::block) estimated[limit] += std::max(0.0, charges[limit] - reused);
    }
}

void MemoryLimit::check_(const Need& need, const Sources& sources) {
    Scope* scope = memoryLimitScope;
    if (!scope) {
        Scope::Ledger ledger;
        ledger.check(need, 0.0, sources);
        return;
    }
    scope->ledger_->check(need, scope->held_, sources);
    // A need refused is not held; one granted is, until the scope ends.
    const double bytes = need.count * need.bytesPerValue;
    if (bytes > 0.0) scope->held_ += bytes;
}

void MemoryLimit::requireAll(const std::vector<Need>& needs) {
    // The steps check_ takes for each need in turn, on a copy of the scope's
    // count; the room is measured for the scope.
    Scope* scope = memoryLimitScope;
    Scope::Ledger none;
    Scope::Ledger& ledger = scope ? *scope->ledger_ : none;
    double held = scope ? scope->held_ : 0.0;
    double total = held;
    for (const Need& need : needs) total += need.count * need.bytesPerValue;
    if (!ledger.unchecked(total, Sources()) && !ledger.measured) ledger.measure(Sources());
    Scope::Ledger trial = ledger;
    for (const Need& need : needs) {
        trial.check(need, held, Sources());
        const double bytes = need.count * need.bytesPerValue;
        if (bytes > 0.0) held += bytes;
    }
}

MemoryLimit::Scope::Scope() {
    // The thread-local data of this library (the scope's pointer) and of the
    // C++ runtime (its exception state) are made now, before the needs are
    // allocated: made later, when the memory may have run out, their failure
    // ends the process instead of raising an error.
    // (A pure function: its value is kept so that the call is made.)
    memoryLimitExceptionState = std::uncaught_exceptions();
    if (memoryLimitScope) return;
    ledger_.reset(new Ledger());
    counting_ = true;
    memoryLimitScope = this;
}

MemoryLimit::Scope::~Scope() {
    if (counting_) memoryLimitScope = nullptr;
}

}  // namespace Utilities
}  // namespace Zureduzad
