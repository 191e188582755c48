// One constant volatility for every expiry, tenor, strike and forward.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/RatesVolatilityCubeParametrization.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilityCubeParametrizationFlat : public RatesVolatilityCubeParametrization {
public:
    // Archive constructor: volatility 0 until the archive sets it.
    RatesVolatilityCubeParametrizationFlat() = default;
    // Refuses a volatility that is negative or not finite.
    explicit RatesVolatilityCubeParametrizationFlat(double vol);
    ~RatesVolatilityCubeParametrizationFlat() override;

    std::string getClassName() const override;  // "RatesVolatilityCubeParametrizationFlat"

    // vol_, whatever the arguments.
    double calcImpliedVol(double /*ttm*/, double /*tenor*/, double /*strike*/, double /*forward*/) const override {
        return vol_;
    }

    double getVol() const { return vol_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("RatesVolatilityCubeParametrization",
                            cereal::base_class<RatesVolatilityCubeParametrization>(this)),
           CEREAL_NVP(vol_));
        if (Archive::is_loading::value) checkVol();
    }

private:
    void checkVol() const;

    double vol_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilityCubeParametrizationFlat, 0)
