// Implied volatility from one smile slice per expiry: the two slices around a
// time to maturity are read at the same x-strike and interpolated linearly in
// total variance between their expiries; before the first and after the last
// expiry the nearest slice's volatility holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/VolSliceParametrization.h"
#include "Finance/MarketData/VolatilityParametrization.h"

namespace Zureduzad {
namespace Finance {

class VolatilityParametrizationTimeSlice : public VolatilityParametrization {
public:
    typedef std::shared_ptr<const VolSliceParametrization> SlicePtr;

    // Archive target only: no slices until read.
    VolatilityParametrizationTimeSlice();
    // One slice per expiry time; the times (in years) ascend strictly from 0 or later.
    VolatilityParametrizationTimeSlice(const std::vector<double>& expiryTimes, const std::vector<SlicePtr>& slices);
    // One spline slice per expiry, built from row i of strikes and volas
    // with the spline type ("STANDARD", "LINEAR", "MONOTONE" or "").
    VolatilityParametrizationTimeSlice(std::vector<double> expiryTimes, std::vector<std::vector<double>> strikes,
                                       std::vector<std::vector<double>> volas,
                                       std::string splineType = "STANDARD");
    ~VolatilityParametrizationTimeSlice() override;

    std::string getClassName() const override;

    // Raises for xStrike <= 1e-10.
    double calcImpliedVol(double ttm, double xStrike) const override;
    // Reads neither the values nor the length of logXStrikes; raises for an
    // empty grid or a first time below 0.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;

    void init() override;

    const std::vector<double>& getExpiryTimes() const { return expiryTimes_; }
    const std::vector<SlicePtr>& getSlices() const { return parametrization_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityParametrization", cereal::base_class<VolatilityParametrization>(this)),
           CEREAL_NVP(parametrization_), CEREAL_NVP(expiryTimes_));
        if (Archive::is_loading::value) init();
    }

private:
    // Raises for an object that was never built or read.
    void requireSlices() const;

    std::vector<SlicePtr> parametrization_;
    std::vector<double> expiryTimes_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityParametrizationTimeSlice, 0)
