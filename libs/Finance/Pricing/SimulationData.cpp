#include "Finance/Pricing/SimulationData.h"

namespace Zureduzad {
namespace Finance {

std::string SimulationData::getClassName() const { return "SimulationData"; }

}  // namespace Finance
}  // namespace Zureduzad
