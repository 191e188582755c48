// A fresh folder under /tmp for tests that write files, removed with all it
// holds when the test ends (links are removed, never followed); and
// whole-file reads and writes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/TempPath.h"

namespace TessrinTest {

class TempDir {
public:
    TempDir() {
        std::vector<char> name = tempTemplate("tessrin_files_");
        const char* made = ::mkdtemp(name.data());
        // A temporary folder that does not exist or is not writable (TMPDIR
        // naming a removed folder, say) is said, not dereferenced.
        if (made == nullptr) {
            const std::string reason = std::strerror(errno);
            throw std::runtime_error("cannot make the test folder " + std::string(name.data()) + ": " + reason +
                                     " (does TMPDIR name a folder that exists?)");
        }
        path_ = made;
    }
    ~TempDir() { removeTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of the folder's entries, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") out.push_back(n);
            }
            ::closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    const std::string& path() const { return path_; }

private:
    // Removes a folder and everything in it; links are removed, never followed.
    static void removeTree(const std::string& folder) {
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                const std::string entry = folder + "/" + n;
                struct stat st;
                if (::lstat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    removeTree(entry);
                } else {
                    ::unlink(entry.c_str());
                }
            }
            ::closedir(d);
        }
        ::rmdir(folder.c_str());
    }

    std::string path_;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace TessrinTest
