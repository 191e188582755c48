#include "Utilities/AtomicFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Utilities/BaseObject.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

[[noreturn]] void cannotOpen(const std::string& fileName, const std::string& reason) {
    ZUR_THROW("Cannot open file '" << fileName << "' for writing: " << reason);
}

[[noreturn]] void writeFailed(const std::string& fileName, const std::string& reason) {
    ZUR_THROW("Writing file '" << fileName << "' failed: " << reason);
}

// The folder part of a path, with its trailing slash; empty for a bare name.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the folder of a path lies in the process file system, where links
// name open descriptors (/dev/stdout leads to /proc/self/fd/1, and /dev/fd to
// /proc/self/fd): such a link reads as a path or as "pipe:[...]" but only the
// system can open what it stands for.
bool inProcessFileSystem(const std::string& path) {
    const std::string folder = folderOf(path);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real) return false;
    const bool inProc = std::strncmp(real, "/proc/", 6) == 0;
    std::free(real);
    return inProc;
}

// Follows the symbolic links that the path's last component leads through,
// as the system would on opening it, and returns the path of the first thing
// that is not a link, or of the missing file that a dangling link names. Stops
// at a link to an open descriptor, setting `descriptor`.
std::string resolveLinks(const std::string& fileName, bool& descriptor) {
    descriptor = false;
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (inProcessFileSystem(path)) {
            descriptor = true;
            return path;
        }
        std::string content(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), &content[0], content.size());
        if (length < 0) cannotOpen(fileName, std::strerror(errno));
        if (static_cast<std::size_t>(length) >= content.size()) cannotOpen(fileName, std::strerror(ENAMETOOLONG));
        content.resize(static_cast<std::size_t>(length));
        // A relative link is read from the folder that holds the link.
        path = (!content.empty() && content[0] == '/') ? content : folderOf(path) + content;
    }
    cannotOpen(fileName, std::strerror(ELOOP));
}

// An open descriptor, closed on leaving the scope unless closed before.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; returns 0 or the error number of the close.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        // After an interrupted close the descriptor is gone on this system.
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
};

// Stream buffer on a descriptor that checks every write and remembers the
// first failure; later writes fail at once.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(1 << 16) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        if (error_ != 0) return false;
        const char* next = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0) {
            const ssize_t written = ::write(fd_, next, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                return false;
            }
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

// Runs the writer on the descriptor and pushes everything out of the buffer;
// any failure of a write raises.
void writeThrough(int fd, const std::string& fileName, const std::function<void(std::ostream&)>& writer) {
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    writer(out);
    out.flush();
    if (buffer.error() != 0) writeFailed(fileName, std::strerror(buffer.error()));
    if (!out) writeFailed(fileName, "the output stream reports an error");
}

// Creates a new, empty file with a short hidden name in the target's folder,
// so that the final rename stays within one file system and a target name of
// any legal length leaves room for it.
int createTemporaryBeside(const std::string& target, std::string& name, int& error) {
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = folder + ".tessrin-" + BaseObject::newUID().substr(0, 8) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        error = errno;
        if (error != EEXIST) break;
    }
    name.clear();
    return -1;
}

// Removes the temporary file if it is still there.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    ~TemporaryFile() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return name_; }
    void release() { name_.clear(); }

private:
    std::string name_;
};

// Writes a regular (or missing) target through a temporary file.
void replaceFile(const std::string& fileName, const std::string& target, const struct stat* existing,
                 const std::function<void(std::ostream&)>& writer) {
    std::string name;
    int error = 0;
    Descriptor fd(createTemporaryBeside(target, name, error));
    if (fd.get() < 0) cannotOpen(fileName, std::strerror(error));
    TemporaryFile temporary(name);
    // A replaced file keeps its permissions.
    if (existing && ::fchmod(fd.get(), existing->st_mode & 07777) != 0)
        cannotOpen(fileName, std::strerror(errno));
    writeThrough(fd.get(), fileName, writer);
    // The text must be on disk before the name points at it.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) writeFailed(fileName, std::strerror(errno));
    if (const int closeError = fd.close()) writeFailed(fileName, std::strerror(closeError));
    if (std::rename(temporary.name().c_str(), target.c_str()) != 0)
        ZUR_THROW("Cannot replace file '" << fileName << "': " << std::strerror(errno));
    temporary.release();
}

// Writes a pipe, a character device or the file behind an open descriptor in
// place, opening `path` with `flags` added. Returns false, having written
// nothing, when the path turned out to be a regular file once opened and
// `regularToo` is false.
bool writeInPlace(const std::string& fileName, const std::string& path, int flags, bool regularToo,
                  const std::function<void(std::ostream&)>& writer) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags));
    if (fd.get() < 0) cannotOpen(fileName, std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) cannotOpen(fileName, std::strerror(errno));
    if (S_ISREG(st.st_mode) && !regularToo) return false;
    writeThrough(fd.get(), fileName, writer);
    if (const int closeError = fd.close()) writeFailed(fileName, std::strerror(closeError));
    return true;
}

}  // namespace

std::string AtomicFileWriter::nameFault(const std::string& fileName) {
    if (fileName.empty()) return "empty file name";
    const std::size_t nul = fileName.find('\0');
    if (nul == std::string::npos) return std::string();
    return "the name holds a NUL character (after " + std::to_string(nul) +
           " characters), where the system would cut it short";
}

std::string AtomicFileWriter::shownName(const std::string& fileName) {
    std::string shown;
    for (const char c : fileName) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

namespace {

void refuseUnusableName(const std::string& fileName) {
    const std::string fault = AtomicFileWriter::nameFault(fileName);
    if (!fault.empty()) cannotOpen(AtomicFileWriter::shownName(fileName), fault);
}

}  // namespace

void AtomicFileWriter::write(const std::string& fileName, const std::function<void(std::ostream&)>& writer) {
    refuseUnusableName(fileName);
    bool descriptor = false;
    const std::string target = resolveLinks(fileName, descriptor);
    // What stands behind a link to an open descriptor only the system can
    // reach, through the name given.
    const std::string& reached = descriptor ? fileName : target;
    struct stat st;
    if (::stat(reached.c_str(), &st) != 0) {
        if (errno != ENOENT || descriptor) cannotOpen(fileName, std::strerror(errno));
        replaceFile(fileName, target, nullptr, writer);
        return;
    }
    if (S_ISDIR(st.st_mode)) cannotOpen(fileName, std::strerror(EISDIR));
    if (S_ISREG(st.st_mode)) {
        // A file open as a descriptor (standard output sent to a file) cannot
        // be replaced without losing what its holder writes after: the text
        // is added at its end, as the holder's own writes would be.
        if (descriptor) {
            writeInPlace(fileName, reached, O_APPEND, true, writer);
        } else {
            replaceFile(fileName, target, &st, writer);
        }
        return;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        cannotOpen(fileName, "not a regular file, a named pipe or a character device");
    if (writeInPlace(fileName, reached, descriptor ? O_APPEND : 0, descriptor, writer)) return;
    // Replaced by a regular file between the two looks: write it as one.
    if (::stat(target.c_str(), &st) != 0) cannotOpen(fileName, std::strerror(errno));
    replaceFile(fileName, target, &st, writer);
}

void AtomicFileWriter::writeRegular(const std::string& fileName,
                                    const std::function<void(std::ostream&)>& writer) {
    refuseUnusableName(fileName);
    struct stat st;
    if (::lstat(fileName.c_str(), &st) != 0) {
        if (errno != ENOENT) cannotOpen(fileName, std::strerror(errno));
        replaceFile(fileName, fileName, nullptr, writer);
        return;
    }
    if (!S_ISREG(st.st_mode)) cannotOpen(fileName, "not a regular file");
    replaceFile(fileName, fileName, &st, writer);
}

}  // namespace Utilities
}  // namespace Zureduzad
