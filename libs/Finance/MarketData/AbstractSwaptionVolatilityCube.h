// Swaption volatility market data: the implied volatility of a European
// swaption from the time to expiry, the tenor of the swap, the strike and the
// forward swap rate, with the volatility type, the day counter of the year
// fractions and the swap curve of the forward.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Period.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/VolatilityType.h"

namespace Zureduzad {
namespace Finance {

class SwapCurve;

class AbstractSwaptionVolatilityCube : public MarketDataObject {
public:
    AbstractSwaptionVolatilityCube();
    AbstractSwaptionVolatilityCube(const std::string& objId, const boost::posix_time::ptime& refDate);
    ~AbstractSwaptionVolatilityCube() override;

    std::string getClassName() const override;                   // "AbstractSwaptionVolatilityCube"
    Utilities::ObjectType::Enum getObjectType() const override;  // SWAPTION_VOLATILITY

    virtual VolatilityType getVolatilityType() const = 0;
    virtual const std::shared_ptr<const DayCounter>& getDayCounter() const = 0;
    virtual const std::shared_ptr<const SwapCurve>& getSwapCurve() const = 0;
    // ttm and tenor as year fractions.
    virtual double calcImpliedVol(double ttm, double tenor, double strike, double forward) const = 0;

    // The swaption expiring at expiry on the swap from startDate to endDate:
    // time to expiry from calcDate, tenor from startDate to endDate, forward
    // from the swap curve over the calendar dates of the swap.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          const boost::posix_time::ptime& startDate, const boost::posix_time::ptime& endDate,
                          double strike) const;
    // The swaption on the swap that starts on the expiry date and runs for tenor.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          const Utilities::Period& tenor, double strike) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::AbstractSwaptionVolatilityCube, 0)
