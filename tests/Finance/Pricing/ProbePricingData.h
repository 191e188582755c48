// Pricing data of a pricer that exists only in the tests (registered as
// "Test::ProbePricingData" in BasePricingDataTest.cpp).
#pragma once

#include <cereal/types/polymorphic.hpp>

#include "Finance/Pricing/BasePricingData.h"
#include "Utilities/Exception.h"

namespace TessrinTest {

// The strike is the price a probe pricer reports; a negative strike makes it fail.
class ProbePricingData : public Zureduzad::Finance::BasePricingData {
public:
    double strike = 0.0;
    bool refuse = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<Zureduzad::Finance::BasePricingData>(this), CEREAL_NVP(strike));
    }

protected:
    void validateImpl() const override { ZUR_REQUIRE(!refuse, "probe data refused"); }
};

}  // namespace TessrinTest
