// The two log settings offered to the Python host.
#pragma once

#include <string>

namespace Zureduzad {

class Logger {
public:
    static void setLogLevel(const std::string& level);
    static void setLogFile(const std::string& filename);
};

}  // namespace Zureduzad
