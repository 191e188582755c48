// Inputs of the inflation-linked bond pricer: the bond part (bond, discount
// curve, forward curve of floating coupons, past fixing, parameter) and the
// inflation index: its forward curve for the current and later months and the
// published indices of past months.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/Pricing/BondPricingData.h"

namespace Zureduzad {
namespace Finance {

class InflationLinkedBondPricingData : public BondPricingData {
public:
    // An index that is not set; the JAPAN convention raises when it needs one.
    static constexpr double kIndexNotSet = -1000.0;

    InflationLinkedBondPricingData();

    std::string getClassName() const override { return "InflationLinkedBondPricingData"; }

    // Forecast of the index for the current and later months.
    std::shared_ptr<const InflationIndexForwardCurve> inflationFwdCurve;
    // Index of the month of the reference inflation index date, and of the month after.
    double inflationFixingReference1 = kIndexNotSet;
    double inflationFixingReference2 = kIndexNotSet;
    // Index of the reference month of a payment whose reference month lies
    // before the valuation month, and of the month after.
    double inflationFixing1 = kIndexNotSet;
    double inflationFixing2 = kIndexNotSet;
    // Index of the month before each of the two months above: the JAPAN
    // convention reads it for any day before the 10th, so every payment's
    // reference date (the first of a month) needs it once its month is past.
    double inflationFixingReference0 = kIndexNotSet;
    double inflationFixing0 = kIndexNotSet;

    // Version 1 adds the two indices of the month before, last; archives of
    // version 0 read them as not set.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::base_class<BondPricingData>(this), CEREAL_NVP(inflationFwdCurve),
           CEREAL_NVP(inflationFixingReference1), CEREAL_NVP(inflationFixingReference2), CEREAL_NVP(inflationFixing1),
           CEREAL_NVP(inflationFixing2));
        if (Archive::is_saving::value || version >= 1) {
            ar(CEREAL_NVP(inflationFixingReference0), CEREAL_NVP(inflationFixing0));
        } else {
            inflationFixingReference0 = kIndexNotSet;
            inflationFixing0 = kIndexNotSet;
        }
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InflationLinkedBondPricingData, 1)
