#include "Utilities/DumpFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <ostream>
#include <stdexcept>

#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Log.h"
#include "Utilities/LoggedError.h"

namespace Zureduzad {
namespace Utilities {

std::string DumpFile::namePart(const std::string& text) {
    static const char kDumpNameHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kDumpNameHexDigits[byte >> 4];
            out += kDumpNameHexDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    if (out.size() <= maxNamePart) return out;
    // Cut before a UTF-8 continuation byte's character, not inside it.
    std::size_t cut = maxNamePart - 17;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "~" + digest(text);
}

std::string DumpFile::digest(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    static const char kDigestHexDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigestHexDigits[hash & 0x0F];
    return out;
}

bool DumpFile::write(const std::string& fileName, const std::string& what,
                     const std::function<std::string()>& makeText) {
    try {
        // The name is the library's own: only a regular file in the working
        // folder is written, never a link, a pipe or a device found there.
        const std::string text = makeText();
        AtomicFileWriter::writeRegular(fileName, [&text](std::ostream& os) { os << text; });
        return true;
    } catch (const std::exception& e) {
        ZUR_LOG(ERROR) << what << " could not be written to '" << fileName << "': " << e.what();
        return false;
    }
}

bool DumpFile::loggedWhereRaised(const std::exception& e) { return dynamic_cast<const LoggedError*>(&e) != nullptr; }

}  // namespace Utilities
}  // namespace Zureduzad
