// Test helper: the growth of the peak resident memory of a child process
// over a piece of work, for work whose estimate counts what it touches, not
// storage it reserves and never fills (support/HeldMemory.h counts the heap
// blocks instead, which nothing but the work moves).
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "support/ForkedChild.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"

namespace TessrinTest {

// Takes up the free pieces of the heap that stay resident after a trim (the
// fragments that the earlier tests of the process left), so that body's small
// blocks come from fresh pages and count as held. Only for a child: what it
// takes is never given back.
inline void fillFreeHeap() {
    for (int round = 0; round < 4096; ++round) {
        if (::mallinfo2().fordblks < (1u << 14)) return;
        for (int k = 0; k < 4096; ++k) {
            void* p = ::malloc(32);
            if (!p) return;
            static_cast<volatile char*>(p)[0] = 0;
        }
    }
}

// The growth of the peak resident memory of a child over body: free heap
// memory goes back to the system and the peak is reset to the current use
// first, so that body finds nothing resident to reuse. Large blocks are
// mapped on their own for the same reason. {-1, -1} when the child fails or
// the peak cannot be reset. Where the work reserves storage it never
// touches, this is the measure its estimate follows; it moves with where the
// allocator places blocks and when the kernel backs them.
inline HeldMemory residentMemoryOfOneChild(const std::function<void()>& body) {
    return measuredInChild(
        [](const std::function<void()>& work) {
            ::mallopt(M_MMAP_THRESHOLD, 1 << 16);
            ::malloc_trim(0);
            fillFreeHeap();
            std::ofstream("/proc/self/clear_refs") << "5";
            const double before = procStatusBytes("VmRSS:");
            work();
            return procStatusBytes("VmHWM:") - before;
        },
        body);
}

// The least growth of the peak resident memory over three children: pages
// that another part of the process or the system makes resident in passing
// (a log buffer, the allocator's bookkeeping under load) only ever add to a
// peak, so the smallest of a few runs is the figure of body itself.
inline HeldMemory residentMemoryOf(const std::function<void()>& body) {
    HeldMemory least = residentMemoryOfOneChild(body);
    for (int run = 1; run < 3 && least.held >= 0.0; ++run) {
        const HeldMemory again = residentMemoryOfOneChild(body);
        if (again.held < 0.0) return again;
        if (again.held < least.held) least = again;
    }
    return least;
}

}  // namespace TessrinTest
