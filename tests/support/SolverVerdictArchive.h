// A saved calibration result turned back into the form written before
// results stored the solver's verdict: the class version of the result's
// node lowered to 0 and its two verdict members taken out (and, for a
// Hull-White result, the record of its parameters).
#pragma once

#include <regex>
#include <string>

namespace TessrinTest {

// The class version of the result's node (whatever it is) set to `to`.
inline std::string withClassVersion(const std::string& json, const std::string& registeredName, int to) {
    const std::regex version("(\"polymorphic_name\": \"" + registeredName +
                             "\",\\s*\"ptr_wrapper\": \\{\\s*\"(?:id|valid)\": \\d+,\\s*\"data\": \\{\\s*\"cereal_class_version\": )\\d+(,)");
    return std::regex_replace(json, version, "$01" + std::to_string(to) + "$2");
}

// A saved Hull-White result as written before it recorded which parameters
// were fitted: version 1, without "parameterFits_".
inline std::string withoutParameterFits(const std::string& json) {
    const std::regex fits(",\\s*\"parameterFits_\": \\[[^\\]]*\\]");
    return std::regex_replace(withClassVersion(json, "Finance::HullWhiteCalibrationResult", 1), fits, "");
}

inline std::string withoutSolverVerdict(const std::string& json, const std::string& registeredName) {
    const std::regex verdict(",\\s*\"converged_\": (true|false),\\s*\"solverMessage_\": \"[^\"]*\"");
    const std::string stripped = registeredName == "Finance::HullWhiteCalibrationResult" ? withoutParameterFits(json) : json;
    return std::regex_replace(withClassVersion(stripped, registeredName, 0), verdict, "");
}

}  // namespace TessrinTest
