#include "Utilities/ObjectCategory.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {
const char* const kNames[ObjectCategory::count] = {"SPECIFICATION", "RAW_MARKET_DATA", "MARKET_DATA",
                                                   "PARAMETER",     "RESULT",          "CONFIGURATION",
                                                   "MODEL",         "SCENARIO",        "REQUEST"};
}  // namespace

ObjectCategory::Enum ObjectCategory::getByValue(int value) {
    if (value < 0 || value >= count) ZUR_THROW("Error in Fancy Enum");
    return static_cast<Enum>(value);
}

const char* ObjectCategory::toString(Enum value) {
    const int i = static_cast<int>(value);
    if (i < 0 || i >= count) ZUR_THROW("Error in Fancy Enum");
    return kNames[i];
}

ObjectCategory::Enum getObjectCategory(ObjectType::Enum type) {
    using T = ObjectType;
    using C = ObjectCategory;
    switch (type) {
        case T::SPECIFICATION: case T::FIXING_SPECIFICATION: case T::FIXING_TABLE:
            return C::SPECIFICATION;
        case T::CALENDAR: case T::EQ_OPTION_QUOTE_TABLE: case T::FX_OPTION_QUOTE_TABLE:
        case T::FX_FORWARD_QUOTE_TABLE: case T::IR_QUOTE_TABLE: case T::SWAPTION_QUOTE_TABLE:
        case T::RAW_DIVIDEND_TABLE: case T::RAW_DISCOUNT_CURVE: case T::CORRELATION: case T::FLAT_VOL_OBJECT:
        case T::BOND_QUOTE_TABLE:
            return C::RAW_MARKET_DATA;
        case T::DISCOUNT_CURVE: case T::FORWARD_CURVE: case T::LIBOR_CURVE: case T::SWAP_CURVE:
        case T::VOLATILITY: case T::CAPLET_VOLATILITY: case T::SWAPTION_VOLATILITY: case T::QUOTE:
        case T::DIVIDEND_TABLE: case T::RATING: case T::RATING_TRANSITION: case T::SURVIVAL_CURVE:
        case T::RECOVERY_CURVE:
            return C::MARKET_DATA;
        case T::PRICING_PARAMETER: case T::NUMERICAL_PARAMETER: case T::CALIBRATION_PARAMETER:
            return C::PARAMETER;
        case T::BLACK76_RESULT_TABLE: case T::PRICING_RESULT: case T::PRICING_RESULT_TABLE:
            return C::RESULT;
        case T::UNDERLYING: case T::QUOTE_RULE: case T::LIBOR_INDEX: case T::DEFAULT_DSC_MAPPING:
        case T::CURRENCY_FXUDL_MAPPING: case T::ISSUER_DSC_MAPPING: case T::DISCOUNT_CURVE_MAPPING:
        case T::LIBOR_CURVE_MAPPING: case T::SWAP_CURVE_MAPPING: case T::PRODUCT_PRICER_MAPPING:
        case T::PRICING_CONFIGURATION: case T::ISSUER: case T::CREDIT_ISSUER_MAPPING:
            return C::CONFIGURATION;
        case T::MODEL:
            return C::MODEL;
        case T::BLACK76_REQUEST: case T::FWD_CALIB_REQUEST: case T::DIV_CALIB_REQUEST: case T::VOL_CALIB_REQUEST:
        case T::YC_CALIB_REQUEST: case T::YC_CAL_REQUEST: case T::HULLWHITE_CALIB_REQUEST: case T::PRICING_REQUEST:
        case T::CALC_REQUEST: case T::TICKET:
            return C::REQUEST;
        default:
            break;
    }
    // The name lookup raises "Error in Fancy Enum" for a number outside the enumeration.
    const char* name = ObjectType::toString(type);
    ZUR_THROW("Unknown objectType: " << name);
}

}  // namespace Utilities
}  // namespace Zureduzad
