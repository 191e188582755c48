#include "Finance/Model/BuehlerLocalVolModel.h"

#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"

namespace Zureduzad {
namespace Finance {

BuehlerLocalVolModel::BuehlerLocalVolModel(const std::string& id, const boost::posix_time::ptime& refDate,
                                           const std::shared_ptr<const VolatilitySurface>& volSurface, double qtoCorr,
                                           double fxVol)
    : BaseModel(id, refDate, ModelType::LV),
      params_(std::make_shared<BuehlerLocalVolParameters>(refDate, volSurface, qtoCorr, fxVol)) {}

BuehlerLocalVolModel::~BuehlerLocalVolModel() = default;

std::shared_ptr<PathGeneration::DiscretizedProcess> BuehlerLocalVolModel::getDiscretizedProcess() const {
    return std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(params_, 0, "", 1, false);
}

void BuehlerLocalVolModel::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const {
    matrix.resize(1, 1, true);
    matrix(0, 0) = 1.0;
}

}  // namespace Finance
}  // namespace Zureduzad
