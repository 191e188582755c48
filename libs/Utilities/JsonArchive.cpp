#include "Utilities/JsonArchive.h"

#include <fstream>
#include <sstream>

#include "Utilities/AtomicFileWriter.h"

namespace Zureduzad {
namespace Utilities {

void JsonArchive::writeFile(const std::string& fileName, const Writer& write) {
    AtomicFileWriter::write(fileName, [&write](std::ostream& os) {
        cereal::JSONOutputArchive ar(os);
        write(ar);
    });
}

void JsonArchive::readFile(const std::string& fileName, const Reader& read) {
    // A stream that cannot be opened reads as empty, which the archive rejects.
    std::ifstream in(fileName);
    cereal::JSONInputArchive ar(in);
    read(ar);
}

std::string JsonArchive::writeText(const Writer& write) {
    std::ostringstream os;
    {
        cereal::JSONOutputArchive ar(os);
        write(ar);
    }
    return os.str();
}

std::string JsonArchive::getString(const std::shared_ptr<const Clonable>& obj) { return toText(obj); }

}  // namespace Utilities
}  // namespace Zureduzad
