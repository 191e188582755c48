#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"

#include <boost/lexical_cast.hpp>

#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

const char* const LevenbergMarquardtParameter::defaultName = "LevenbergMarquardtParameter_DEFAULT";

LevenbergMarquardtParameter::LevenbergMarquardtParameter() : BaseParameter(defaultName) {}

LevenbergMarquardtParameter::LevenbergMarquardtParameter(const std::string& id) : BaseParameter(id) {}

namespace {

// The first text of a column, converted; the whole text must be the number.
template <typename T>
T firstValue(const Utilities::DataTable& table, const std::string& name) {
    const Utilities::DataTable::Column& column = table[name];
    ZUR_REQUIRE(column.type == Utilities::DataTable::STRING && !column.sV.empty(),
                "Column with name " << name << " holds no text value");
    return boost::lexical_cast<T>(column.sV.front());
}

}  // namespace

LevenbergMarquardtParameter::LevenbergMarquardtParameter(const std::string& id,
                                                         const std::shared_ptr<const Utilities::DataTable>& table)
    : BaseParameter(id) {
    ZUR_REQUIRE(table, "LevenbergMarquardtParameter: no table given for " << id);
    maxIter = firstValue<std::int32_t>(*table, "max_iter");
    fTol = firstValue<double>(*table, "f_to_l");
    xTol = firstValue<double>(*table, "x_to_l");
    gTol = firstValue<double>(*table, "g_to_l");
    epsfcn = firstValue<double>(*table, "eps_fcn");
    maxFEval = firstValue<std::int32_t>(*table, "max_f_eval");
}

std::string LevenbergMarquardtParameter::getClassName() const { return "LevenbergMarquardtParameter"; }

Utilities::ObjectType::Enum LevenbergMarquardtParameter::getObjectType() const {
    return Utilities::ObjectType::NUMERICAL_PARAMETER;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
