// Settings of the rating-transition calibration: the solver settings of the
// fit of one time slice and the times (in years) that bound the slices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class TransitionMatrixCalibrationParameter : public Utilities::BaseParameter {
public:
    static const char* const defaultName;  // "TransitionMatrix"

    // The id defaultName, default solver settings and the grid 1, 3, 5, 10.
    TransitionMatrixCalibrationParameter();

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;
    // The optimiser's checks (the calibrator refuses a time grid that does
    // not increase from above 0); made on reading too.
    void validate() const override;

    std::shared_ptr<Numerics::Optimization::LevenbergMarquardtParameter> lmParam;
    std::vector<double> timeGrid;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)), CEREAL_NVP(lmParam),
           CEREAL_NVP(timeGrid));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::TransitionMatrixCalibrationParameter, 0)
