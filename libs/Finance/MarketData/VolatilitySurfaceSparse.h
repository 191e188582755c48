// Export form of a volatility surface: its id, reference date, day-counter
// name, parametrization and backbone, with the forward curve replaced by the
// curve's description. Answers no volatility.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/ForwardCurveDescription.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/VolatilityParametrization.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurfaceSparse : public MarketDataObject {
public:
    // Archive target: empty id, no dates, null members.
    VolatilitySurfaceSparse();
    // fwdDescription and volParam must not be null; backBone may be.
    VolatilitySurfaceSparse(const std::string& objId, const boost::posix_time::ptime& refDate,
                            const std::shared_ptr<const ForwardCurveDescription>& fwdDescription,
                            const std::string& dcType, const std::shared_ptr<const VolatilityParametrization>& volParam,
                            const std::shared_ptr<const VolatilityParametrizationTerm>& backBone);
    ~VolatilitySurfaceSparse() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // VOLATILITY

    const std::shared_ptr<const ForwardCurveDescription>& getForwardCurveDescription() const { return fwdDescription_; }
    const std::string& getDayCounterType() const { return dcType_; }
    const std::shared_ptr<const VolatilityParametrization>& getVolParametrization() const { return volParam_; }
    const std::shared_ptr<const VolatilityParametrizationTerm>& getBackBone() const { return backBone_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)),
           CEREAL_NVP(fwdDescription_), CEREAL_NVP(dcType_), CEREAL_NVP(volParam_), CEREAL_NVP(backBone_));
        if (Archive::is_loading::value) check();
    }

private:
    // A loaded export must carry its description, day counter and parametrization.
    void check() const;

    std::shared_ptr<const ForwardCurveDescription> fwdDescription_;
    std::string dcType_;
    std::shared_ptr<const VolatilityParametrization> volParam_;
    std::shared_ptr<const VolatilityParametrizationTerm> backBone_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilitySurfaceSparse, 0)
