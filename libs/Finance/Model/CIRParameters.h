// The four numbers of the Cox-Ingersoll-Ross model, shared by its holders.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

namespace Zureduzad {
namespace Finance {

struct CIRParameters {
    double kappa_ = 1.0e9;  // speed of mean reversion
    double theta_ = 1.0e9;  // long-term level of the short rate
    double sigma_ = 1.0e9;  // volatility
    double r0_ = 1.0e9;     // short rate at the reference date

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(kappa_), CEREAL_NVP(theta_), CEREAL_NVP(sigma_), CEREAL_NVP(r0_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CIRParameters, 0)
