// Caplet smiles in moneyness, one per expiry time, with total variance linear
// in time between expiries and the nearest slice outside their range. The
// moneyness is strike / forward for lognormal and strike - forward for normal
// volatilities.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/RatesVolatilitySurfaceParametrization.h"
#include "Finance/MarketData/VolSliceParametrization.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilitySurfaceParametrizationTimeSlice : public RatesVolatilitySurfaceParametrization {
public:
    typedef std::vector<std::shared_ptr<const VolSliceParametrization>> Slices;
    typedef std::vector<std::vector<double>> PointsByExpiry;

    // Archive constructor: no slices, UNDEFINED, not evaluable until read.
    RatesVolatilitySurfaceParametrizationTimeSlice();
    // slices[i] is the smile of expiry time i.
    RatesVolatilitySurfaceParametrizationTimeSlice(VolatilityType volatilityType,
                                                   const std::vector<double>& expiryTimes, const Slices& slices);
    // One spline slice per expiry i through (points[i], vols[i]).
    RatesVolatilitySurfaceParametrizationTimeSlice(VolatilityType volatilityType,
                                                   const std::vector<double>& expiryTimes, const PointsByExpiry& points,
                                                   const PointsByExpiry& vols, const std::string& splineType);
    ~RatesVolatilitySurfaceParametrizationTimeSlice() override;

    std::string getClassName() const override;  // "RatesVolatilitySurfaceParametrizationTimeSlice"

    double calcImpliedVol(double ttm, double strike, double forward) const override;
    VolatilityType getVolatilityType() const override { return volatilityType_; }

    // Checks the slices against the times and chooses the moneyness.
    virtual void init();

    const Slices& getParametrization() const { return parametrization_; }
    const std::vector<double>& getExpiryTimes() const { return expiryTimes_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("RatesVolatilitySurfaceParametrization",
                            cereal::base_class<RatesVolatilitySurfaceParametrization>(this)),
           CEREAL_NVP(parametrization_), CEREAL_NVP(expiryTimes_), cereal::make_nvp("volatilityType", volatilityType_));
        if (Archive::is_loading::value) init();
    }

private:
    Slices parametrization_;
    std::vector<double> expiryTimes_;
    VolatilityType volatilityType_;
    double (*moneynessFunction_)(double strike, double forward) = nullptr;  // set by init
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationTimeSlice, 0)
