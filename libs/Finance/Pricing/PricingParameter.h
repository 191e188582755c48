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

    // Raises unless the bump sizes can make the sensitivities: spotShift in
    // [kMinRelativeShift, 1) (the spot bumped down stays positive), volShift
    // in [kMinRelativeShift, 1], rateShift in [kMinRateShift, 1],
    // numDaysTimeShift from 1 to kMaxDaysTimeShift, the spline's ends
    // finite, above 0 and in order, and nSplinePoints from 2 to kMaxSplinePoints. A bump
    // of 0 divides by 0 in every finite difference, and one below the
    // smallest leaves a second difference to rounding. Made on construction
    // and on reading; the fields are public, so holders that take them from
    // a caller call it before pricing.
    void validate() const override;

    // 100 years: a theta shift longer than that lies beyond any instrument
    // and, added to a valuation date, beyond what the date arithmetic holds
    // (a shift of 10^9 days overflowed it).
    static constexpr std::size_t kMaxDaysTimeShift = 36500;
    // A million points: the price spline is read off a grid point by point,
    // and a larger count cannot be allocated with it.
    static constexpr std::size_t kMaxSplinePoints = 1000000;
    // The smallest spot and volatility bump (its square still 10^4 times the
    // rounding of a double) and the smallest rate bump (a first difference).
    static constexpr double kMinRelativeShift = 1e-6;
    static constexpr double kMinRateShift = 1e-8;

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
    // spotMinSpline and spotMaxSpline finite, above 0, the first not above
    // the second; the range need not hold the spot.
    void checkSplineRange() const;
    // Raises, naming this parameter and the member, when a grid or path
    // count is above `largest`: a size that the pricers cannot allocate is
    // refused here rather than after a long wait in an allocation failure
    // that names nothing.
    void checkSize(const char* member, std::uint64_t value, std::uint64_t largest) const;
    // A grid's number of steps: at least 2 (a grid of fewer has no interior)
    // and at most `largest`.
    void checkGridSteps(const char* member, std::size_t value, std::size_t largest) const;

    // The seven fields of this class, without a base node.
    template <class Archive>
    void serializeFields(Archive& ar) {
        ar(CEREAL_NVP(spotShift), CEREAL_NVP(volShift), CEREAL_NVP(numDaysTimeShift), CEREAL_NVP(rateShift),
           CEREAL_NVP(spotMinSpline), CEREAL_NVP(spotMaxSpline), CEREAL_NVP(nSplinePoints));
        if (Archive::is_loading::value) PricingParameter::validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PricingParameter, 0)
