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
    // Makes the named file (opened for appending) the log stream, "" standard
    // error; an earlier log file is closed. A file that cannot be opened is
    // refused, naming it, and the log stream stays as it was.
    static void setFile(const std::string& filename);

private:
    static std::mutex& lock();
};

}  // namespace Zureduzad
