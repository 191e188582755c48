// Base of all market data: an object with a validity period whose start is
// the reference date of the data, and an optional quality score.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Utilities/BaseObject.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

// Held and handed back by pointer only; the library never looks inside.
class MarketDataQualityScore;

class MarketDataObject : public Utilities::BaseObject {
public:
    // Empty id, fresh UID, validity bounds not-a-date-time: valid at no date.
    MarketDataObject();
    // Valid from refDate up to (excluding) 9999-12-31 23:59:59.999999.
    MarketDataObject(const std::string& objId, const boost::posix_time::ptime& refDate);
    ~MarketDataObject() override;

    const boost::posix_time::ptime& getRefDate() const { return validFrom_; }
    void getRefDate(boost::posix_time::ptime& refDate) const { refDate = validFrom_; }

    void setScore(const std::shared_ptr<MarketDataQualityScore>& score) { score_ = score; }
    std::shared_ptr<MarketDataQualityScore> getScore() const { return score_; }

    // validFrom_ <= date < validTo_, the special values ordered as
    // -infinity < every date-time < not-a-date-time < +infinity.
    bool isValid(const boost::posix_time::ptime& date) const override;

    // The largest date-time the default validity end stands for.
    static boost::posix_time::ptime maxValidTo();

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        serializeMarketData(ar);
    }

protected:
    // The entries of this class without a node of its own: dated curves write
    // them directly into their base node.
    template <class Archive>
    void serializeMarketData(Archive& ar) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)), CEREAL_NVP(validFrom_),
           CEREAL_NVP(validTo_));
    }

    boost::posix_time::ptime validFrom_;
    boost::posix_time::ptime validTo_;
    std::shared_ptr<MarketDataQualityScore> score_;  // never persisted
};

}  // namespace Finance
}  // namespace Zureduzad

// Every version has the same fields; the number read back is not consulted.
CEREAL_CLASS_VERSION(Zureduzad::Finance::MarketDataObject, 1)
