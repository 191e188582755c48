// A saved calibration result turned back into the form written before
// results stored the solver's verdict: the class version of the result's
// node lowered to 0 and its two verdict members taken out.
#pragma once

#include <regex>
#include <string>

namespace TessrinTest {

inline std::string withoutSolverVerdict(const std::string& json, const std::string& registeredName) {
    const std::regex version("(\"polymorphic_name\": \"" + registeredName +
                             "\",\\s*\"ptr_wrapper\": \\{\\s*\"(?:id|valid)\": \\d+,\\s*\"data\": \\{\\s*\"cereal_class_version\": )1(,)");
    const std::regex verdict(",\\s*\"converged_\": (true|false),\\s*\"solverMessage_\": \"[^\"]*\"");
    return std::regex_replace(std::regex_replace(json, version, "$010$2"), verdict, "");
}

}  // namespace TessrinTest
