// A discretised process with a stochastic volatility, whose step can scale
// the spot volatility.
#pragma once

#include "Finance/PathGeneration/DiscretizedProcess.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class DiscretizedStochasticVolatilityProcess : public DiscretizedProcess {
public:
    using DiscretizedProcess::simulate;
    // The six-argument step with the spot volatility multiplied by volatilityScale.
    virtual void simulate(double* newState, double* aux, const double* previousState,
                          const std::vector<std::size_t>& offsets, std::size_t timeIndex, const double* randoms,
                          double volatilityScale) const = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
