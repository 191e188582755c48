// Runs a piece of a test in a child process made by fork(), for behaviour
// that only a child shows (no worker threads of the parent, process exit).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <algorithm>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TessrinTest {

// Set in a child made by exitCodeOfChild. Such a child inherits the pools its
// parent leased but not their threads, and ends without them by design; the
// leak sanitizer's exit check (support/TempWorkingFolder.cpp) is off there.
inline bool& inForkedChild() {
    static bool flag = false;
    return flag;
}

// Runs body in a child process, which ends with body's value (through
// std::exit, static destructors and all, when runExitHandlers is set, else
// through _exit) and is killed after 120 seconds of processor time (a loop
// that never ends) or 600 seconds of wall time (a wait that never ends), so
// that a hang fails the test instead of stopping it. Both bounds lie far
// above what any child here needs, and the processor-time one does not move
// with the load of the machine, so a busy machine cannot fail a test. Returns
// the child's exit code, 98 when body raised, or 100 plus the signal that
// ended the child.
inline int exitCodeOfChild(const std::function<int()>& body, bool runExitHandlers = false) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        inForkedChild() = true;
        struct rlimit cpu;
        ::getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? 120 : std::min<rlim_t>(cpu.rlim_max, 120);
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(600);
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        if (runExitHandlers) std::exit(code);
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : -2;
}

}  // namespace TessrinTest
