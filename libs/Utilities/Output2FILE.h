// Output policy of the log: the process-wide log stream (standard error
// until a log file is set). One record is one write under a lock.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace Zureduzad {

class Output2FILE {
public:
    static FILE*& Stream();
    static void Output(const std::string& msg);
    // Makes the named file (opened for appending) the log stream; falls back to
    // standard error when it cannot be opened. An earlier log file is closed.
    static void setFile(const std::string& filename);

private:
    static std::mutex& lock();
};

}  // namespace Zureduzad
