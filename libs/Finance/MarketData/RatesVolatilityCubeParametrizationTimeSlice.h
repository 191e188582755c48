// Swaption smiles in moneyness, one per expiry time and swap maturity. Total
// variance is linear in time between expiries, variance linear in the swap
// maturity between maturities; outside either range the nearest slices apply.
// The moneyness is strike / forward for lognormal and strike - forward for
// normal volatilities.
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

#include "Finance/MarketData/RatesVolatilityCubeParametrization.h"
#include "Finance/MarketData/VolSliceParametrization.h"

namespace Zureduzad {
namespace Finance {

class RatesVolatilityCubeParametrizationTimeSlice : public RatesVolatilityCubeParametrization {
public:
    typedef std::vector<std::vector<std::shared_ptr<const VolSliceParametrization>>> Slices;
    typedef std::vector<std::vector<std::vector<double>>> PointsByExpiryAndMaturity;

    // Archive constructor: no slices, UNDEFINED, not evaluable until read.
    RatesVolatilityCubeParametrizationTimeSlice();
    // slices[i][j] is the smile of expiry time i and swap maturity j.
    RatesVolatilityCubeParametrizationTimeSlice(VolatilityType volatilityType, const std::vector<double>& expiryTimes,
                                                const std::vector<double>& swapMaturities, const Slices& slices);
    // One spline slice per expiry i and maturity j through (points[i][j], vols[i][j]).
    RatesVolatilityCubeParametrizationTimeSlice(VolatilityType volatilityType, const std::vector<double>& expiryTimes,
                                                const std::vector<double>& swapMaturities,
                                                const PointsByExpiryAndMaturity& points,
                                                const PointsByExpiryAndMaturity& vols, const std::string& splineType);
    ~RatesVolatilityCubeParametrizationTimeSlice() override;

    std::string getClassName() const override;  // "RatesVolatilityCubeParametrizationTimeSlice"

    double calcImpliedVol(double ttm, double tenor, double strike, double forward) const override;
    VolatilityType getVolatilityType() const override { return volatilityType_; }

    // Checks the slices against the times and chooses the moneyness.
    virtual void init();

    const Slices& getParametrization() const { return parametrization_; }
    const std::vector<double>& getExpiryTimes() const { return expiryTimes_; }
    const std::vector<double>& getSwapMaturities() const { return swapMaturities_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("RatesVolatilityCubeParametrization",
                            cereal::base_class<RatesVolatilityCubeParametrization>(this)),
           CEREAL_NVP(parametrization_), CEREAL_NVP(expiryTimes_), CEREAL_NVP(swapMaturities_),
           cereal::make_nvp("volatilityType", volatilityType_));
        if (Archive::is_loading::value) init();
    }

private:
    Slices parametrization_;
    std::vector<double> expiryTimes_;
    std::vector<double> swapMaturities_;
    VolatilityType volatilityType_;
    double (*moneynessFunction_)(double strike, double forward) = nullptr;  // set by init
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::RatesVolatilityCubeParametrizationTimeSlice, 0)
