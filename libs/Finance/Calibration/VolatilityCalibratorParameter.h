// Settings that every volatility fit shares: the quote filter, how American
// quotes are valued and what the cost function compares. One derived class per
// fit method; the calibrator chooses the fit by its class name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/PreprocessingParameter.h"
#include "Finance/Calibration/VolCalibType.h"
#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibratorParameter : public Utilities::BaseParameter {
public:
    std::string getClassName() const override = 0;
    Utilities::ObjectType::Enum getObjectType() const override;
    virtual VolCalibType::Enum getCalibType() const = 0;
    // nSpotStepsImpliedVol and nTimeStepsPerYearImpliedVol from 2 to the
    // largest grid of the finite-difference pricing, and the quote filter's
    // checks.
    void validate() const override;

    // American quotes get implied volatilities as if they were European.
    bool americanAsEuropean = true;
    // Grid of the finite-difference pricing that values American quotes.
    std::int32_t nSpotStepsImpliedVol = 120;
    std::int32_t nTimeStepsPerYearImpliedVol = 60;
    // Residuals in implied volatility instead of price.
    bool calibrateToVols = false;
    bool spreadDependentWeights = false;
    // The quote filter; may be empty (a parameter read from a table).
    std::shared_ptr<PreprocessingParameter> prepParam;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)),
           CEREAL_NVP(prepParam), CEREAL_NVP(americanAsEuropean), CEREAL_NVP(nSpotStepsImpliedVol),
           CEREAL_NVP(nTimeStepsPerYearImpliedVol), CEREAL_NVP(calibrateToVols), CEREAL_NVP(spreadDependentWeights));
    }

protected:
    // The defaults, with a default quote filter whose id is id + "_prepParam".
    explicit VolatilityCalibratorParameter(const std::string& id);
    // The five keyed settings from the first text of their columns
    // ("american_as_european", ...); the quote filter stays empty.
    VolatilityCalibratorParameter(const std::string& id, std::shared_ptr<const Utilities::DataTable> table);
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibratorParameter, 0)
