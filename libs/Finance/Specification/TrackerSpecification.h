// A European vanilla kept under its own class name; it comes only from archives.
#pragma once

#include <cereal/types/base_class.hpp>

#include "Finance/Specification/EuropeanVanillaSpecification.h"

namespace Zureduzad {
namespace Finance {

class TrackerSpecification : public EuropeanVanillaSpecification {
public:
    TrackerSpecification() = default;
    std::string getClassName() const override { return "TrackerSpecification"; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("EuropeanVanillaSpecification", cereal::base_class<EuropeanVanillaSpecification>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
