// The ids of a forward calibration, shared by its two request classes: the
// underlying (equity or currency pair), its quote table (equity options or FX
// forward points), the id of the forward curve to build and the calibration
// parameter. The calibrator reads them from either request through this class.
#pragma once

#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationIds {
public:
    virtual ~ForwardCalibrationIds() = default;

    std::string udlId;
    std::string quoteTableId;
    std::string targetId;
    std::string paramId;

protected:
    // The four ids, in this order, after the request's base part.
    template <class Archive>
    void serializeIds(Archive& ar) {
        ar(CEREAL_NVP(udlId), CEREAL_NVP(quoteTableId), CEREAL_NVP(targetId), CEREAL_NVP(paramId));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
