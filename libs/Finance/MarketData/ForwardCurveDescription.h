// A light record of a forward curve: its reference date, its spot and the
// unique ids of the curves and the dividend table it was built from.
#pragma once

#include <cstdint>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Utilities/Clonable.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class ForwardCurveDescription : public Utilities::Clonable {
public:
    // refDate not-a-date-time until set or read.
    ForwardCurveDescription();
    explicit ForwardCurveDescription(const boost::posix_time::ptime& refDate);
    ~ForwardCurveDescription() override;

    boost::posix_time::ptime refDate;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(refDate));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCurveDescription, 0)
