#include "Finance/Pricing/CalibrationStorage.h"

namespace Zureduzad {
namespace Finance {

CalibrationStorage::CalibrationStorage() = default;
CalibrationStorage::~CalibrationStorage() = default;

}  // namespace Finance
}  // namespace Zureduzad
