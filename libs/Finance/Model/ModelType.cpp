#include "Finance/Model/ModelType.h"

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {
const char* const kModelTypeNames[] = {"NONE", "BLACK76", "CIR",    "HULL_WHITE", "HESTON", "SCOTT_CHESNEY",
                                       "LV",   "GBM",     "G2PP",   "VASICEK",    "EXP_OU"};
}  // namespace

std::string ModelType::toString(Enum e) {
    if (e < NONE || e > EXP_OU) ZUR_THROW("Error in Fancy Enum");
    return kModelTypeNames[e];
}

ModelType::Enum ModelType::fromString(const std::string& text) {
    for (std::int32_t i = NONE; i <= EXP_OU; ++i)
        if (text == kModelTypeNames[i]) return static_cast<Enum>(i);
    ZUR_THROW("Error in Fancy Enum" << Utilities::acceptedValues(kModelTypeNames));
}

}  // namespace Finance
}  // namespace Zureduzad
