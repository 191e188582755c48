// Forward of an exchange rate quoted as units of the quote currency per unit
// of the base currency: spot times DF_base / (DF_quote times the survival
// factor).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Finance/MarketData/ForwardCurve.h"

namespace Zureduzad {
namespace Finance {

class FxForwardCurve : public ForwardCurve {
public:
    // Archive target.
    FxForwardCurve();
    // No dividends; the id becomes "FwdCurveDummyId_" + the basic ISO form of refDate.
    FxForwardCurve(const boost::posix_time::ptime& refDate, double spot,
                   std::shared_ptr<const DiscountCurve> quoteCurrIR, std::shared_ptr<const DiscountCurve> baseCurrIR,
                   std::shared_ptr<const DiscountCurve> sc);
    // The same curve under the id objId.
    FxForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double spot,
                   std::shared_ptr<const DiscountCurve> quoteCurrIR, std::shared_ptr<const DiscountCurve> baseCurrIR,
                   std::shared_ptr<const DiscountCurve> sc);
    ~FxForwardCurve() override;

    std::string getClassName() const override;
    // An FxForwardCurveDescription.
    std::shared_ptr<ForwardCurveDescription> getForwardCurveDescription() const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("ForwardCurve", cereal::base_class<ForwardCurve>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::FxForwardCurve, 0)
