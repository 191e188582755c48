// The Buehler local-volatility model of an equity behind the model
// interface: type LV, one Brownian driver, its process made from the
// parameters of one volatility surface. Not persistent.
#pragma once

#include <memory>
#include <string>

#include "Finance/Model/BaseModel.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"

namespace Zureduzad {
namespace Finance {

class BuehlerLocalVolModel : public BaseModel {
public:
    BuehlerLocalVolModel(const std::string& id, const boost::posix_time::ptime& refDate,
                         const std::shared_ptr<const VolatilitySurface>& volSurface, double qtoCorr, double fxVol);
    ~BuehlerLocalVolModel() override;

    // Rank 0, no name suffix, one random number, no total-dividend state.
    std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const override;
    // The 1 x 1 matrix (1).
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const override;

    const std::shared_ptr<BuehlerLocalVolParameters>& getBuehlerLocalVolParameters() const { return params_; }

private:
    std::shared_ptr<BuehlerLocalVolParameters> params_;
};

}  // namespace Finance
}  // namespace Zureduzad
