// Common base of all parameter objects (pricing, numerical, calibration).
#pragma once

#include "Utilities/BaseObject.h"
#include "Utilities/CheckedField.h"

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

protected:
    // The checks of CheckedField.h, naming this parameter by class and id.
    void checkField(const char* field, double value, const FieldRange& range) const {
        Utilities::checkField(getClassName() + " " + objId_, field, value, range);
    }
    template <class Count>
    void checkCount(const char* field, Count value, Count smallest, Count largest) const {
        if (value < smallest || value > largest)
            Utilities::checkCount(getClassName() + " " + objId_, field, value, smallest, largest);
    }
};

}  // namespace Utilities
}  // namespace Zureduzad
