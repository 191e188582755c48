#include "Finance/Calibration/PreprocessingParameter.h"

#include <utility>

#include "Utilities/TableValue.h"

namespace Zureduzad {
namespace Finance {

using Utilities::firstTableValue;

PreprocessingParameter::PreprocessingParameter() : PreprocessingParameter("PreprocessingParameter_DEFAULT") {}

PreprocessingParameter::PreprocessingParameter(const std::string& id) : BaseParameter(id) {}

PreprocessingParameter::PreprocessingParameter(const std::string& id,
                                               std::shared_ptr<const Utilities::DataTable> table)
    : BaseParameter(id) {
    ZUR_REQUIRE(table, "PreprocessingParameter: no table given for " << id);
    const Utilities::DataTable& t = *table;
    minExpiry = firstTableValue<double>(t, "min_expiry");
    maxExpiry = firstTableValue<double>(t, "max_expiry");
    maxCallMoneyness = firstTableValue<double>(t, "max_call_moneyness");
    minCallMoneyness = firstTableValue<double>(t, "min_call_moneyness");
    maxPutMoneyness = firstTableValue<double>(t, "max_put_moneyness");
    minPutMoneyness = firstTableValue<double>(t, "min_put_moneyness");
    minNumberOfQuotesPerExpiry = firstTableValue<std::size_t>(t, "min_number_of_quotes_per_expiry");
    targetNumberOfPutQuotesPerExpiry = firstTableValue<std::size_t>(t, "target_number_of_put_quotes_per_expiry");
    targetNumberOfCallQuotesPerExpiry = firstTableValue<std::size_t>(t, "target_number_of_call_quotes_per_expiry");
    exceptionLMNotConverged = firstTableValue<bool>(t, "exception_lm_not_converged");
    dilateSettleQuotes = firstTableValue<bool>(t, "dilate_settle_quotes");
    atmfVolSpread = firstTableValue<double>(t, "atmf_vol_spread");
    wingVolSpread = firstTableValue<double>(t, "wing_vol_spread");
    validate();
}

std::string PreprocessingParameter::getClassName() const { return "PreprocessingParameter"; }

Utilities::ObjectType::Enum PreprocessingParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void PreprocessingParameter::validate() const {
    const std::pair<const char*, double> fields[] = {
        {"minExpiry", minExpiry},           {"maxExpiry", maxExpiry},
        {"minCallMoneyness", minCallMoneyness}, {"maxCallMoneyness", maxCallMoneyness},
        {"minPutMoneyness", minPutMoneyness}, {"maxPutMoneyness", maxPutMoneyness},
        {"atmfVolSpread", atmfVolSpread},   {"wingVolSpread", wingVolSpread}};
    for (const auto& f : fields) checkField(f.first, f.second, Utilities::FieldRange::finite());
}

}  // namespace Finance
}  // namespace Zureduzad
