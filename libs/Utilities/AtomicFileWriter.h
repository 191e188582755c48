// Writes a file so that it is either replaced whole or left as it was: the
// text goes to a new file beside the target, which is renamed over the target
// only after everything has been written, flushed and synced to disk.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace Zureduzad {
namespace Utilities {

class AtomicFileWriter {
public:
    // Calls `writer` with a stream and stores what it wrote under `fileName`.
    //
    // The file replaced is the one `fileName` finally names: a symbolic link
    // (or a chain of them) is followed and stays in place, and the file it
    // leads to receives the text; a dangling link's target is created. A
    // regular file (or a missing one) is replaced through a temporary file
    // with a short hidden name in the same folder, so that any legal file
    // name can be written; the replaced file keeps its permissions. A named
    // pipe or a character device is written directly, as a shell redirection
    // would, and is never replaced. A link to an open descriptor
    // (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through as the
    // system opens it; a regular file behind it receives the text at its end.
    // A folder, a block device or a socket is refused.
    //
    // Every write, flush, sync, close and the final rename is checked: a path
    // that cannot be opened raises "Cannot open file '<fileName>' for
    // writing: <reason>", a failed write (a full disk, say) raises "Writing
    // file '<fileName>' failed: <reason>". An error raised by `writer` passes
    // unchanged. On any failure the temporary file is removed and an existing
    // regular file keeps its content.
    static void write(const std::string& fileName, const std::function<void(std::ostream&)>& writer);

    // As write, for files whose names the library chooses itself (dumps):
    // only a new or a replaced regular file is written, through a temporary
    // file beside it and a rename. Nothing at the name is followed or opened:
    // a symbolic link, a named pipe, a device, a socket or a folder found
    // there is left as it is and raises "Cannot open file '<fileName>' for
    // writing: not a regular file". The rename replaces the name itself, so
    // a link planted there after the look is replaced, not followed.
    static void writeRegular(const std::string& fileName, const std::function<void(std::ostream&)>& writer);

    // Why `fileName` can name no file: "empty file name", or a NUL character
    // in it, where the system would cut the name short (a save to "x\0y"
    // wrote "x"). Empty for a name the system takes whole. Both write and
    // the readers of the library's files refuse such a name.
    static std::string nameFault(const std::string& fileName);
    // The name as messages show it: each NUL character as "\0".
    static std::string shownName(const std::string& fileName);
};

}  // namespace Utilities
}  // namespace Zureduzad
