// The stored caplet volatility surface: a surface parametrization with the
// volatility type, the day counter and the Libor curve it reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "Finance/MarketData/AbstractCapletVolatilitySurface.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrization.h"
#include "Finance/MarketData/LiborCurve.h"

namespace Zureduzad {
namespace Finance {

class CapletVolatilitySurface : public AbstractCapletVolatilitySurface {
public:
    // Archive constructor: empty id, UNDEFINED, no members.
    CapletVolatilitySurface();
    // Valid from refDate on. No member may be empty, and a parametrization
    // that reads its smiles in the moneyness of a volatility type must have
    // this surface's type.
    CapletVolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate,
                            VolatilityType volatilityType, const std::shared_ptr<const DayCounter>& dc,
                            const std::shared_ptr<const LiborCurve>& liborCurve,
                            const std::shared_ptr<const RatesVolatilitySurfaceParametrization>& volParam);
    ~CapletVolatilitySurface() override;

    std::string getClassName() const override;  // "CapletVolatilitySurface"

    VolatilityType getVolatilityType() const override { return volatilityType_; }
    const std::shared_ptr<const DayCounter>& getDayCounter() const override { return dc_; }
    const std::shared_ptr<const LiborCurve>& getLiborCurve() const override { return liborCurve_; }
    const std::shared_ptr<const RatesVolatilitySurfaceParametrization>& getVolParametrization() const {
        return volParam_;
    }

    using AbstractCapletVolatilitySurface::calcImpliedVol;
    // The parametrization's volatility at the same three numbers.
    double calcImpliedVol(double ttm, double strike, double forward) const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("AbstractCapletVolatilitySurface",
                            cereal::base_class<AbstractCapletVolatilitySurface>(this)),
           cereal::make_nvp("volatilityType", volatilityType_), CEREAL_NVP(dc_), CEREAL_NVP(liborCurve_),
           CEREAL_NVP(volParam_));
        if (Archive::is_loading::value) checkMembers();
    }

private:
    void checkMembers() const;

    VolatilityType volatilityType_;
    std::shared_ptr<const LiborCurve> liborCurve_;
    std::shared_ptr<const DayCounter> dc_;
    std::shared_ptr<const RatesVolatilitySurfaceParametrization> volParam_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CapletVolatilitySurface, 0)
