#include "Finance/Utils/RollConvention.h"

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {
const char* const kRollConventionNames[] = {"Following", "ModifiedFollowing", "ModifiedFollowingEOM",
                              "Preceding", "ModifiedPreceding", "Unadjusted"};
}

std::string RollConvention::toString() const {
    if (type_ < Following || type_ > Unadjusted) return "Error";
    return kRollConventionNames[type_];
}

RollConvention::Type RollConvention::fromString(const std::string& text) {
    for (int i = Following; i <= Unadjusted; ++i) {
        if (text == kRollConventionNames[i]) return static_cast<Type>(i);
    }
    ZUR_THROW("Unknown rollconvention " << text << Utilities::acceptedValues(kRollConventionNames));
}

}  // namespace Finance
}  // namespace Zureduzad
