// Caplet volatility market data: the implied volatility of a caplet from the
// time to expiry, the strike and the forward Libor rate, with the volatility
// type, the day counter of the year fractions and the Libor curve of the
// forward.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/VolatilityType.h"

namespace Zureduzad {
namespace Finance {

class LiborCurve;

class AbstractCapletVolatilitySurface : public MarketDataObject {
public:
    AbstractCapletVolatilitySurface();
    AbstractCapletVolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate);
    ~AbstractCapletVolatilitySurface() override;

    std::string getClassName() const override;                   // "AbstractCapletVolatilitySurface"
    Utilities::ObjectType::Enum getObjectType() const override;  // CAPLET_VOLATILITY

    virtual VolatilityType getVolatilityType() const = 0;
    virtual const std::shared_ptr<const DayCounter>& getDayCounter() const = 0;
    virtual const std::shared_ptr<const LiborCurve>& getLiborCurve() const = 0;
    // ttm as a year fraction.
    virtual double calcImpliedVol(double ttm, double strike, double forward) const = 0;

    // The caplet expiring at expiry on the index rate of the Libor curve
    // fixing on the expiry date.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          double strike) const;
    // The caplet on the rate of the accrual period from startDate to endDate
    // under dayCounter; the time to expiry keeps the surface's day counter.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          const boost::posix_time::ptime& startDate, const boost::posix_time::ptime& endDate,
                          std::shared_ptr<const DayCounter> dayCounter, double strike) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::AbstractCapletVolatilitySurface, 0)
