// Numerical settings shared by the pricers: the bump sizes of the
// bump-and-reprice sensitivities and the range of the price spline.
#pragma once

#include <cstddef>
#include <string>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class PricingParameter : public Utilities::BaseParameter {
public:
    PricingParameter();
    explicit PricingParameter(const std::string& objId);

    std::string getClassName() const override { return "PricingParameter"; }
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::PRICING_PARAMETER; }

    // Shrinks (factor > 1) or grows (factor < 1) the grid and path counts of
    // a private copy; no effect here. A factor that is not a positive number
    // is refused.
    virtual void applyScenarioFactor(double factor);

    // Relative spot bump: the bumped spots are spot * (1 +- spotShift).
    double spotShift = 0.005;
    // Absolute volatility bump of vega, volga and vanna.
    double volShift = 0.001;
    std::size_t numDaysTimeShift = 1;
    double rateShift = 0.0001;
    // Price spline range as fractions of the spot, and its number of points.
    double spotMinSpline = 0.9;
    double spotMaxSpline = 1.1;
    std::size_t nSplinePoints = 20;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)));
        serializeFields(ar);
    }

protected:
    static void checkScenarioFactor(double factor);

    // The seven fields of this class, without a base node.
    template <class Archive>
    void serializeFields(Archive& ar) {
        ar(CEREAL_NVP(spotShift), CEREAL_NVP(volShift), CEREAL_NVP(numDaysTimeShift), CEREAL_NVP(rateShift),
           CEREAL_NVP(spotMinSpline), CEREAL_NVP(spotMaxSpline), CEREAL_NVP(nSplinePoints));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PricingParameter, 0)
