// Settings of a Levenberg-Marquardt run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Utilities {
class DataTable;
}
}  // namespace Zureduzad

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class LevenbergMarquardtParameter : public Utilities::BaseParameter {
public:
    static const char* const defaultName;  // "LevenbergMarquardtParameter_DEFAULT"

    LevenbergMarquardtParameter();
    explicit LevenbergMarquardtParameter(const std::string& id);
    // All six settings from the first text of the columns "max_iter",
    // "f_to_l", "x_to_l", "g_to_l", "eps_fcn" and "max_f_eval".
    LevenbergMarquardtParameter(const std::string& id, const std::shared_ptr<const Utilities::DataTable>& table);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;
    // maxIter and maxFEval at least 1, the tolerances and epsfcn finite and
    // not below 0. Made where a field is set from Python, and by the
    // calibration parameters that hold one where they are read and taken;
    // the table constructor takes what the table holds.
    void validate() const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)), CEREAL_NVP(maxIter),
           CEREAL_NVP(fTol), CEREAL_NVP(xTol), CEREAL_NVP(gTol), CEREAL_NVP(epsfcn), CEREAL_NVP(maxFEval));
    }

    std::int32_t maxIter = 100;  // iteration limit of solve
    double fTol = 1e-7;          // relative tolerance on the sum of squares (solve_old)
    double xTol = 1e-7;          // relative tolerance on the parameter step (solve_old)
    double gTol = 1e-7;          // tolerance on the gradient cosine (solve_old)
    double epsfcn = 1e-7;        // step measure of the forward-difference Jacobian (solve_old)
    std::int32_t maxFEval = 500; // limit of function evaluations (solve_old)
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
