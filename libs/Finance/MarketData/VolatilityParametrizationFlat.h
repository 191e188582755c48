// The constant volatility parametrization: one volatility for every time to
// maturity and x-strike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/VolatilityParametrization.h"

namespace Zureduzad {
namespace Finance {

class VolatilityParametrizationFlat : public VolatilityParametrization {
public:
    // Archive target: vol_ is read before init checks it.
    VolatilityParametrizationFlat();
    // vol must be positive ("volatility must be positive!").
    explicit VolatilityParametrizationFlat(double vol);
    ~VolatilityParametrizationFlat() override;

    std::string getClassName() const override;

    // vol_ whatever the arguments.
    double calcImpliedVol(double ttm, double xStrike) const override;
    // Every element vol_^2; logXStrikes is not read.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;
    void init() override;

    // Raises "volatility must be positive!" with the volatility, the object
    // it was given to (`owner`, e.g. "surface 'DAX'"; none when empty) and
    // how to give it, unless vol is a usable volatility.
    static void requirePositive(double vol, const std::string& owner);

    double getVol() const { return vol_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityParametrization", cereal::base_class<VolatilityParametrization>(this)),
           CEREAL_NVP(vol_));
        if (Archive::is_loading::value) init();
    }

private:
    double vol_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityParametrizationFlat, 0)
