// How the Gaussian drivers of several underlyings are correlated in a Monte
// Carlo simulation: a correlation model makes the process random-number
// generator that the path generator clones per worker share, and says whether
// the equity processes must carry their accumulated dividends.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/cereal.hpp>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModel {
public:
    virtual ~CorrelationModel() = default;
    // A new, independent generator seeded with the seed.
    virtual std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const = 0;
    // True when the local-volatility equity processes must simulate their
    // accumulated dividends as an extra state.
    virtual bool simulateDividends() const = 0;

    // No data of its own: an empty node in an archive.
    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CorrelationModel, 0)
