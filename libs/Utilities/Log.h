// One log record: collects its text and hands it, whole, to the output policy
// when the statement that made it ends.
#pragma once

#include <sstream>
#include <string>

namespace Zureduzad {

enum TLogLevel { VERBOSE = 0, ERROR = 1, WARNING = 2, INFO = 3, DEBUG = 4, FILE_OUTPUT = 5 };

// Name of a level as printed in records; "UNKNWON" outside 0..5.
const char* logLevelName(int level);

// Local time of the system clock in the simple form "2026-Dec-12 15:06:08".
std::string logTimeStamp();

template <typename OutputPolicy>
class Log {
public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    // A record is one line: it ends with its line break, so that what the
    // program writes next to the same stream starts on a line of its own.
    virtual ~Log() {
        os_ << '\n';
        OutputPolicy::Output(os_.str());
    }

    std::ostringstream& Get(TLogLevel level) {
        os_ << logTimeStamp();
        os_ << std::string(level > 0 ? static_cast<std::size_t>(level) : 0, '\t');
        os_ << " " << logLevelName(level) << ": ";
        return os_;
    }

    static TLogLevel messageLevel_;
    static void setLogLevel(std::string name);

private:
    std::ostringstream os_;
};

class Output2FILE;
extern template class Log<Output2FILE>;

// Base name of a source path, worked out at compile time for __FILE__.
constexpr const char* sourceBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

}  // namespace Zureduzad

#include "Utilities/Output2FILE.h"

// The one log statement: the level is tested before anything is formatted.
#define ZUR_LOG(level)                                                          \
    if ((level) > ::Zureduzad::Log<::Zureduzad::Output2FILE>::messageLevel_)    \
        ;                                                                       \
    else                                                                        \
        ::Zureduzad::Log<::Zureduzad::Output2FILE>().Get(level)                 \
            << ::Zureduzad::sourceBaseName(__FILE__) << "\t" << __LINE__ << "\t"
