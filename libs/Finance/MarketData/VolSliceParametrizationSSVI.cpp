#include "Finance/MarketData/VolSliceParametrizationSSVI.h"

#include <cmath>
#include <sstream>

#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

VolSliceParametrizationSSVI::VolSliceParametrizationSSVI() = default;

VolSliceParametrizationSSVI::VolSliceParametrizationSSVI(double ttm, double theta, double rho, double eta,
                                                         double gamma)
    : ttm_(ttm), theta_(theta), rho_(rho), eta_(eta), gamma_(gamma) {
    init();
}

VolSliceParametrizationSSVI::~VolSliceParametrizationSSVI() = default;

std::string VolSliceParametrizationSSVI::getClassName() const { return "VolSliceParametrizationSSVI"; }

double VolSliceParametrizationSSVI::phi(double theta) const {
    return eta_ / (std::pow(theta, gamma_) * std::pow(1.0 + theta, 1.0 - gamma_));
}

void VolSliceParametrizationSSVI::init() {
    // Written so that a NaN in any of the three parameters fails.
    const bool valid = gamma_ > 0.0 && gamma_ < 1.0 && eta_ * (1.0 + std::fabs(rho_)) <= 2.0;
    ZUR_REQUIRE(valid, "violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2");
    checkRhoAndEta(rho_, eta_, sourceBaseName(__FILE__), __LINE__);
    oneMinusRhoSquared_ = 1.0 - rho_ * rho_;
    phiTheta_ = phi(theta_);
    const double measure = butterflyMeasure(theta_, phiTheta_, rho_);
    if (measure > 4.0)
        ZUR_LOG(WARNING) << "VolSliceParametrizationSSVI: theta " << theta_ << ", rho " << rho_ << ", eta " << eta_
                         << " and gamma " << gamma_ << " break the butterfly condition theta phi^2 (1 + |rho|) <= 4 ("
                         << measure << "): the smile admits butterfly arbitrage";
}

void VolSliceParametrizationSSVI::checkRhoAndEta(double rho, double eta, const char* file, unsigned long line) {
    if (std::fabs(rho) <= 1.0 && eta >= 0.0) return;
    std::ostringstream message;
    message << "violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is " << rho << ", eta is " << eta;
    raiseError("Exception ", message.str(), file, line);
}

double VolSliceParametrizationSSVI::butterflyMeasure(double theta, double phiTheta, double rho) {
    return theta * phiTheta * phiTheta * (1.0 + std::fabs(rho));
}

double VolSliceParametrizationSSVI::calcVar(double x) const {
    ZUR_REQUIRE(!(x <= 1e-10), "Error: xStrike must be positive, xStrike is " << x);
    const double t = ttm_ > 1e-5 ? ttm_ : 1e-5;
    const double k = std::log(x);
    const double pk = phiTheta_ * k;
    return (0.5 / t * theta_) * (1.0 + rho_ * pk + std::sqrt((rho_ + pk) * (rho_ + pk) + oneMinusRhoSquared_));
}

double VolSliceParametrizationSSVI::calcVol(double x) const { return std::sqrt(calcVar(x)); }

}  // namespace Finance
}  // namespace Zureduzad
