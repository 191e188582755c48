#include "Utilities/ObjectType.h"

#include <cstring>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Utilities {

namespace {
const char* const kObjectTypeNames[ObjectType::count] = {
    "BLACK76_REQUEST", "BLACK76_RESULT_TABLE", "CALENDAR", "DISCOUNT_CURVE", "FORWARD_CURVE", "LIBOR_CURVE",
    "SWAP_CURVE", "VOLATILITY", "CAPLET_VOLATILITY", "SWAPTION_VOLATILITY", "QUOTE", "EQ_OPTION_QUOTE_TABLE",
    "FX_OPTION_QUOTE_TABLE", "FX_FORWARD_QUOTE_TABLE", "IR_QUOTE_TABLE", "SWAPTION_QUOTE_TABLE", "DIVIDEND_TABLE",
    "RAW_DIVIDEND_TABLE", "RAW_DISCOUNT_CURVE", "CORRELATION", "FLAT_VOL_OBJECT", "SPECIFICATION",
    "FIXING_SPECIFICATION", "FIXING_TABLE", "UNDERLYING", "QUOTE_RULE", "LIBOR_INDEX", "DEFAULT_DSC_MAPPING",
    "CURRENCY_FXUDL_MAPPING", "ISSUER_DSC_MAPPING", "DISCOUNT_CURVE_MAPPING", "LIBOR_CURVE_MAPPING",
    "SWAP_CURVE_MAPPING", "PRODUCT_PRICER_MAPPING", "PRICING_CONFIGURATION", "FWD_CALIB_REQUEST",
    "DIV_CALIB_REQUEST", "VOL_CALIB_REQUEST", "YC_CALIB_REQUEST", "YC_CAL_REQUEST", "HULLWHITE_CALIB_REQUEST",
    "PRICING_REQUEST", "CALC_REQUEST", "TICKET", "PRICING_RESULT", "PRICING_RESULT_TABLE", "PRICING_PARAMETER",
    "NUMERICAL_PARAMETER", "CALIBRATION_PARAMETER", "RATING", "RATING_TRANSITION", "SURVIVAL_CURVE", "ISSUER",
    "RECOVERY_CURVE", "CREDIT_ISSUER_MAPPING", "MODEL", "SCENARIO", "DIVIDEND_SCENARIO", "BOND_QUOTE_TABLE",
    "TR_CALIB_REQUEST"};
}  // namespace

const char* ObjectType::toString(Enum value) {
    const int i = static_cast<int>(value);
    if (i < 0 || i >= count) ZUR_THROW("Error in Fancy Enum");
    return kObjectTypeNames[i];
}

ObjectType::Enum ObjectType::fromString(const char* text) {
    if (text) {
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(text, kObjectTypeNames[i]) == 0) return static_cast<Enum>(i);
        }
    }
    ZUR_THROW("Error in Fancy Enum" << acceptedValues(kObjectTypeNames));
}

}  // namespace Utilities
}  // namespace Zureduzad
