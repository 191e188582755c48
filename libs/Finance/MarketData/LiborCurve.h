// The projection curve of one Libor index: forward rates of the index's
// periods read from a discount curve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/LiborIndex.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/MarketDataObject.h"

namespace Zureduzad {
namespace Finance {

class LiborCurve : public MarketDataObject {
public:
    // Archive constructor: empty id, no curve, no index.
    LiborCurve();
    // Valid from refDate on; neither the curve nor the index may be empty. The
    // index is shared, not copied (a swap curve checks it by identity).
    LiborCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
               const std::shared_ptr<const DiscountCurve>& curve, const std::shared_ptr<const LiborIndex>& liborIndex);
    ~LiborCurve() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // LIBOR_CURVE

    // Simple forward rate from startDate to endDate (both at midnight) seen from
    // calcDate: (P(start) / P(end) - 1) / yf. A period of zero year fraction raises.
    double getLiborRate(const boost::posix_time::ptime& calcDate, const boost::gregorian::date& startDate,
                        const boost::gregorian::date& endDate, const DayCounter& dayCounter) const;
    // The rate of the index's own period from fixingDate: the end is fixingDate
    // moved by the index tenor and rolled on the index calendar; no fixing lag.
    double getLiborRate(const boost::posix_time::ptime& calcDate, const boost::gregorian::date& fixingDate) const;
    // End of the index period that starts on startDate.
    boost::gregorian::date getLiborEndDate(const boost::gregorian::date& startDate) const;

    const std::shared_ptr<const LiborIndex>& getLiborIndex() const { return liborIndex_; }
    const std::shared_ptr<const DiscountCurve>& getDiscountCurve() const { return curve_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)), CEREAL_NVP(curve_),
           CEREAL_NVP(liborIndex_));
    }

private:
    // The members, refused when a curve read from an archive lacks them.
    const DiscountCurve& curve() const;
    const LiborIndex& index() const;

    std::shared_ptr<const LiborIndex> liborIndex_;
    std::shared_ptr<const DiscountCurve> curve_;
};

}  // namespace Finance
}  // namespace Zureduzad
