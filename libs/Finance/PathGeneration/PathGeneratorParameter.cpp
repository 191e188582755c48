#include "Finance/PathGeneration/PathGeneratorParameter.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

PathGeneratorParameter::PathGeneratorParameter() : BaseParameter("PathGeneratorParameter_DEFAULT") {}

void PathGeneratorParameter::validate() const { checkCounts(getClassName() + " " + objId_, ""); }

void PathGeneratorParameter::checkCounts(const std::string& owner, const std::string& prefix) const {
    const auto check = [&](const char* field, std::uint64_t value, std::uint64_t largest) {
        Utilities::checkCount<std::uint64_t>(owner, (prefix + field).c_str(), value, 1, largest);
    };
    check("numberOfSimulations", numberOfSimulations, kMaxSimulations);
    check("numberOfTimeStepsPerYear", numberOfTimeStepsPerYear, kMaxTimeStepsPerYear);
    check("maxNumThreads", maxNumThreads, kMaxThreads);
    check("numberOfCheckpoints", numberOfCheckpoints, kMaxCheckpoints);
}

PathGeneratorParameter& PathGeneratorParameter::operator=(const PathGeneratorParameter&) {
    ZUR_THROW("Not implemented.");
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
