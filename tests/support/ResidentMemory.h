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
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        inForkedChild() = true;
        ::alarm(60);
        ::close(pipeEnds[0]);
        HeldMemory out;
        try {
            LogCapture log(Zureduzad::DEBUG);
            ::mallopt(M_MMAP_THRESHOLD, 1 << 16);
            ::malloc_trim(0);
            fillFreeHeap();
            std::ofstream("/proc/self/clear_refs") << "5";
            const double before = procStatusBytes("VmRSS:");
            body();
            out.held = procStatusBytes("VmHWM:") - before;
            const std::string text = log.text();
            const std::regex need("is estimated at ([0-9]+) bytes");
            out.estimated = 0.0;
            for (std::sregex_iterator it(text.begin(), text.end(), need), end; it != end; ++it)
                out.estimated += std::stod((*it)[1].str());
        } catch (...) {
            out = HeldMemory();
        }
        const ssize_t written = ::write(pipeEnds[1], &out, sizeof(out));
        ::_exit(written == static_cast<ssize_t>(sizeof(out)) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    HeldMemory out;
    const ssize_t got = pid > 0 ? ::read(pipeEnds[0], &out, sizeof(out)) : -1;
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return got == static_cast<ssize_t>(sizeof(out)) ? out : HeldMemory();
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
