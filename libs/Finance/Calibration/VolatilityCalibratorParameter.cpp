#include "Finance/Calibration/VolatilityCalibratorParameter.h"

#include "Finance/Pricing/PdePricingParameter.h"
#include "Utilities/TableValue.h"

namespace Zureduzad {
namespace Finance {

using Utilities::firstTableValue;

VolatilityCalibratorParameter::VolatilityCalibratorParameter(const std::string& id)
    : BaseParameter(id), prepParam(std::make_shared<PreprocessingParameter>(id + "_prepParam")) {}

VolatilityCalibratorParameter::VolatilityCalibratorParameter(const std::string& id,
                                                             std::shared_ptr<const Utilities::DataTable> table)
    : BaseParameter(id) {
    ZUR_REQUIRE(table, "VolatilityCalibratorParameter: no table given for " << id);
    const Utilities::DataTable& t = *table;
    americanAsEuropean = firstTableValue<bool>(t, "american_as_european");
    nSpotStepsImpliedVol = firstTableValue<std::int32_t>(t, "n_spot_steps_implied_vol");
    nTimeStepsPerYearImpliedVol = firstTableValue<std::int32_t>(t, "n_time_steps_per_year_implied_vol");
    calibrateToVols = firstTableValue<bool>(t, "calibrate_to_vols");
    spreadDependentWeights = firstTableValue<bool>(t, "spread_dependent_weights");
}

Utilities::ObjectType::Enum VolatilityCalibratorParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void VolatilityCalibratorParameter::validate() const {
    // The grid of the pricing that values American quotes takes these as
    // its nSpotSteps and nTimeStepsPerYear.
    const std::int32_t largest = static_cast<std::int32_t>(PdePricingParameter::kMaxGridSteps);
    checkCount<std::int32_t>("nSpotStepsImpliedVol", nSpotStepsImpliedVol, 2, largest);
    checkCount<std::int32_t>("nTimeStepsPerYearImpliedVol", nTimeStepsPerYearImpliedVol, 2, largest);
    if (prepParam) prepParam->validate();
}

}  // namespace Finance
}  // namespace Zureduzad
