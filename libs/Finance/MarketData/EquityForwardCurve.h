// Forward of a share: interest-rate, borrow and survival curves and a
// dividend table over a spot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Finance/MarketData/ForwardCurve.h"

namespace Zureduzad {
namespace Finance {

class EquityForwardCurve : public ForwardCurve {
public:
    // Archive target.
    EquityForwardCurve();
    EquityForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double spot,
                       std::shared_ptr<const DiscountCurve> ir, std::shared_ptr<const DiscountCurve> bc,
                       std::shared_ptr<const DividendTable> div, std::shared_ptr<const DiscountCurve> sc,
                       bool skipFutureDividendCheck);
    // The id becomes "FwdCurveDummyId_" + the basic ISO form of refDate.
    EquityForwardCurve(const boost::posix_time::ptime& refDate, double spot, std::shared_ptr<const DiscountCurve> ir,
                       std::shared_ptr<const DiscountCurve> bc, std::shared_ptr<const DividendTable> div,
                       std::shared_ptr<const DiscountCurve> sc, bool skipFutureDividendCheck);
    ~EquityForwardCurve() override;

    std::string getClassName() const override;
    // An EquityForwardCurveDescription.
    std::shared_ptr<ForwardCurveDescription> getForwardCurveDescription() const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("ForwardCurve", cereal::base_class<ForwardCurve>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::EquityForwardCurve, 0)
