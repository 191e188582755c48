// Debug dump files whose names the library builds from ids: the name parts are
// escaped so that a dump always lands in the working folder, and a dump that
// cannot be written is reported without stopping the work it documents.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>

namespace Zureduzad {
namespace Utilities {

class DumpFile {
public:
    // The text with every path separator ('/', backslash), control character
    // and '%' written as '%' and two upper-case hex digits ("a/b" gives
    // "a%2Fb"): distinct texts stay distinct, and a name built from such parts
    // and a fixed ending neither leaves the folder nor breaks a line. A part
    // longer than maxNamePart bytes keeps its first bytes (not cutting a
    // character apart) and ends with '~' and the digest of the whole text, so
    // that a name of two parts and a date stays within the 255 bytes a file
    // name may have.
    static std::string namePart(const std::string& text);
    static constexpr std::size_t maxNamePart = 100;

    // A short digest of the text, its 64-bit FNV-1a hash as 16 lower-case hex
    // digits ("" gives "cbf29ce484222325"): it names what has no id of its
    // own, so that different contents get different names.
    static std::string digest(const std::string& text);

    // Stores the text that `makeText` returns as a new or replaced regular
    // file `fileName` (AtomicFileWriter::writeRegular). Any failure, of
    // `makeText` or of the writing, is logged at ERROR as
    // "<what> could not be written to '<fileName>': <reason>" and gives
    // false; no standard exception leaves the call.
    static bool write(const std::string& fileName, const std::string& what,
                      const std::function<std::string()>& makeText);

    // Whether a road that failed on `e` has its ERROR record already: an
    // error of the library's class (LoggedError) was written as one where it
    // was raised, whatever its text says. The road's own words on the
    // failure then go in at INFO, so that one failure makes one ERROR
    // record; any other error gets them at ERROR.
    static bool loggedWhereRaised(const std::exception& e);
};

}  // namespace Utilities
}  // namespace Zureduzad
