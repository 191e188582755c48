// One set of discretised processes (by process index) driven by one
// generator. In every scenario after the first an empty handle stands for the
// first scenario's process or generator; copies share the objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

struct Scenario {
    std::string name;
    std::vector<std::shared_ptr<DiscretizedProcess> > processes;
    std::shared_ptr<ProcessRandomNumberGenerator> rng;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
