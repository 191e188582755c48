#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

ProcessRandomNumberGenerator::~ProcessRandomNumberGenerator() = default;

void ProcessRandomNumberGenerator::drawPaths(double* out, std::size_t stride, std::size_t firstPath,
                                             std::size_t count, const StateAccess& stateAccess) {
    for (std::size_t k = 0; k < count; ++k) draw(out + k * stride, firstPath + k, stateAccess);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
