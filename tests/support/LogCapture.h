// Test helper: redirects the library log into a temporary file and restores
// standard error and the previous level afterwards.
#pragma once

#include <cstdio>
#include <vector>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "Utilities/Log.h"
#include "Utilities/Logger.h"
#include "support/TempPath.h"

namespace TessrinTest {

class LogCapture {
public:
    explicit LogCapture(Zureduzad::TLogLevel level)
        : previous_(Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_) {
        std::vector<char> name = tempTemplate("tessrin_log_");
        const int fd = mkstemp(name.data());
        if (fd >= 0) ::close(fd);
        path_ = name.data();
        Zureduzad::Logger::setLogFile(path_);
        Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = level;
    }
    ~LogCapture() {
        Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = previous_;
        Zureduzad::Output2FILE::setFile("");  // back to standard error
        std::remove(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    const std::string& path() const { return path_; }

private:
    Zureduzad::TLogLevel previous_;
    std::string path_;
};

// The messages of the DEBUG records logged while f runs, one per line.
template <class F>
std::string debugMessagesOf(F f) {
    LogCapture log(std::max(Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_, Zureduzad::DEBUG));
    f();
    const std::string text = log.text();
    std::string out;
    std::size_t at = 0;
    while ((at = text.find(" DEBUG: ", at)) != std::string::npos) {
        const std::size_t first = text.find('\t', at), second = text.find('\t', first + 1);
        const std::size_t end = std::min(text.find('\n', second), text.size());
        out += text.substr(second + 1, end - second - 1) + "\n";
        at = end;
    }
    return out;
}

}  // namespace TessrinTest
