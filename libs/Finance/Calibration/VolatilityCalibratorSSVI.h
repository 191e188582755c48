// The SSVI fit of an equity volatility surface: one correlation rho, one
// curvature level eta, one curvature decay gamma and one at-the-money-forward
// total variance per expiry, fitted by Levenberg-Marquardt to the bid and ask
// of the calibration quotes over unconstrained variables
//   rho   = 2 atan(x0) / pi
//   eta   = (atan(x1) + pi/2) 1.999 / pi / (1 + |rho|)
//   gamma = (atan(x2) / pi + 0.5) 0.999
//   theta_i = theta_(i-1) + x_(2+i)^2, theta_0 = 0,
// so that every trial surface is free of calendar arbitrage and within the
// SSVI no-arbitrage bound eta (1 + |rho|) < 2. Time runs in Act/365 Fixed
// years from the forward curve's reference date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibratorSSVI {
public:
    // The start points of x0, x1, x2: rho -0.5, eta 0.6, gamma 0.5, and for
    // the restart rho -0.7, eta 0.9, gamma 0.5.
    static const double kDefaultStart[3];
    static const double kRestartStart[3];
    // The flat at-the-money volatility of the default start, squared.
    static constexpr double kDefaultStartVariance = 0.0625;

    // Fits the surface `targetId` to the calibration quotes of the table (at
    // least one per variable: expiries + 3). When the first run does not
    // converge it raises if the quote filter asks for that, else it restarts
    // once from the restart point; converged (when given) receives whether
    // the run that produced the surface converged. The surface's score holds
    // the objective and the RMS of the residuals at the end point, in the
    // units of the fit (prices, or volatilities with calibrateToVols, weighted
    // as the fit weights them). A parameter without
    // optimiser settings or quote filter uses their defaults.
    static std::shared_ptr<VolatilitySurface> calibrate(const std::string& targetId,
                                                        std::shared_ptr<const EquityOptionQuoteTable> quotes,
                                                        std::shared_ptr<const DiscountCurve> dsc,
                                                        std::shared_ptr<const ForwardCurve> fwd,
                                                        std::shared_ptr<const VolatilityCalibratorSSVIParameter> param,
                                                        std::shared_ptr<const VolatilitySurface> startVol,
                                                        bool* converged = nullptr);

    // The start vector: from an SSVI start surface (rho limited to
    // [-0.9, 0.9], eta to 1.9 / (1 + |rho|), its at-the-money total
    // variances), else the default point with a flat 25 % volatility. An
    // expiry at or before the calibration date, or a start surface whose
    // at-the-money total variance falls, raises.
    static void getParameters(std::vector<double>& x, const boost::posix_time::ptime& calDate,
                              const std::vector<boost::posix_time::ptime>& expiries,
                              const std::shared_ptr<const VolatilitySurface>& startVol);

    // A trial surface with the empty id; x must hold expiries + 3 values and
    // every expiry must lie after the date.
    static std::shared_ptr<VolatilitySurface> createVolFromParameters(
        boost::posix_time::ptime calDate, const std::shared_ptr<const ForwardCurve>& fwd,
        const DayCounter::Type& dcType, const std::vector<boost::posix_time::ptime>& expiries,
        const std::vector<double>& x);

    // x0, x1, x2 of rho, eta, gamma (the inverse of the map above).
    static void getOptimParams(std::vector<double>& x, double rho, double eta, double gamma);

    // The forward map of x0, x1, x2.
    static double rhoOf(double x0);
    static double etaOf(double x1, double rho);
    static double gammaOf(double x2);

    // The parameter itself when it has optimiser settings and a quote filter,
    // else a copy with the defaults of the missing ones.
    static std::shared_ptr<const VolatilityCalibratorSSVIParameter> withWorkingDefaults(
        const std::shared_ptr<const VolatilityCalibratorSSVIParameter>& param);
};

}  // namespace Finance
}  // namespace Zureduzad
