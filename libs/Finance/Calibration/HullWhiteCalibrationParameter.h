// Numerical settings of the Hull-White calibration: those of its
// least-squares solver. Persisted only behind pointers declared as this class.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteCalibrationParameter : public Utilities::BaseParameter {
public:
    static const char* const defaultName;  // "HullWhiteCalibrationParameter_DEFAULT"

    // The id defaultName and default solver settings (100 iterations,
    // tolerances 1e-7, 500 evaluations).
    HullWhiteCalibrationParameter();

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;
    // The checks of the solver's settings; made on reading too.
    void validate() const override;

    Numerics::Optimization::LevenbergMarquardtParameter lmParams_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)),
           CEREAL_NVP(lmParams_));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationParameter, 0)
