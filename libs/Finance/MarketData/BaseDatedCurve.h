// Interface of every curve that maps a date to a number as seen from a
// calculation date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class BaseDatedCurve : public MarketDataObject {
public:
    using MarketDataObject::MarketDataObject;

    // The value at a date.
    virtual double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const = 0;
    // One value per date; result is resized.
    virtual void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                       const std::vector<boost::posix_time::ptime>& dates) const = 0;
    // The value at year fraction t, counted from the reference date in the convention of dc.
    virtual double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                         double t) const = 0;
    // One value per grid point, each a year fraction as above.
    virtual void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                       const std::shared_ptr<const DayCounter>& dc, const Numerics::Grid::Grid1D& grid) const = 0;

    // The entries of the market-data base, directly in this node. A derived
    // curve writes this node as make_nvp("BaseDatedCurve", base_class<BaseDatedCurve>(this));
    // no relation joins MarketDataObject and BaseDatedCurve, so its
    // registration relates it to MarketDataObject itself.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        serializeMarketData(ar);
    }
};

}  // namespace Finance
}  // namespace Zureduzad
