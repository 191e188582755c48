#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"

#include <limits>

#include "Utilities/TableValue.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

const char* const LevenbergMarquardtParameter::defaultName = "LevenbergMarquardtParameter_DEFAULT";

LevenbergMarquardtParameter::LevenbergMarquardtParameter() : BaseParameter(defaultName) {}

LevenbergMarquardtParameter::LevenbergMarquardtParameter(const std::string& id) : BaseParameter(id) {}

LevenbergMarquardtParameter::LevenbergMarquardtParameter(const std::string& id,
                                                         const std::shared_ptr<const Utilities::DataTable>& table)
    : BaseParameter(id) {
    ZUR_REQUIRE(table, "LevenbergMarquardtParameter: no table given for " << id);
    maxIter = Utilities::firstTableValue<std::int32_t>(*table, "max_iter");
    fTol = Utilities::firstTableValue<double>(*table, "f_to_l");
    xTol = Utilities::firstTableValue<double>(*table, "x_to_l");
    gTol = Utilities::firstTableValue<double>(*table, "g_to_l");
    epsfcn = Utilities::firstTableValue<double>(*table, "eps_fcn");
    maxFEval = Utilities::firstTableValue<std::int32_t>(*table, "max_f_eval");
}

std::string LevenbergMarquardtParameter::getClassName() const { return "LevenbergMarquardtParameter"; }

Utilities::ObjectType::Enum LevenbergMarquardtParameter::getObjectType() const {
    return Utilities::ObjectType::NUMERICAL_PARAMETER;
}

void LevenbergMarquardtParameter::validate() const {
    using Utilities::FieldRange;
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    checkCount<std::int32_t>("maxIter", maxIter, 1, largest);
    checkCount<std::int32_t>("maxFEval", maxFEval, 1, largest);
    checkField("fTol", fTol, FieldRange::atLeast(0.0));
    checkField("xTol", xTol, FieldRange::atLeast(0.0));
    checkField("gTol", gTol, FieldRange::atLeast(0.0));
    checkField("epsfcn", epsfcn, FieldRange::atLeast(0.0));
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
