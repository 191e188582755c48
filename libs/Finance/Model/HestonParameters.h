// The six numbers of the Heston stochastic-volatility model: the start of the
// spot and of its variance, and the mean-reverting square-root dynamics of the
// variance with its correlation to the spot.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

namespace Zureduzad {
namespace Finance {

struct HestonParameters {
    double initialSpot = 0.0;           // first state of the simulated spot
    double shortVariance = 0.0;         // variance at the start
    double longVariance = 0.0;          // long-run variance theta
    double speedOfMeanReversion = 0.0;  // kappa
    double volOfVar = 0.0;              // volatility of the variance sigma
    double correlation = 0.0;           // correlation of the spot's and the variance's drivers

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(initialSpot), CEREAL_NVP(shortVariance), CEREAL_NVP(longVariance),
           CEREAL_NVP(speedOfMeanReversion), CEREAL_NVP(volOfVar), CEREAL_NVP(correlation));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HestonParameters, 0)
