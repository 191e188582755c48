// What a calibration returns: the base of every calibration result. Derived
// results add their outputs (curves, surfaces, model parameters, fit figures).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class CalibrationResult : public Utilities::BaseObject {
public:
    // The id "CalibResult_DEFAULT" and no content.
    CalibrationResult();
    ~CalibrationResult() override;

    std::string getClassName() const override { return "CalibrationResult"; }

    // The outputs flattened into named numbers, for regression checks; the
    // base raises "Not yet implemented!".
    virtual std::map<std::string, double> getResultForRegression() const;

    // The first number of the result that is not finite, as
    // "<member> = <value>", or "" when all are (results that hold only
    // checked objects have none).
    virtual std::string firstNonFinite() const;
    // Raises "<who>: the calibration gave a result that is not a finite
    // number: <member> = <value>; ..." when firstNonFinite names one.
    void requireFinite(const std::string& who) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CalibrationResult, 0)
