// Writes a file so that it is either replaced whole or left as it was: the
// text goes to a new file beside the target, which is renamed over the target
// only after everything has been written and flushed.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace Zureduzad {
namespace Utilities {

class AtomicFileWriter {
public:
    // Calls `writer` with a stream on a temporary file in the folder of
    // `fileName`, then renames that file to `fileName`. A path that cannot be
    // opened or a failed write raises an error naming `fileName`; an error
    // raised by `writer` passes unchanged. On any failure the temporary file is
    // removed and an existing `fileName` keeps its content.
    static void write(const std::string& fileName, const std::function<void(std::ostream&)>& writer);
};

}  // namespace Utilities
}  // namespace Zureduzad
