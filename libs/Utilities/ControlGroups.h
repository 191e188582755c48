// The control groups a process belongs to, as /proc/<pid>/cgroup lists them:
// one line "hierarchy-id:controllers:path" per hierarchy; the one hierarchy of
// cgroup v2 reads "0::path".
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace Zureduzad {
namespace Utilities {

struct ControlGroup {
    std::string hierarchy;
    std::string controllers;  // comma-separated; empty for cgroup v2
    std::string path;
};

// The groups listed in the file; lines without two colons are skipped, and a
// file that cannot be read lists none.
inline std::vector<ControlGroup> readControlGroups(const std::string& file) {
    std::vector<ControlGroup> groups;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        groups.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return groups;
}

}  // namespace Utilities
}  // namespace Zureduzad
