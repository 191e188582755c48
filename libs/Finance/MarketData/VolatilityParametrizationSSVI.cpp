#include "Finance/MarketData/VolatilityParametrizationSSVI.h"

#include <cmath>

#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using Numerics::Grid::Grid1D;

VolatilityParametrizationSSVI::VolatilityParametrizationSSVI() = default;

VolatilityParametrizationSSVI::VolatilityParametrizationSSVI(const std::vector<double>& expiryTimes,
                                                             const std::vector<double>& atmfVols, double rho,
                                                             double eta, double gamma)
    : VolatilityParametrizationTerm(expiryTimes, atmfVols), rho_(rho), eta_(eta), gamma_(gamma) {
    initSmile();
}

VolatilityParametrizationSSVI::~VolatilityParametrizationSSVI() = default;

std::string VolatilityParametrizationSSVI::getClassName() const { return "VolatilityParametrizationSSVI"; }

void VolatilityParametrizationSSVI::init() {
    initTerm();
    initSmile();
}

void VolatilityParametrizationSSVI::initSmile() {
    // Written as positive conditions so that NaN parameters fail.
    const bool valid = gamma_ > 0.0 && gamma_ < 1.0 && eta_ * (1.0 + std::fabs(rho_)) <= 2.0;
    ZUR_REQUIRE(valid, "violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2");
    VolSliceParametrizationSSVI::checkRhoAndEta(rho_, eta_, sourceBaseName(__FILE__), __LINE__);
    oneMinusRhoSquared_ = 1.0 - rho_ * rho_;
    warnOnButterflyArbitrage();
}

void VolatilityParametrizationSSVI::warnOnButterflyArbitrage() const {
    // Read at the expiries. Within the bound eta (1 + |rho|) <= 2 the
    // condition holds for every theta when gamma <= 1/2; for gamma > 1/2
    // theta phi(theta)^2 falls in theta, so it breaks first at the shortest
    // expiries (and at any theta small enough).
    for (double t : expiryTimes_) {
        const double theta = atmfTotalVariance(t);
        if (!(theta > 0.0)) continue;
        const double measure = VolSliceParametrizationSSVI::butterflyMeasure(theta, phi(theta), rho_);
        if (!(measure > 4.0)) continue;
        ZUR_LOG(WARNING) << "VolatilityParametrizationSSVI: rho " << rho_ << ", eta " << eta_ << " and gamma " << gamma_
                         << " break the butterfly condition theta phi^2 (1 + |rho|) <= 4 at theta " << theta
                         << " (expiry " << t << ", " << measure << "): the surface admits butterfly arbitrage";
        return;
    }
}

void VolatilityParametrizationSSVI::set(const double& rho, const double& eta, const double& gamma,
                                        const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols) {
    // The arguments may refer to this object's own members: copy them first.
    const double newRho = rho, newEta = eta, newGamma = gamma;
    const double oldRho = rho_, oldEta = eta_, oldGamma = gamma_;
    rho_ = newRho;
    eta_ = newEta;
    gamma_ = newGamma;
    try {
        // Stores the vectors and runs init(), which checks the term part and
        // then the new parameters; the term part restores itself on failure.
        VolatilityParametrizationTerm::set(expiryTimes, atmfVols);
    } catch (...) {
        rho_ = oldRho;
        eta_ = oldEta;
        gamma_ = oldGamma;
        throw;
    }
}

double VolatilityParametrizationSSVI::phi(double theta) const {
    return eta_ / (std::pow(theta, gamma_) * std::pow(1.0 + theta, 1.0 - gamma_));
}

double VolatilityParametrizationSSVI::calcImpliedVol(double ttm, double xStrike) const {
    if (isRefusedXStrike(xStrike)) ZUR_THROW("Error: xStrike must be positive, xStrike is " << xStrike);
    const double t = flooredTime(ttm);
    const double theta = atmfTotalVariance(t);
    const double phik = phi(theta) * std::log(xStrike);
    const double w =
        0.5 * theta * (1.0 + rho_ * phik + std::sqrt((phik + rho_) * (phik + rho_) + oneMinusRhoSquared_));
    return std::sqrt(w / t);
}

void VolatilityParametrizationSSVI::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const Grid1D& timeGrid,
                                                   const std::vector<double>& xStrikes,
                                                   const std::vector<double>& logXStrikes) const {
    checkVarInputs(timeGrid, xStrikes, logXStrikes, sourceBaseName(__FILE__), __LINE__);
    const std::size_t nt = timeGrid.size(), nx = logXStrikes.size();
    M.resize(nt, nx, false);
    if (nx == 0) return;
    for (std::size_t i = 0; i < nt; ++i) {
        const double t = flooredTime(timeGrid[i]);
        const double theta = atmfTotalVariance(t);
        const double phi_i = phi(theta);
        const double scale = theta * 0.5 / t;
        double* row = &M(i, 0);
        for (std::size_t j = 0; j < nx; ++j) {
            const double phik = phi_i * logXStrikes[j];
            row[j] = scale * (1.0 + rho_ * phik + std::sqrt((rho_ + phik) * (rho_ + phik) + oneMinusRhoSquared_));
        }
    }
}

}  // namespace Finance
}  // namespace Zureduzad
