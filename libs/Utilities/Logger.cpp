#include "Utilities/Logger.h"

#include "Utilities/Log.h"

namespace Zureduzad {

void Logger::setLogLevel(const std::string& level) { Log<Output2FILE>::setLogLevel(level); }

void Logger::setLogFile(const std::string& filename) { Output2FILE::setFile(filename); }

}  // namespace Zureduzad
