// Numerical settings of the yield-curve bootstrapper.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveCalibrationParameter : public Utilities::BaseParameter {
public:
    static const char* const defaultName;  // "YieldCurveCalibrationParameter_DEFAULT"

    // The id defaultName and the defaults below.
    YieldCurveCalibrationParameter();

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;
    // tolerance in (0, 1] and at least one iteration (a larger count only
    // lets the bootstrap go on until it converges); made on reading too.
    void validate() const override;

    // Tolerance of the bootstrapper's convergence measure: a finite number
    // above 0 (the bootstrap refuses any other).
    double tolerance = 1e-8;
    // Largest number of refinement passes.
    std::uint64_t maxIterations = 50;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)),
           CEREAL_NVP(tolerance), CEREAL_NVP(maxIterations));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::YieldCurveCalibrationParameter, 0)
