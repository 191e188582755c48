// Test helper: what a piece of work holds at its peak (its heap blocks,
// counted by support/AllocationCounter), measured in a child process made by
// fork(), beside what the memory check estimated for it (the needs it logged
// at DEBUG, summed).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <regex>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/ForkedChild.h"
#include "support/LogCapture.h"

namespace TessrinTest {

// The address sanitizer brings its own malloc, which the counter does not
// see (and keeps freed memory in quarantine and pads every block).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeldMemoryMeasurable = false;
#else
constexpr bool kHeldMemoryMeasurable = true;
#endif

struct HeldMemory {
    double held = -1.0;       // the peak of the heap blocks held, bytes
    double estimated = -1.0;  // the estimates logged, bytes
};

// A figure of /proc/self/status in bytes ("VmSize:", "VmRSS:"); -1 when absent.
inline double procStatusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return 1024.0 * std::stod(line.substr(key.size()));
    return -1.0;
}

// Runs measure(body) in a child made by fork(), with the log captured at
// DEBUG, and hands back what measure gave (the bytes body held) beside the
// estimates the memory check logged. {-1, -1} when the child fails.
inline HeldMemory measuredInChild(const std::function<double(const std::function<void()>&)>& measure,
                                  const std::function<void()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        inForkedChild() = true;
        ::alarm(600);
        ::close(pipeEnds[0]);
        HeldMemory out;
        try {
            LogCapture log(Zureduzad::DEBUG);
            out.held = measure(body);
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

// Runs body in a child, so that what earlier work kept for reuse (a
// thread's storage, an idle pool) is the same for every run, and counts the
// heap blocks body holds at its peak beyond those held before it started.
// {-1, -1} when the child fails.
inline HeldMemory heldMemoryOf(const std::function<void()>& body) {
    return measuredInChild(
        [](const std::function<void()>& work) {
            AllocationCounter::start();
            work();
            AllocationCounter::stop();
            return static_cast<double>(AllocationCounter::peak());
        },
        body);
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
