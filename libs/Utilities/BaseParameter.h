// Common base of all parameter objects (pricing, numerical, calibration).
#pragma once

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Utilities {

class BaseParameter : public BaseObject {
public:
    BaseParameter() = default;
    explicit BaseParameter(const std::string& objId) : BaseObject(objId) {}

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<BaseObject>(this)));
    }
};

}  // namespace Utilities
}  // namespace Zureduzad
