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
    // The counts in their ranges (checkCounts), naming this parameter.
    void validate() const override;
    // numberOfSimulations from 1 to kMaxSimulations, numberOfTimeStepsPerYear
    // from 1 to kMaxTimeStepsPerYear, maxNumThreads from 1 to kMaxThreads and
    // numberOfCheckpoints from 1 to kMaxCheckpoints. `owner` names the object
    // in the message and `prefix` goes before each field ("mcParam.").
    void checkCounts(const std::string& owner, const std::string& prefix) const;

    // The generator keeps every path's state in memory: 10^8 paths of a few
    // numbers each fill gigabytes already.
    static constexpr std::uint64_t kMaxSimulations = 100000000;
    static constexpr std::uint64_t kMaxTimeStepsPerYear = 1000000;
    static constexpr std::uint64_t kMaxThreads = 4096;
    // One checkpoint per point of the largest time grid the generator makes.
    static constexpr std::uint64_t kMaxCheckpoints = 100000000;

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
