#include "Utilities/MemoryLimit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <fstream>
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

}  // namespace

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
        const struct {
            int resource;
            double used;
            const char* limitName;
            const char* usedName;
        } limits[] = {{RLIMIT_AS, mapped, "the address-space limit of ", " GiB the process maps"},
                      {RLIMIT_DATA, data, "the data-segment limit of ", " GiB of data the process holds"}};
        for (const auto& l : limits) {
            struct rlimit r;
            if (::getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
            const double limit = static_cast<double>(r.rlim_cur);
            const auto gib = memoryLimitGiBPair(limit, l.used);
            memoryLimitTake(least, known, limit > l.used ? limit - l.used : 0.0,
                            l.limitName + gib.first + " GiB less the " + gib.second + l.usedName);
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
    const double before = scope ? scope->held_ : 0.0;
    // A need refused is not held; one granted is, until the scope ends.
    const auto grant = [scope, bytes] {
        if (scope && bytes > 0.0) scope->held_ += bytes;
    };
    if (before + bytes <= kSmallNeed) return grant();
    const Room room = room_(sources);
    // A count that is not a number is refused too. When nothing says how much
    // memory there is, the allocation itself is left to tell.
    if (room.source.empty() && !std::isnan(bytes)) return grant();
    const double left = room.bytes > before ? room.bytes - before : 0.0;
    if (bytes <= left) return grant();
    memoryLimitRefuse(bytes, count, what, before, room, left);
}

void MemoryLimit::requireAll(const std::vector<Need>& needs) {
    const Scope* scope = memoryLimitScope;
    double held = scope ? scope->held_ : 0.0;
    bool measured = false;
    Room room;
    // The steps check_ takes for each need in turn, on a count of its own.
    for (const Need& need : needs) {
        const double bytes = need.count * need.bytesPerValue;
        const double before = held;
        if (bytes > 0.0) held += bytes;
        if (before + bytes <= kSmallNeed) continue;
        if (!measured) room = room_(Sources());
        measured = true;
        if (room.source.empty() && !std::isnan(bytes)) continue;
        const double left = room.bytes > before ? room.bytes - before : 0.0;
        if (!(bytes <= left)) memoryLimitRefuse(bytes, need.count, need.what, before, room, left);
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
    counting_ = true;
    memoryLimitScope = this;
}

MemoryLimit::Scope::~Scope() {
    if (counting_) memoryLimitScope = nullptr;
}

}  // namespace Utilities
}  // namespace Zureduzad
