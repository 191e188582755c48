#include "Utilities/BaseObject.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

// Per-thread handle on the operating system's random device, opened on the
// thread's first use and closed when the thread ends.
class RandomDevice {
public:
    RandomDevice() : fd_(::open("/dev/urandom", O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::system_error(errno, std::system_category(), "open /dev/urandom");
    }
    ~RandomDevice() {
        if (fd_ >= 0) ::close(fd_);
    }
    RandomDevice(const RandomDevice&) = delete;
    RandomDevice& operator=(const RandomDevice&) = delete;

    void fill(unsigned char* out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd_, out + got, n - got);
            if (r < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::system_category(), "read");
            }
            if (r == 0) throw std::system_error(EIO, std::system_category(), "read");
            got += static_cast<std::size_t>(r);
        }
    }

private:
    int fd_;
};

}  // namespace

std::string BaseObject::newUID() {
    thread_local RandomDevice rng_;
    unsigned char bytes[16];
    rng_.fill(bytes, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
        if (i == 3 || i == 5 || i == 7 || i == 9) text.push_back('-');
    }
    return text;
}

BaseObject::BaseObject() : objId_(), UID_(newUID()) {}

BaseObject::BaseObject(const std::string& objId) : objId_(objId), UID_(newUID()) {}

ObjectCategory::Enum BaseObject::getObjectCategory() const { return Utilities::getObjectCategory(getObjectType()); }

ObjectType::Enum BaseObject::getObjectType() const { ZUR_THROW("Not implemented."); }

bool BaseObject::isValid(const boost::posix_time::ptime&) const { return true; }

}  // namespace Utilities
}  // namespace Zureduzad
