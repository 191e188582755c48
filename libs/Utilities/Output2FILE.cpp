#include "Utilities/Output2FILE.h"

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

void Output2FILE::setFile(const std::string& filename) {
    FILE* opened = std::fopen(filename.c_str(), "a");
    std::lock_guard<std::mutex> guard(lock());
    FILE*& stream = Stream();
    if (stream && stream != stderr) std::fclose(stream);
    stream = opened ? opened : stderr;
}

}  // namespace Zureduzad
