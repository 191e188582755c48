#include "Utilities/Output2FILE.h"

#include <cerrno>
#include <cstring>

#include "Utilities/Exception.h"

namespace Zureduzad {

std::mutex& Output2FILE::lock() {
    static std::mutex m;
    return m;
}

FILE*& Output2FILE::Stream() {
    static FILE* pStream = stderr;
    return pStream;
}

void Output2FILE::Output(const std::string& msg) {
    std::lock_guard<std::mutex> guard(lock());
    FILE* stream = Stream();
    if (!stream) return;
    std::fputs(msg.c_str(), stream);
    std::fflush(stream);
}

// "" is standard error. A file that cannot be opened is refused by name, and
// the records go on where they went: a log that silently fell back to
// standard error would lose them where the caller looks.
void Output2FILE::setFile(const std::string& filename) {
    FILE* opened = filename.empty() ? stderr : std::fopen(filename.c_str(), "a");
    if (!opened) {
        const std::string reason = std::strerror(errno);
        ZUR_THROW("Cannot open the log file '" << filename << "' for appending: " << reason
                                               << "; the log stays where it was. Give a file in a folder that exists "
                                                  "and may be written, or \"\" for standard error");
    }
    std::lock_guard<std::mutex> guard(lock());
    FILE*& stream = Stream();
    if (stream && stream != stderr) std::fclose(stream);
    stream = opened;
}

}  // namespace Zureduzad
