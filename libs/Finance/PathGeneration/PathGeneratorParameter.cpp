#include "Finance/PathGeneration/PathGeneratorParameter.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

PathGeneratorParameter::PathGeneratorParameter() : BaseParameter("PathGeneratorParameter_DEFAULT") {}

PathGeneratorParameter& PathGeneratorParameter::operator=(const PathGeneratorParameter&) {
    ZUR_THROW("Not implemented.");
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
