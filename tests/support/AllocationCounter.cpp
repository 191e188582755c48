// The test binaries' malloc: each call goes on to the C library's allocator
// (glibc exports it under its __libc_ names for such wrappers); while
// AllocationCounter counts, the usable size of every block allocated is added
// and that of every block freed taken away, and the peak of the sum kept.
// The address sanitizer brings a malloc of its own: there nothing is counted.
#include "support/AllocationCounter.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peakHeld{0};

void counted(std::int64_t change) {
    const std::int64_t now = held.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t peak = peakHeld.load(std::memory_order_relaxed);
    while (now > peak && !peakHeld.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* allocated(void* block) {
    if (block && counting.load(std::memory_order_relaxed))
        counted(static_cast<std::int64_t>(::malloc_usable_size(block)));
    return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return allocated(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return allocated(__libc_calloc(count, size)); }

void free(void* block) {
    if (block && counting.load(std::memory_order_relaxed))
        counted(-static_cast<std::int64_t>(::malloc_usable_size(block)));
    __libc_free(block);
}

// A block that moves or shrinks is counted at its new size; a failed
// realloc keeps the old block, and realloc to zero bytes frees it.
void* realloc(void* block, std::size_t size) {
    if (!counting.load(std::memory_order_relaxed)) return __libc_realloc(block, size);
    const std::int64_t before = block ? static_cast<std::int64_t>(::malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved) counted(static_cast<std::int64_t>(::malloc_usable_size(moved)) - before);
    else if (size == 0) counted(-before);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return allocated(__libc_memalign(alignment, size)); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) { return memalign(static_cast<std::size_t>(::getpagesize()), size); }

}  // extern "C"

namespace TessrinTest {

bool AllocationCounter::available() { return true; }

void AllocationCounter::start() {
    counting.store(false);
    held.store(0);
    peakHeld.store(0);
    counting.store(true);
}

void AllocationCounter::stop() { counting.store(false); }

std::int64_t AllocationCounter::peak() { return peakHeld.load(); }

}  // namespace TessrinTest

#else

namespace TessrinTest {

bool AllocationCounter::available() { return false; }
void AllocationCounter::start() {}
void AllocationCounter::stop() {}
std::int64_t AllocationCounter::peak() { return -1; }

}  // namespace TessrinTest

#endif
