// Surface SVI: the ATMF total variance theta(t) of the term parametrization in
// time, and in log x-strike k the smile
//   w(t, k) = theta / 2 * (1 + rho phi k + sqrt((phi k + rho)^2 + 1 - rho^2))
// with the power-law curvature phi(theta) = eta / (theta^gamma (1 + theta)^(1 - gamma)).
// Requires 0 < gamma < 1, eta (1 + |rho|) <= 2, |rho| <= 1 and eta >= 0.
// Where theta phi^2 (1 + |rho|) <= 4 also holds the smile is free of
// butterfly arbitrage (a warning is logged otherwise), and with a
// non-decreasing theta the surface is free of calendar arbitrage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/VolatilityParametrizationTerm.h"

namespace Zureduzad {
namespace Finance {

class VolatilityParametrizationSSVI : public VolatilityParametrizationTerm {
public:
    // Archive target: the parameters are read before init checks them.
    VolatilityParametrizationSSVI();
    VolatilityParametrizationSSVI(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols,
                                  double rho, double eta, double gamma);
    ~VolatilityParametrizationSSVI() override;

    std::string getClassName() const override;

    double calcImpliedVol(double ttm, double xStrike) const override;
    // Reads the log-strikes from logXStrikes alone.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;
    void init() override;

    // Replaces all five inputs; when any check fails the object keeps its
    // previous state.
    void set(const double& rho, const double& eta, const double& gamma, const std::vector<double>& expiryTimes,
             const std::vector<double>& atmfVols);

    // The curvature function at the ATMF total variance theta.
    double phi(double theta) const;

    double getRho() const { return rho_; }
    double getEta() const { return eta_; }
    double getGamma() const { return gamma_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityParametrizationTerm", cereal::base_class<VolatilityParametrizationTerm>(this)),
           CEREAL_NVP(rho_), CEREAL_NVP(eta_), CEREAL_NVP(gamma_));
        if (Archive::is_loading::value) initSmile();
    }

private:
    // Checks the three parameters, derives oneMinusRhoSquared_ and warns
    // where the smile admits butterfly arbitrage.
    void initSmile();
    // Logs a warning when theta phi(theta)^2 (1 + |rho|) exceeds 4 at the
    // ATMF total variance theta of an expiry.
    void warnOnButterflyArbitrage() const;

    double rho_ = 0.0;
    double eta_ = 0.0;
    double gamma_ = 0.0;
    double oneMinusRhoSquared_ = 1.0;  // not persisted
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityParametrizationSSVI, 0)
