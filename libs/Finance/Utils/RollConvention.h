// Business-day convention, named and persisted by its name.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class RollConvention {
public:
    enum Type : std::int32_t {
        Following = 0,
        ModifiedFollowing = 1,
        ModifiedFollowingEOM = 2,
        Preceding = 3,
        ModifiedPreceding = 4,
        Unadjusted = 5
    };

    RollConvention() = default;
    RollConvention(Type t) : type_(t) {}  // NOLINT: a type converts to its convention

    Type getType() const { return type_; }
    bool operator==(const RollConvention& other) const { return type_ == other.type_; }
    bool operator!=(const RollConvention& other) const { return type_ != other.type_; }

    // The name; "Error" for a value outside 0..5.
    std::string toString() const;
    // The convention whose name equals the text exactly.
    static Type fromString(const std::string& text);

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        ar(cereal::make_nvp("type_", toString()));
    }
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::string name;
        ar(cereal::make_nvp("type_", name));
        type_ = fromString(name);
    }

private:
    Type type_ = Unadjusted;
};

}  // namespace Finance
}  // namespace Zureduzad
