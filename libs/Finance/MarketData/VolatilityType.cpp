#include "Finance/MarketData/VolatilityType.h"

#include <locale>

#include <boost/algorithm/string/case_conv.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

VolatilityType::VolatilityType(const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text, std::locale());
    if (upper == "NORMAL") {
        type_ = NORMAL;
    } else if (upper == "LOGNORMAL") {
        type_ = LOGNORMAL;
    } else if (upper == "UNDEFINED") {
        type_ = UNDEFINED;
    } else {
        ZUR_THROW("Error: could not parse VolatilityType " << text
                                                             << Utilities::acceptedValues({"NORMAL", "LOGNORMAL", "UNDEFINED"}, true));
    }
}

std::string VolatilityType::toString() const {
    switch (type_) {
        case LOGNORMAL: return "LOGNORMAL";
        case NORMAL: return "NORMAL";
        default: return "UNDEFINED";
    }
}

}  // namespace Finance
}  // namespace Zureduzad
