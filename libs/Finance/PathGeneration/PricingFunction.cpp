#include "Finance/PathGeneration/PricingFunction.h"

#include "Finance/Definition/DayCounter.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

PricingFunction::PricingFunction(const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const DayCounter>& dayCounter)
    : valDate_(valDate), dayCounter_(dayCounter) {}

PricingFunction::~PricingFunction() = default;

bool PricingFunction::needBackwardSweep() const { return false; }

void PricingFunction::updateBackwd(const Numerics::LinearAlgebra::Matrix&, std::size_t) {}

void PricingFunction::store(void*) const {}

void PricingFunction::restore(const void*) {}

void PricingFunction::setScenarioProcesses(const std::vector<std::shared_ptr<const DiscretizedProcess> >&) {}

void PricingFunction::addMemoryNeeds(std::vector<Utilities::MemoryLimit::Need>&, const Numerics::Grid::Grid1D&,
                                     std::size_t) const {}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
