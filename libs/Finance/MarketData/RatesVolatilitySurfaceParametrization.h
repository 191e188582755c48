// The volatility function of a caplet volatility surface:
// the implied volatility of a caplet from the time to expiry (in years), the
// strike and the forward Libor rate.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

#include "Finance/MarketData/VolatilityType.h"
#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilitySurfaceParametrization : public Utilities::Clonable {
public:
    ~RatesVolatilitySurfaceParametrization() override;

    virtual double calcImpliedVol(double ttm, double strike, double forward) const = 0;

    // The type whose moneyness the parametrization reads its smiles in;
    // UNDEFINED for one that does not depend on it (a flat volatility).
    virtual VolatilityType getVolatilityType() const;

    // The base node holds nothing but its class version: no Clonable node.
    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilitySurfaceParametrization, 0)
