// The implied-volatility smile of one expiry: a function of one abscissa (the
// x-strike for equity and FX, a moneyness for rates), without time. A slice
// is immutable once built; it answers the volatility and its square, the
// variance per unit of time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>

#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class VolSliceParametrization : public Utilities::Clonable {
public:
    ~VolSliceParametrization() override;

    // Implied volatility at abscissa x.
    virtual double calcVol(double x) const = 0;
    // vols is resized to the length of xs and filled with calcVol(xs[i]).
    virtual void calcVol(std::vector<double>& vols, const std::vector<double>& xs) const;
    // Implied variance (the volatility squared) at abscissa x.
    virtual double calcVar(double x) const = 0;
    // vars is resized to the length of xs and filled with calcVar(xs[i]).
    virtual void calcVar(std::vector<double>& vars, const std::vector<double>& xs) const;

    // Checks the parameters and rebuilds the derived state; constructors and
    // archive reads end with it.
    virtual void init() = 0;

    // The base node holds nothing but its class version: no Clonable node.
    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolSliceParametrization, 0)
