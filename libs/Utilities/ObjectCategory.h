// Object categories: which store of an in-memory interface holds an object.
#pragma once

#include <cstdint>

#include "Utilities/ObjectType.h"

namespace Zureduzad {
namespace Utilities {

class ObjectCategory {
public:
    // Fixed 32-bit storage: a number outside the list is a value to check, not undefined behaviour.
    enum Enum : std::int32_t {
        SPECIFICATION, RAW_MARKET_DATA, MARKET_DATA, PARAMETER, RESULT, CONFIGURATION, MODEL, SCENARIO, REQUEST
    };
    static constexpr int count = 9;

    static Enum getByValue(int value);
    static const char* toString(Enum value);
};

// The category a type belongs to; types without one raise "Unknown objectType: ".
ObjectCategory::Enum getObjectCategory(ObjectType::Enum type);

}  // namespace Utilities
}  // namespace Zureduzad
