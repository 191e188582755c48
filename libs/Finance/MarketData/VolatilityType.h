// Whether a rates volatility is lognormal (Black) or normal (Bachelier).
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class VolatilityType {
public:
    enum Type : std::int32_t { UNDEFINED = 0, LOGNORMAL = 1, NORMAL = 2 };

    VolatilityType() = default;
    VolatilityType(Type type) : type_(type) {}  // NOLINT: a type converts implicitly
    // "UNDEFINED", "LOGNORMAL" or "NORMAL" in any letter case, without blanks.
    explicit VolatilityType(const std::string& text);

    Type getType() const { return type_; }
    // The name of the type; any stored value other than 1 and 2 is "UNDEFINED".
    std::string toString() const;

    bool operator==(const VolatilityType& other) const { return type_ == other.type_; }
    bool operator!=(const VolatilityType& other) const { return type_ != other.type_; }

private:
    Type type_ = UNDEFINED;
};

// Archives hold the type as its name and read it back with the text
// constructor, so any letter case loads and an unknown name fails there.
template <class Archive>
std::string save_minimal(const Archive&, const VolatilityType& type) {
    return type.toString();
}
template <class Archive>
void load_minimal(const Archive&, VolatilityType& type, const std::string& text) {
    type = VolatilityType(text);
}

}  // namespace Finance
}  // namespace Zureduzad
