#include "Utilities/Log.h"

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {

const char* logLevelName(int level) {
    static const char* const names[] = {"VERBOSE", "ERROR", "WARNING", "INFO", "DEBUG", "FILE_OUTPUT"};
    if (level < 0 || level > 5) return "UNKNWON";
    return names[level];
}

std::string logTimeStamp() {
    using namespace boost::posix_time;
    const ptime local = second_clock::local_time();
    return to_simple_string(local);
}

template <typename OutputPolicy>
TLogLevel Log<OutputPolicy>::messageLevel_ = ERROR;

template <typename OutputPolicy>
void Log<OutputPolicy>::setLogLevel(std::string name) {
    static const char* const names[] = {"VERBOSE", "ERROR", "WARNING", "INFO", "DEBUG", "FILE_OUTPUT"};
    for (int i = 0; i < 6; ++i) {
        if (name == names[i]) {
            messageLevel_ = static_cast<TLogLevel>(i);
            return;
        }
    }
    ZUR_THROW("Unknown logLevel " << name << Utilities::acceptedValues(names));
}

template class Log<Output2FILE>;

}  // namespace Zureduzad
