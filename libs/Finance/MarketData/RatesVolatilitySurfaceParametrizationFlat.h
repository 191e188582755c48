// One constant volatility for every expiry, strike and forward.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/RatesVolatilitySurfaceParametrization.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilitySurfaceParametrizationFlat : public RatesVolatilitySurfaceParametrization {
public:
    // Archive constructor: volatility 0 until the archive sets it.
    RatesVolatilitySurfaceParametrizationFlat() = default;
    // Refuses a volatility that is negative or not finite.
    explicit RatesVolatilitySurfaceParametrizationFlat(double vol);
    ~RatesVolatilitySurfaceParametrizationFlat() override;

    std::string getClassName() const override;  // "RatesFlatVolatilitySurfaceParametrization"

    // vol_, whatever the arguments.
    double calcImpliedVol(double /*ttm*/, double /*strike*/, double /*forward*/) const override { return vol_; }

    double getVol() const { return vol_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("RatesVolatilitySurfaceParametrization",
                            cereal::base_class<RatesVolatilitySurfaceParametrization>(this)),
           CEREAL_NVP(vol_));
        if (Archive::is_loading::value) checkVol();
    }

private:
    void checkVol() const;

    double vol_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationFlat, 0)
