#include "Utilities/HeapStorage.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace Zureduzad {
namespace Utilities {

namespace {

// A setting of the allocator, from its own variable (MALLOC_ARENA_MAX) or
// from GLIBC_TUNABLES ("glibc.malloc.arena_max=..."); 0 when unset or not a
// count.
double heapStorageSetting(const char* variable, const char* tunable) {
    std::string text;
    if (const char* value = std::getenv(variable)) text = value;
    if (const char* tunables = std::getenv("GLIBC_TUNABLES")) {
        const std::string all = tunables, key = std::string(tunable) + "=";
        const std::size_t at = all.find(key);
        if (at != std::string::npos) text = all.substr(at + key.size(), all.find(':', at) - at - key.size());
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

// The value of `name="..."` in one line of the report, as a count.
double heapStorageAttribute(const std::string& line, const char* name) {
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return 0.0;
    return std::strtod(line.c_str() + at + key.size(), nullptr);
}

// malloc_info's report of this process.
std::string heapStorageReport(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = ::open_memstream(&buffer, &size);
    if (!out) return std::string();
    ::malloc_info(0, out);
    std::fclose(out);
    std::string text(buffer ? buffer : "", size);
    std::free(buffer);
    return text;
}

// The size of the main heap, as the process's map (`path`) says.
double heapStorageMainHeap(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    double main = 0.0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        if (!(fields >> range >> perms >> offset >> device >> inode >> name) || name != "[heap]") continue;
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        try {
            main += static_cast<double>(std::stoull(range.substr(dash + 1), nullptr, 16) -
                                        std::stoull(range.substr(0, dash), nullptr, 16));
        } catch (const std::exception&) {
            continue;
        }
    }
    return main;
}

}  // namespace

std::vector<HeapStorage::Bin> HeapStorage::mainHeapBins(const std::string& report) {
    std::vector<Bin> bins;
    std::istringstream lines(report);
    std::string line;
    bool inMain = false;
    while (std::getline(lines, line)) {
        if (line.find("<heap nr=\"0\"") != std::string::npos) inMain = true;
        if (!inMain) continue;
        if (line.find("</heap>") != std::string::npos) break;
        if (line.find("<size ") == std::string::npos && line.find("<unsorted ") == std::string::npos) continue;
        // The sizes carry the allocator's flag bits (the low three), the
        // total those of every piece (as the smallest's, taken for all).
        Bin bin;
        bin.count = heapStorageAttribute(line, "count");
        if (!(bin.count > 0.0)) continue;
        const double from = heapStorageAttribute(line, "from");
        bin.smallest = 8.0 * std::floor(from / 8.0);
        bin.largest = 8.0 * std::floor(heapStorageAttribute(line, "to") / 8.0);
        bin.total = std::max(0.0, heapStorageAttribute(line, "total") - (from - bin.smallest) * bin.count);
        bins.push_back(bin);
    }
    return bins;
}

std::size_t HeapStorage::arenasIn(const std::string& report) {
    std::size_t arenas = 0;
    for (std::size_t at = report.find("<heap nr="); at != std::string::npos; at = report.find("<heap nr=", at + 1))
        ++arenas;
    return std::max<std::size_t>(1, arenas);
}

std::size_t HeapStorage::processArenas() { return arenasIn(heapStorageReport(std::string())); }

HeapStorage HeapStorage::read(const std::string& maps, const std::string& mallocInfo) {
    HeapStorage heaps;
    const double main = heapStorageMainHeap(maps);
    const struct mallinfo2 info = ::mallinfo2();
    heaps.top = std::min(static_cast<double>(info.keepcost), main);
    const std::string report = heapStorageReport(mallocInfo);
    heaps.pieces = mainHeapBins(report);
    heaps.arenas = static_cast<double>(arenasIn(report));
    // No more free below the top than the main heap holds beside it.
    double left = std::max(0.0, main - heaps.top);
    for (Bin& bin : heaps.pieces) {
        bin.total = std::min(bin.total, left);
        left -= bin.total;
    }
    return heaps;
}

namespace {

// The whole blocks of `s` bytes that the pieces of a bin surely hold. Of a
// bin read from the report its smallest and largest pieces are known, and
// the others lie between them; of one that blocks were taken from, only the
// total and the count of its pieces (a piece of fewer than a block's bytes
// holds none, one of more holds its bytes less less than a block's).
double heapStorageFits(const HeapStorage::Bin& bin, double s) {
    if (!(bin.count > 0.0)) return 0.0;
    if (!(bin.largest > 0.0)) return std::floor(std::max(0.0, bin.total - bin.count * (s - 1.0)) / s);
    if (bin.count < 2.0) return std::floor(bin.largest / s);
    double fits = std::floor(bin.largest / s) + std::floor(bin.smallest / s);
    const double others = bin.count - 2.0, rest = std::max(0.0, bin.total - bin.largest - bin.smallest);
    if (others == 1.0) return fits + std::floor(rest / s);
    if (others > 1.0)
        fits += std::max(std::floor(std::max(0.0, rest - others * (s - 1.0)) / s), others * std::floor(bin.smallest / s));
    return fits;
}

}  // namespace

double HeapStorage::fitInPieces(double count, double blockBytes, bool take) {
    if (!(count > 0.0) || !(blockBytes > 0.0)) return 0.0;
    double placed = 0.0;
    for (Bin& bin : pieces) {
        if (!(placed < count)) break;
        const double here = std::min(count - placed, heapStorageFits(bin, blockBytes));
        placed += here;
        if (!take || !(here > 0.0)) continue;
        bin.total = std::max(0.0, bin.total - here * blockBytes);
        bin.largest = bin.smallest = 0.0;
    }
    return placed * blockBytes;
}

double HeapStorage::arenaLimit() {
    const double set = heapStorageSetting("MALLOC_ARENA_MAX", "glibc.malloc.arena_max");
    if (set > 0.0) return set;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int processors = ::sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    return 8.0 * static_cast<double>(processors > 0 ? processors : 2);
}

}  // namespace Utilities
}  // namespace Zureduzad
