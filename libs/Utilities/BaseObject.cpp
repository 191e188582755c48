#include "Utilities/BaseObject.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

// Bumped in the child after a fork, so that a child never hands out the
// random bytes its parent buffered (two processes, one UUID).
std::atomic<unsigned> gUidForkGeneration{0};
[[maybe_unused]] const int gUidForkHandler = ::pthread_atfork(nullptr, nullptr, [] { ++gUidForkGeneration; });

// Per-thread handle on the operating system's random device, opened on the
// thread's first use and closed when the thread ends. It reads a page of
// random bytes at a time: one system call per 256 identities instead of one
// per identity.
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
        const unsigned generation = gUidForkGeneration.load(std::memory_order_relaxed);
        if (generation != generation_) {
            used_ = sizeof buffer_;
            generation_ = generation;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (used_ == sizeof buffer_) refill();
            out[i] = buffer_[used_];
            buffer_[used_++] = 0;  // handed-out bytes do not stay in memory
        }
    }

private:
    void refill() {
        std::size_t got = 0;
        while (got < sizeof buffer_) {
            const ssize_t r = ::read(fd_, buffer_ + got, sizeof buffer_ - got);
            if (r < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::system_category(), "read");
            }
            if (r == 0) throw std::system_error(EIO, std::system_category(), "read");
            got += static_cast<std::size_t>(r);
        }
        used_ = 0;
    }

    int fd_;
    unsigned char buffer_[4096];
    std::size_t used_ = sizeof buffer_;
    unsigned generation_ = gUidForkGeneration.load();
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
