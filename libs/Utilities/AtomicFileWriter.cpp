#include "Utilities/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Utilities/BaseObject.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

// Creates a new, empty file named after the target with a random suffix, in
// the target's folder so that the final rename stays within one file system.
// Returns an empty name when no such file can be created.
std::string createTemporaryBeside(const std::string& fileName, int& error) {
    error = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string candidate = fileName + "." + BaseObject::newUID().substr(0, 8) + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    return std::string();
}

// The file to replace: a symbolic link is followed, so that the link itself
// stays and its target receives the new content.
std::string resolveTarget(const std::string& fileName) {
    struct stat st;
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            const std::string target(real);
            std::free(real);
            return target;
        }
    }
    return fileName;
}

// Removes the temporary file if it is still there.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    ~TemporaryFile() {
        if (!name_.empty()) std::remove(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return name_; }
    void release() { name_.clear(); }

private:
    std::string name_;
};

}  // namespace

void AtomicFileWriter::write(const std::string& fileName, const std::function<void(std::ostream&)>& writer) {
    if (fileName.empty()) ZUR_THROW("Cannot open file '' for writing: empty file name");
    const std::string target = resolveTarget(fileName);
    int error = 0;
    TemporaryFile temporary(createTemporaryBeside(target, error));
    if (temporary.name().empty())
        ZUR_THROW("Cannot open file '" << fileName << "' for writing: " << std::strerror(error));
    // A replaced file keeps its permissions.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0) ::chmod(temporary.name().c_str(), existing.st_mode & 07777);
    {
        std::ofstream out(temporary.name(), std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out) ZUR_THROW("Cannot open file '" << fileName << "' for writing");
        writer(out);
        out.flush();
        if (!out) ZUR_THROW("Writing file '" << fileName << "' failed");
        out.close();
        if (out.fail()) ZUR_THROW("Writing file '" << fileName << "' failed");
    }
    if (std::rename(temporary.name().c_str(), target.c_str()) != 0)
        ZUR_THROW("Cannot replace file '" << fileName << "': " << std::strerror(errno));
    temporary.release();
}

}  // namespace Utilities
}  // namespace Zureduzad
