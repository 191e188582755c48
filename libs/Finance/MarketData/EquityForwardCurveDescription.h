// Description of an equity forward curve: spot and the unique ids of its
// interest-rate, borrow and survival curves and of its dividend table ("" for
// an absent one).
#pragma once

#include <cstdint>
#include <string>

#include "Finance/MarketData/ForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

class EquityForwardCurveDescription : public ForwardCurveDescription {
public:
    // Archive target: empty ids, spot 0 until read.
    EquityForwardCurveDescription();
    EquityForwardCurveDescription(const boost::posix_time::ptime& refDate, double spot, const std::string& ycUID,
                                  const std::string& bcUID, const std::string& divUID, const std::string& scUID);
    ~EquityForwardCurveDescription() override;

    std::string getClassName() const override;

    double spot = 0.0;
    std::string ycUID;
    std::string bcUID;
    std::string divUID;
    std::string scUID;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("ForwardCurveDescription", cereal::base_class<ForwardCurveDescription>(this)),
           CEREAL_NVP(spot), CEREAL_NVP(ycUID), CEREAL_NVP(bcUID), CEREAL_NVP(divUID), CEREAL_NVP(scUID));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::EquityForwardCurveDescription, 0)
