// Settings of the SSVI fit: the shared volatility-fit settings and those of
// its Levenberg-Marquardt optimiser.
#pragma once

#include <memory>
#include <string>

#include "Finance/Calibration/VolatilityCalibratorParameter.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibratorSSVIParameter : public VolatilityCalibratorParameter {
public:
    VolatilityCalibratorSSVIParameter();
    // The defaults: a 40 x 20 implied-volatility grid, a default quote filter
    // and optimiser settings under the parameter's own id (200 iterations,
    // tolerances 1e-6, 1000 evaluations).
    explicit VolatilityCalibratorSSVIParameter(const std::string& id);
    // The shared settings from the table; the quote filter and the optimiser
    // settings stay empty until set (setPrepParams, setLmParams).
    VolatilityCalibratorSSVIParameter(const std::string& id, std::shared_ptr<const Utilities::DataTable> table);

    std::string getClassName() const override;
    VolCalibType::Enum getCalibType() const override;
    // The shared checks and those of the optimiser settings.
    void validate() const override;

    // Install a private copy of the given optimiser settings, respectively
    // quote filter: same id, a UUID of its own; later changes of the source
    // do not reach this parameter. An object of another class is refused.
    void setLmParams(std::shared_ptr<const Utilities::BaseObject> obj);
    void setPrepParams(std::shared_ptr<const Utilities::BaseObject> obj);

    std::shared_ptr<Numerics::Optimization::LevenbergMarquardtParameter> lmParam;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityCalibratorParameter", cereal::base_class<VolatilityCalibratorParameter>(this)),
           CEREAL_NVP(lmParam));
        if (Archive::is_loading::value && lmParam) lmParam->validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibratorSSVIParameter, 0)
