// Test helper: what a piece of work holds at its peak, measured in a child
// process made by fork(), beside what the memory check estimated for it (the
// needs it logged at DEBUG, summed).
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <regex>
#include <string>
#include <vector>

#include "support/ForkedChild.h"
#include "support/LogCapture.h"

namespace TessrinTest {

// The address sanitizer keeps freed memory in quarantine and pads every
// block: under it what a piece of work holds is not what it allocates.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeldMemoryMeasurable = false;
#else
constexpr bool kHeldMemoryMeasurable = true;
#endif

struct HeldMemory {
    double held = -1.0;       // growth of the peak resident memory, bytes
    double estimated = -1.0;  // the estimates logged, bytes
};

// A figure of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); -1 when absent.
inline double procStatusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return 1024.0 * std::stod(line.substr(key.size()));
    return -1.0;
}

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

// Runs body in a child: free heap memory goes back to the system and the
// peak is reset to the current use first, so that body finds nothing
// resident to reuse. Large blocks are mapped on their own for the same
// reason. {-1, -1} when the child fails or the peak cannot be reset.
inline HeldMemory heldMemoryOfOneChild(const std::function<void()>& body) {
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

// The least that body held over three children: pages that another part of
// the process or the system makes resident in passing (a log buffer, the
// allocator's bookkeeping under load) only ever add to a peak, so the
// smallest of a few runs is the figure of body itself.
inline HeldMemory heldMemoryOf(const std::function<void()>& body) {
    HeldMemory least = heldMemoryOfOneChild(body);
    for (int run = 1; run < 3 && least.held >= 0.0; ++run) {
        const HeldMemory again = heldMemoryOfOneChild(body);
        if (again.held < 0.0) return again;
        if (again.held < least.held) least = again;
    }
    return least;
}

// Each growth of the estimate from one size to the next within 15 % of the
// growth of the memory held (where what the process held before cancels),
// every growth well above the noise of the allocator; and each estimate of
// 16 MiB or more within 15 % of the memory held.
inline void expectEstimatesHeld(const std::vector<HeldMemory>& sizes) {
    std::vector<std::pair<HeldMemory, HeldMemory> > steps;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (sizes[k].estimated >= 16.0 * (1 << 20)) steps.emplace_back(HeldMemory{0.0, 0.0}, sizes[k]);
        if (k > 0) steps.emplace_back(sizes[k - 1], sizes[k]);
    }
    for (const auto& step : steps) {
        const double held = step.second.held - step.first.held;
        const double estimated = step.second.estimated - step.first.estimated;
        EXPECT_GT(held, 4.0 * (1 << 20));
        EXPECT_NEAR(estimated / held, 1.0, 0.15) << "estimated " << estimated << " bytes, held " << held;
    }
}

}  // namespace TessrinTest
