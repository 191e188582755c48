// The SSVI smile of one expiry: total variance at log-moneyness k = ln x
//   w(k) = theta/2 (1 + rho phi k + sqrt((phi k + rho)^2 + 1 - rho^2)),
// with the power-law curvature phi(theta) = eta / (theta^gamma (1 + theta)^(1 - gamma)).
// Volatilities and variances are per unit of time: w divided by the slice's
// time to maturity (floored at 1e-5).
#pragma once

#include <cstdint>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/VolSliceParametrization.h"

namespace Zureduzad {
namespace Finance {

class VolSliceParametrizationSSVI : public VolSliceParametrization {
public:
    // Archive target only.
    VolSliceParametrizationSSVI();
    // Requires 0 < gamma < 1, eta (1 + |rho|) <= 2, |rho| <= 1 and eta >= 0;
    // logs a warning where theta phi^2 (1 + |rho|) exceeds 4.
    VolSliceParametrizationSSVI(double ttm, double theta, double rho, double eta, double gamma);
    ~VolSliceParametrizationSSVI() override;

    std::string getClassName() const override;

    // Curvature function at theta.
    double phi(double theta) const;

    using VolSliceParametrization::calcVar;
    using VolSliceParametrization::calcVol;
    // Both raise for x <= 1e-10.
    double calcVol(double x) const override;
    double calcVar(double x) const override;

    void init() override;

    // Refuses |rho| > 1 and eta < 0 (NaN too), which the bound
    // eta (1 + |rho|) <= 2 lets pass; raised in the name of the caller's file.
    static void checkRhoAndEta(double rho, double eta, const char* file, unsigned long line);
    // theta phi(theta)^2 (1 + |rho|), at most 4 where the smile is free of
    // butterfly arbitrage.
    static double butterflyMeasure(double theta, double phiTheta, double rho);

    double getTtm() const { return ttm_; }
    double getTheta() const { return theta_; }
    double getRho() const { return rho_; }
    double getEta() const { return eta_; }
    double getGamma() const { return gamma_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolSliceParametrization", cereal::base_class<VolSliceParametrization>(this)),
           CEREAL_NVP(ttm_), CEREAL_NVP(theta_), CEREAL_NVP(rho_), CEREAL_NVP(eta_), CEREAL_NVP(gamma_));
        if (Archive::is_loading::value) init();
    }

private:
    double ttm_ = 0.0;
    double theta_ = 0.0;
    double rho_ = 0.0;
    double eta_ = 0.0;
    double gamma_ = 0.0;

    // Set by init.
    double oneMinusRhoSquared_ = 1.0;
    double phiTheta_ = 0.0;  // phi(theta_)
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolSliceParametrizationSSVI, 0)
