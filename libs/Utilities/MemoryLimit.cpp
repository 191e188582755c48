#include "Utilities/MemoryLimit.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace Zureduzad {
namespace Utilities {

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
// Needs up to this size are not worth reading the system's files for: a
// machine short of a few megabytes fails in any case.
constexpr double kSmallNeed = 16.0 * 1024.0 * 1024.0;

// The scope that counts the needs of this thread, if any.
thread_local MemoryLimit::Scope* memoryLimitScope = nullptr;
// Read when a scope opens, so that the C++ runtime makes its exception
// state for the thread then.
thread_local volatile int memoryLimitExceptionState = 0;
// The PoolWork objects alive on this thread.
thread_local int memoryLimitPoolWork = 0;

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

void memoryLimitTake(MemoryLimit::Room& least, bool& known, double bytes, const std::string& source) {
    if (!(bytes >= 0.0)) bytes = 0.0;
    if (known && !(bytes < least.bytes)) return;
    least.bytes = bytes;
    least.source = source;
    known = true;
}

// What the groups from the process's own group up to the root of the
// hierarchy mounted at `mount` leave to it.
void memoryLimitHierarchy(MemoryLimit::Room& least, bool& known, const std::string& mount, const std::string& path,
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
            memoryLimitTake(least, known, limit > used ? limit - used : 0.0,
                            "the limit of " + gib.first + " GiB of the control group " +
                                (group.empty() ? std::string("/") : group) + " less the " + gib.second +
                                " GiB it uses");
        }
        if (group.empty()) break;
        const std::size_t slash = group.rfind('/');
        group.erase(slash == std::string::npos ? 0 : slash);
    }
}

// The bytes that owners keep for reuse (MemoryLimit::keep).
std::atomic<double> memoryLimitKept{0.0};

// The address space of each heap the allocator makes for threads other than
// the first: reserved whole, made accessible as it grows, and aligned to its
// size (glibc's HEAP_MAX_SIZE on a 64-bit system).
constexpr double kThreadHeapBytes = 64.0 * 1024.0 * 1024.0;

// What /proc/self/maps says of the allocator's heaps: the main heap's size,
// the thread heaps' reserved address space and the part of it not yet made
// accessible. A thread heap is the run of anonymous mappings from an
// aligned start to the end of an inaccessible mapping one heap size above
// it (a heap made accessible whole is not told from other mappings, and not
// counted).
struct MemoryLimitHeaps {
    double main = 0.0, threads = 0.0, inaccessible = 0.0;
};

MemoryLimitHeaps memoryLimitHeaps(const std::string& path) {
    MemoryLimitHeaps heaps;
    std::ifstream in(path);
    std::string line;
    unsigned long long runStart = 0, runEnd = 0;
    const auto heapSize = static_cast<unsigned long long>(kThreadHeapBytes);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
        fields >> name;
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        unsigned long long start = 0, end = 0;
        try {
            start = std::stoull(range.substr(0, dash), nullptr, 16);
            end = std::stoull(range.substr(dash + 1), nullptr, 16);
        } catch (const std::exception&) {
            continue;
        }
        if (name == "[heap]") heaps.main += static_cast<double>(end - start);
        if (!name.empty() || inode != "0") {
            runStart = runEnd = 0;
            continue;
        }
        if (start != runEnd) runStart = start;
        runEnd = end;
        if (perms.compare(0, 3, "---") != 0 || end % heapSize != 0 || end < heapSize) continue;
        const unsigned long long base = end - heapSize;
        if (base < runStart || !(base < start)) continue;
        heaps.threads += kThreadHeapBytes;
        heaps.inaccessible += static_cast<double>(end - start);
    }
    return heaps;
}

}  // namespace

void MemoryLimit::keep(double bytes) {
    if (!std::isfinite(bytes)) return;
    double now = memoryLimitKept.load();
    while (!memoryLimitKept.compare_exchange_weak(now, std::max(0.0, now + bytes))) {
    }
}

double MemoryLimit::kept() { return memoryLimitKept.load(); }

MemoryLimit::Reusable MemoryLimit::reusable(const Sources& sources) {
    Reusable free;
    if (!sources.reuse) return free;
    const MemoryLimitHeaps heaps = memoryLimitHeaps(sources.maps);
    const struct mallinfo2 info = ::mallinfo2();
    // Of the main heap only its top, which grows into a block of any size:
    // the free pieces below it hold only blocks that fit them. Of the thread
    // heaps their reserved space less every block in use in a heap (those
    // of the main heap counted too, which leaves the figure low rather than
    // high); the workers that own them meet their needs there.
    const double top = std::min(static_cast<double>(info.keepcost), heaps.main);
    const double inUse = static_cast<double>(info.uordblks);
    free.addressSpace = free.data = top;
    free.poolAddressSpace = std::max(0.0, heaps.threads - inUse) + kept();
    // Inaccessible address space is no data until it is made accessible.
    free.poolData = std::max(0.0, heaps.threads - heaps.inaccessible - inUse) + kept();
    return free;
}

double MemoryLimit::physicalBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0.0;
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

MemoryLimit::Room MemoryLimit::available() { return available(Sources()); }

MemoryLimit::Room MemoryLimit::available(const Sources& sources) {
    Room least;
    bool known = false;
    double kb = 0.0;
    if (memoryLimitKeyedCount(sources.meminfo, "MemAvailable:", kb))
        memoryLimitTake(least, known, kb * 1024.0, "the memory available on this machine");

    if (sources.processLimits) {
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        double mapped = 0.0, data = 0.0;
        {
            std::ifstream statm(sources.statm);
            std::string size, resident, shared, text, lib, dataPages;
            if (statm >> size >> resident >> shared >> text >> lib >> dataPages && pageSize > 0) {
                if (memoryLimitCount(size, mapped)) mapped *= static_cast<double>(pageSize);
                if (memoryLimitCount(dataPages, data)) data *= static_cast<double>(pageSize);
            }
        }
        bool limited = false;
        for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
            struct rlimit r;
            limited = limited || (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY);
        }
        // Read only under a limit: it takes the allocator's locks.
        const Reusable free = limited ? reusable(sources) : Reusable();
        const double pool = memoryLimitPoolWork > 0 ? 1.0 : 0.0;
        const struct {
            int resource;
            double used, free;
            const char* limitName;
            const char* usedName;
        } limits[] = {{RLIMIT_AS, mapped, free.addressSpace + pool * free.poolAddressSpace,
                       "the address-space limit of ", " GiB the process maps"},
                      {RLIMIT_DATA, data, free.data + pool * free.poolData, "the data-segment limit of ",
                       " GiB of data the process holds"}};
        for (const auto& l : limits) {
            struct rlimit r;
            if (::getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
            const double limit = static_cast<double>(r.rlim_cur);
            const double kept = std::min(l.free, l.used), used = l.used - kept;
            const auto gib = memoryLimitGiBPair(limit, used);
            // Storage below a megabyte changes no figure worth naming.
            const std::string beyond = kept >= 1024.0 * 1024.0
                                           ? " beyond the " + memoryLimitGiB(kept) + " GiB it keeps for reuse"
                                           : std::string();
            memoryLimitTake(least, known, limit > used ? limit - used : 0.0,
                            l.limitName + gib.first + " GiB less the " + gib.second + l.usedName + beyond);
        }
    }

    for (const ControlGroup& group : readControlGroups(sources.procCgroup)) {
        if (group.hierarchy == "0" && group.controllers.empty()) {
            memoryLimitHierarchy(least, known, sources.cgroupRoot, group.path, "memory.max", "memory.current",
                                 "inactive_file");
            continue;
        }
        std::istringstream names(group.controllers);
        std::string name;
        while (std::getline(names, name, ','))
            if (name == "memory") {
                memoryLimitHierarchy(least, known, sources.cgroupRoot + "/memory", group.path,
                                     "memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file");
                break;
            }
    }

    if (!known && physicalBytes() > 0.0) {
        least.bytes = physicalBytes();
        least.source = "the physical memory of this machine";
    }
    return least;
}

double MemoryLimit::threadHeapBytes() { return kThreadHeapBytes; }

double MemoryLimit::heapBlockBytes(double bytes) {
    // A header word before the block, the whole rounded up to 16 bytes, and
    // never less than the smallest block of 32.
    return std::max(32.0, 16.0 * std::ceil((bytes + 8.0) / 16.0));
}

void MemoryLimit::require(double count, double bytesPerValue, const std::string& what) {
    require(count, bytesPerValue, what, Sources());
}

void MemoryLimit::require(double count, double bytesPerValue, const std::string& what, const Sources& sources) {
    const double bytes = count * bytesPerValue;
    ZUR_LOG(DEBUG) << "MemoryLimit: " << what << " is estimated at " << std::fixed << std::setprecision(0) << bytes
                   << " bytes";
    check_(bytes, count, what, sources);
}

void MemoryLimit::requireBeyondKept(double count, double raised, double bytesPerValue, const std::string& what) {
    const double bytes = count * bytesPerValue;
    const double raisedBytes = raised > 0.0 ? std::min(raised * bytesPerValue, bytes) : 0.0;
    ZUR_LOG(DEBUG) << "MemoryLimit: " << what << " is estimated at " << std::fixed << std::setprecision(0)
                   << raisedBytes << " bytes beyond storage kept from an earlier computation, which it needs "
                   << bytes - raisedBytes << " bytes more than for a while";
    check_(bytes, count, what, Sources());
}

void MemoryLimit::requireAddressSpace(double bytes, const std::string& what) {
    ZUR_LOG(DEBUG) << "MemoryLimit: " << what << " takes " << std::fixed << std::setprecision(0) << bytes
                   << " bytes of address space";
    check_(bytes, bytes, what, Sources());
}

namespace {

// The error for bytes (count values) that the room left beside `before` bytes
// of other needs cannot hold.
[[noreturn]] void memoryLimitRefuse(double bytes, double count, const std::string& what, double before,
                                    const MemoryLimit::Room& room, double left) {
    const auto gib = memoryLimitGiBPair(bytes, left);
    std::ostringstream besides;
    // Needs below a megabyte change no figure worth naming.
    if (before >= 1024.0 * 1024.0) besides << " beside the " << memoryLimitGiB(before) << " GiB its other needs take";
    ZUR_THROW(what << " needs " << gib.first << " GiB for " << count << " values, more than the " << gib.second
                   << " GiB this process may use ("
                   << (room.source.empty() ? std::string("nothing says how much") : room.source) << ")"
                   << besides.str());
}

// The steps of one need of bytes (count values) beside `before` bytes of
// other needs: it passes when they are all too small to be worth measuring,
// when nothing says how much memory there is (the allocation itself is then
// left to tell; a count that is not a number is refused still) or when it
// fits in what the room leaves beside them; it is refused otherwise. The
// room is measured at the first need that asks for it.
void memoryLimitCheckBeside(double bytes, double count, const std::string& what, double before,
                            const std::function<MemoryLimit::Room()>& measure, MemoryLimit::Room& room,
                            bool& measured) {
    if (before + bytes <= kSmallNeed) return;
    if (!measured) room = measure();
    measured = true;
    if (room.source.empty() && !std::isnan(bytes)) return;
    const double left = room.bytes > before ? room.bytes - before : 0.0;
    if (!(bytes <= left)) memoryLimitRefuse(bytes, count, what, before, room, left);
}

}  // namespace

MemoryLimit::Room MemoryLimit::room_(const Sources& sources) {
    Scope* scope = memoryLimitScope;
    if (!scope) return available(sources);
    if (!scope->measured_) scope->room_ = available(sources);
    scope->measured_ = true;
    return scope->room_;
}

void MemoryLimit::check_(double bytes, double count, const std::string& what, const Sources& sources) {
    Scope* scope = memoryLimitScope;
    Room room;
    bool measured = false;
    memoryLimitCheckBeside(bytes, count, what, scope ? scope->held_ : 0.0, [&sources] { return room_(sources); }, room,
                           measured);
    // A need refused is not held; one granted is, until the scope ends.
    if (scope && bytes > 0.0) scope->held_ += bytes;
}

void MemoryLimit::requireAll(const std::vector<Need>& needs) {
    const Scope* scope = memoryLimitScope;
    double held = scope ? scope->held_ : 0.0;
    Room room;
    bool measured = false;
    // The steps check_ takes for each need in turn, on a count of its own.
    for (const Need& need : needs) {
        const double bytes = need.count * need.bytesPerValue;
        memoryLimitCheckBeside(bytes, need.count, need.what, held, [] { return room_(Sources()); }, room, measured);
        if (bytes > 0.0) held += bytes;
    }
}

MemoryLimit::PoolWork::PoolWork() { ++memoryLimitPoolWork; }

MemoryLimit::PoolWork::~PoolWork() { --memoryLimitPoolWork; }

MemoryLimit::Scope::Scope() {
    // The thread-local data of this library (the scope's pointer) and of the
    // C++ runtime (its exception state) are made now, before the needs are
    // allocated: made later, when the memory may have run out, their failure
    // ends the process instead of raising an error.
    // (A pure function: its value is kept so that the call is made.)
    memoryLimitExceptionState = std::uncaught_exceptions();
    if (memoryLimitScope) return;
    counting_ = true;
    memoryLimitScope = this;
}

MemoryLimit::Scope::~Scope() {
    if (counting_) memoryLimitScope = nullptr;
}

}  // namespace Utilities
}  // namespace Zureduzad
