// The stored swaption volatility cube: a cube parametrization with the
// volatility type, the day counter and the swap curve it reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrization.h"
#include "Finance/MarketData/SwapCurve.h"

namespace Zureduzad {
namespace Finance {

class SwaptionVolatilityCube : public AbstractSwaptionVolatilityCube {
public:
    // Archive constructor: empty id, UNDEFINED, no members.
    SwaptionVolatilityCube();
    // Valid from refDate on. No member may be empty, and a parametrization
    // that reads its smiles in the moneyness of a volatility type must have
    // this cube's type.
    SwaptionVolatilityCube(const std::string& objId, const boost::posix_time::ptime& refDate,
                           VolatilityType volatilityType, const std::shared_ptr<const DayCounter>& dc,
                           const std::shared_ptr<const SwapCurve>& swapCurve,
                           const std::shared_ptr<const RatesVolatilityCubeParametrization>& volParam);
    ~SwaptionVolatilityCube() override;

    std::string getClassName() const override;  // "SwaptionVolatilityCube"

    VolatilityType getVolatilityType() const override { return volatilityType_; }
    const std::shared_ptr<const DayCounter>& getDayCounter() const override { return dc_; }
    const std::shared_ptr<const SwapCurve>& getSwapCurve() const override { return swapCurve_; }
    const std::shared_ptr<const RatesVolatilityCubeParametrization>& getVolParametrization() const { return volParam_; }

    using AbstractSwaptionVolatilityCube::calcImpliedVol;
    // The parametrization's volatility at the same four numbers.
    double calcImpliedVol(double ttm, double tenor, double strike, double forward) const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("AbstractSwaptionVolatilityCube", cereal::base_class<AbstractSwaptionVolatilityCube>(this)),
           cereal::make_nvp("volatilityType", volatilityType_), CEREAL_NVP(dc_), CEREAL_NVP(swapCurve_),
           CEREAL_NVP(volParam_));
        if (Archive::is_loading::value) checkMembers();
    }

private:
    void checkMembers() const;

    VolatilityType volatilityType_;
    std::shared_ptr<const SwapCurve> swapCurve_;
    std::shared_ptr<const DayCounter> dc_;
    std::shared_ptr<const RatesVolatilityCubeParametrization> volParam_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::SwaptionVolatilityCube, 0)
