// A smile interpolated through quoted volatilities at increasing x-strikes
// (natural cubic, linear or monotone spline) and continued beyond the end
// strikes by closed forms in variance that match the end variance and its
// slope and, for positive strikes, stay positive and bounded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/VolSliceParametrization.h"
#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Finance {

class VolSliceParametrizationSpline : public VolSliceParametrization {
public:
    // Archive target only: empty, not evaluable until read.
    VolSliceParametrizationSpline();
    // splineType: "STANDARD" (natural cubic), "LINEAR", "MONOTONE" or "" (monotone).
    VolSliceParametrizationSpline(const std::vector<double>& strikes, const std::vector<double>& vols,
                                  const std::string& splineType);
    ~VolSliceParametrizationSpline() override;

    std::string getClassName() const override;

    using VolSliceParametrization::calcVar;
    using VolSliceParametrization::calcVol;
    double calcVol(double x) const override;
    double calcVar(double x) const override;

    // Builds the interpolation and the two wing shapes; on error the slice
    // keeps its previous state.
    void init() override;

    const std::vector<double>& getStrikes() const { return strikes_; }
    const std::vector<double>& getVols() const { return vols_; }
    const std::string& getSplineType() const { return splineType_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolSliceParametrization", cereal::base_class<VolSliceParametrization>(this)),
           CEREAL_NVP(strikes_), CEREAL_NVP(vols_), CEREAL_NVP(splineType_));
        if (Archive::is_loading::value) init();
    }

private:
    std::vector<double> strikes_;
    std::vector<double> vols_;
    std::string splineType_;

    // Rebuilt by init.
    std::shared_ptr<const Numerics::Interpolation::Interpolation1D> interpolation_;
    double leftStrike_ = 0.0;
    double leftFactor_ = 1.0;
    double leftVar_ = 0.0;
    double leftSlope_ = 0.0;
    double rightStrike_ = 0.0;
    double rightFactor_ = 1.0;
    double rightVar_ = 0.0;
    double rightSlope_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolSliceParametrizationSpline, 0)
