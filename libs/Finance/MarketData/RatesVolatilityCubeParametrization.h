// The volatility function of a swaption volatility cube:
// the implied volatility of a swaption from the time to expiry, the tenor of the
// underlying swap (both in years), the strike and the forward swap rate.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

#include "Finance/MarketData/VolatilityType.h"
#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilityCubeParametrization : public Utilities::Clonable {
public:
    ~RatesVolatilityCubeParametrization() override;

    virtual double calcImpliedVol(double ttm, double tenor, double strike, double forward) const = 0;

    // The type whose moneyness the parametrization reads its smiles in;
    // UNDEFINED for one that does not depend on it (a flat volatility).
    virtual VolatilityType getVolatilityType() const;

    // The base node holds nothing but its class version: no Clonable node.
    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilityCubeParametrization, 0)
