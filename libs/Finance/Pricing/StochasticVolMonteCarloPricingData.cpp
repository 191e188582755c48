#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"

namespace Zureduzad {
namespace Finance {

StochasticVolMonteCarloPricingData::StochasticVolMonteCarloPricingData()
    : sVCorrelations(std::make_shared<const Matrix>()), vVCorrelations(std::make_shared<const Matrix>()) {
    pricer = "StochasticVolMonteCarloPricer";
}

StochasticVolMonteCarloPricingData::~StochasticVolMonteCarloPricingData() = default;

}  // namespace Finance
}  // namespace Zureduzad
