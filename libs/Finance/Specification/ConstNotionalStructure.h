// One notional amount for every period, never exchanged.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

#include "Finance/Specification/NotionalStructure.h"

namespace Zureduzad {
namespace Finance {

class ConstNotionalStructure : public NotionalStructure {
public:
    // Archive constructor.
    ConstNotionalStructure() = default;
    // Raises unless the amount is a finite number.
    explicit ConstNotionalStructure(double notional);

    double getAmount(unsigned long /*i*/) const override { return notional_; }
    bool coversPeriods(std::size_t /*n*/) const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(notional_));
        if (Archive::is_loading::value) check();
    }

private:
    // The constructor's check, run again on what is read.
    void check() const;

    double notional_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad
