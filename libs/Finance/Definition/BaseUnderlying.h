// Root of the underlyings: a configuration object naming the market data of
// one risk factor by their ids. Every kind reports the object type UNDERLYING.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/Currency.h"
#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class UnderlyingType {
public:
    enum Enum : std::int32_t { EQUITY = 0, FX = 1, IR = 2, LIBOR = 3, SWAP = 4 };
    // Raises "Error in Fancy Enum" outside 0..4.
    static const char* toString(Enum value);
};

class BaseUnderlying : public Utilities::BaseObject {
public:
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::UNDERLYING; }
    virtual UnderlyingType::Enum getUnderlyingType() const = 0;
    std::string getType() const { return UnderlyingType::toString(getUnderlyingType()); }

    // Parsed by Currency::fromString; a text naming no currency leaves the member unchanged.
    void setCurrency(const std::string& curr) { currency = Currency::fromString(curr); }
    const Currency& getCurrency() const { return currency; }

    std::string fullName;
    std::string quoteKey;
    std::string volDc = "Act365Fixed";
    std::string volKey;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)), CEREAL_NVP(fullName),
           CEREAL_NVP(quoteKey), CEREAL_NVP(volDc), CEREAL_NVP(volKey), CEREAL_NVP(currency));
    }

protected:
    // Archive constructor: empty id.
    BaseUnderlying() = default;
    explicit BaseUnderlying(const std::string& id) : BaseObject(id) {}

    Currency currency;
};

}  // namespace Finance
}  // namespace Zureduzad
