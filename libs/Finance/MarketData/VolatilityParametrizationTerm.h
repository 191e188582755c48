// Strike-independent volatility: a term structure of at-the-money-forward
// volatilities at expiry times in years. The ATMF total variance t * vol^2 is
// interpolated linearly in time through (0, 0) and extrapolated along the
// last segment. Also the at-the-money backbone of a volatility surface and the
// time direction of the SSVI parametrization.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/VolatilityParametrization.h"
#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Finance {

class VolatilityParametrizationTerm : public VolatilityParametrization {
public:
    // Archive target: empty vectors, no interpolation.
    VolatilityParametrizationTerm();
    // At least one expiry, one volatility (not negative) per expiry, strictly increasing
    // times not below 0 and a total variance that does not decrease in time.
    VolatilityParametrizationTerm(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols);
    ~VolatilityParametrizationTerm() override;

    std::string getClassName() const override;

    // sqrt(w(t) / t) with t = max(ttm, 1e-5) (NaN counts as below);
    // xStrike must exceed 1e-10 and does not change the result.
    double calcImpliedVol(double ttm, double xStrike) const override;
    // One value w(t) / t per row across all columns; xStrikes and logXStrikes
    // of equal length, the grid non-empty and not starting below 0.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;
    void init() override;

    // Replaces both vectors and re-initialises; when that fails the object
    // keeps its previous state.
    void set(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols);

    std::vector<double> getExpiryTimes() const { return expiryTimes_; }
    std::vector<double> getAtmfVols() const { return atmfVols_; }
    const std::vector<double>& expiryTimes() const { return expiryTimes_; }
    const std::vector<double>& atmfVols() const { return atmfVols_; }

    // The ATMF total variance w(t) (t as given, not floored).
    double atmfTotalVariance(double t) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityParametrization", cereal::base_class<VolatilityParametrization>(this)),
           CEREAL_NVP(expiryTimes_), CEREAL_NVP(atmfVols_));
        // The term part of the object is complete here; a derived class checks
        // its own members after reading them.
        if (Archive::is_loading::value) initTerm();
    }

protected:
    // Validates the two vectors and rebuilds the interpolation (non-virtual).
    void initTerm();
    // Times below 1e-5 (and NaN) are read at 1e-5.
    static double flooredTime(double ttm) { return ttm > 1e-5 ? ttm : 1e-5; }
    // The x-strikes that calcImpliedVol refuses: at or below 1e-10, and NaN,
    // which would otherwise come back as a NaN volatility.
    static bool isRefusedXStrike(double xStrike) { return !(xStrike > 1e-10); }
    // The checks of calcImpliedVar, raised in the name of the caller's source
    // file and line: equal lengths, a non-empty grid, no time below 0.
    static void checkVarInputs(const Numerics::Grid::Grid1D& timeGrid, const std::vector<double>& xStrikes,
                               const std::vector<double>& logXStrikes, const char* file, unsigned long line);

    std::vector<double> expiryTimes_;
    std::vector<double> atmfVols_;
    std::shared_ptr<Numerics::Interpolation::Interpolation1D> atmfTotalVarianceInterpolation_;  // not persisted
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityParametrizationTerm, 0)
