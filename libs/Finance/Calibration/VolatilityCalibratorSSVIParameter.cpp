#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::Optimization::LevenbergMarquardtParameter;

namespace {

// A copy of all settings of `source` under its id, with a UUID of its own.
template <class T>
std::shared_ptr<T> copyWithOwnUID(const T& source) {
    auto copy = std::make_shared<T>(source);
    static_cast<Utilities::BaseObject&>(*copy) = T(source.getObjectId());
    return copy;
}

// The object as a T, or an error naming what the setter was given instead.
template <class T>
std::shared_ptr<const T> sourceOf(const std::shared_ptr<const Utilities::BaseObject>& obj, const char* setter,
                                  const char* expected) {
    auto source = std::dynamic_pointer_cast<const T>(obj);
    ZUR_REQUIRE(source, setter << " needs a " << expected << ", got "
                               << (obj ? obj->getClassName() + " " + obj->getObjectId() : std::string("nothing")));
    return source;
}

}  // namespace

VolatilityCalibratorSSVIParameter::VolatilityCalibratorSSVIParameter()
    : VolatilityCalibratorSSVIParameter("VolatilityCalibratorSSVIParameter_DEFAULT") {}

VolatilityCalibratorSSVIParameter::VolatilityCalibratorSSVIParameter(const std::string& id)
    : VolatilityCalibratorParameter(id), lmParam(std::make_shared<LevenbergMarquardtParameter>(id)) {
    lmParam->maxIter = 200;
    lmParam->fTol = 1e-6;
    lmParam->xTol = 1e-6;
    lmParam->gTol = 1e-6;
    lmParam->epsfcn = 1e-6;
    lmParam->maxFEval = 1000;
    nSpotStepsImpliedVol = 40;
    nTimeStepsPerYearImpliedVol = 20;
}

VolatilityCalibratorSSVIParameter::VolatilityCalibratorSSVIParameter(const std::string& id,
                                                                     std::shared_ptr<const Utilities::DataTable> table)
    : VolatilityCalibratorParameter(id, std::move(table)) {}

std::string VolatilityCalibratorSSVIParameter::getClassName() const { return "VolatilityCalibratorSSVIParameter"; }

VolCalibType::Enum VolatilityCalibratorSSVIParameter::getCalibType() const { return VolCalibType::SSVI; }

void VolatilityCalibratorSSVIParameter::validate() const {
    VolatilityCalibratorParameter::validate();
    if (lmParam) lmParam->validate();
}

void VolatilityCalibratorSSVIParameter::setLmParams(std::shared_ptr<const Utilities::BaseObject> obj) {
    lmParam = copyWithOwnUID(*sourceOf<LevenbergMarquardtParameter>(obj, "setLmParams", "LevenbergMarquardtParameter"));
}

void VolatilityCalibratorSSVIParameter::setPrepParams(std::shared_ptr<const Utilities::BaseObject> obj) {
    prepParam = copyWithOwnUID(*sourceOf<PreprocessingParameter>(obj, "setPrepParams", "PreprocessingParameter"));
}

}  // namespace Finance
}  // namespace Zureduzad
