// Where the tests make their temporary files: the folder TMPDIR names (CTest
// gives each test binary one inside the build folder, checked empty after the
// run), else /tmp.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace TessrinTest {

// A mkstemp/mkdtemp template "<folder>/<stem>XXXXXX", as a writable buffer.
inline std::vector<char> tempTemplate(const std::string& stem) {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir && *dir ? dir : "/tmp";
    const std::string name = folder + "/" + stem + "XXXXXX";
    return std::vector<char>(name.c_str(), name.c_str() + name.size() + 1);
}

}  // namespace TessrinTest
