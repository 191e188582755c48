// Numerical settings of one Monte Carlo simulation: paths, grid density,
// worker shares, seed and checkpoints. Read by the path generator only when
// it is built.
#pragma once

#include <cstdint>
#include <string>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class PathGeneratorParameter : public Utilities::BaseParameter {
public:
    PathGeneratorParameter();
    PathGeneratorParameter(const PathGeneratorParameter&) = default;
    // Replacing a whole parameter is refused; set the members one by one.
    PathGeneratorParameter& operator=(const PathGeneratorParameter& other);

    std::string getClassName() const override { return "PathGeneratorParameter"; }

    std::uint64_t numberOfSimulations = 10000;
    // The time grid asks for (span in years) times this many points, at least 10.
    std::uint64_t numberOfTimeStepsPerYear = 50;
    // Worker shares; the caller's thread runs share 0.
    std::uint64_t maxNumThreads = 1;
    std::uint64_t rngSeed = 0;
    // Checkpoint slots of the backward sweep, the start included.
    std::uint64_t numberOfCheckpoints = 1;
    bool includeSimTimesInCheckpoints = false;

    // The base part is written as "BaseObject"; there is no "BaseParameter" node.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)),
           CEREAL_NVP(numberOfSimulations), CEREAL_NVP(maxNumThreads), CEREAL_NVP(numberOfTimeStepsPerYear),
           CEREAL_NVP(numberOfCheckpoints), CEREAL_NVP(includeSimTimesInCheckpoints), CEREAL_NVP(rngSeed));
    }
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PathGeneration::PathGeneratorParameter, 0)
