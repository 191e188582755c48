// Test helpers of the rights-of-exercise cases on the local-volatility PDE:
// the put at 100 in closed form, the product and the convertible of the
// cases, gamma of a pricing, and the cubic reading of a reference solve's
// slice on a uniform grid in S from 0.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"

namespace TessrinTest {
namespace LocalVolPdeRights {

inline double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes put at K 100, rate 3 %, volatility 25 %, over T years.
inline double europeanPut(double S, double T) {
    const double K = 100.0, r = 0.03, vol = 0.25;
    if (!(S > 0.0)) return K * std::exp(-r * T);
    const double sd = vol * std::sqrt(T), d1 = (std::log(S / K) + (r + 0.5 * vol * vol) * T) / sd;
    return K * std::exp(-r * T) * normCdf(-(d1 - sd)) - S * normCdf(-d1);
}

inline double gammaOf(const Zureduzad::Finance::PricingResults& results) {
    using Zureduzad::Finance::PricingResults;
    return results.getResults().at(PricingResults::makeKey(PricingResults::GAMMA, "UDL", "UDL")).first;
}

inline std::shared_ptr<const Zureduzad::Finance::BarrierSpecification> product(
    const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& payoff,
    const std::shared_ptr<Zureduzad::Finance::BarrierSchedule>& barriers,
    const std::shared_ptr<Zureduzad::Finance::ExerciseSchedule>& exercise, const boost::posix_time::ptime& expiry) {
    using namespace Zureduzad::Finance;
    return std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                  Currency("EUR"), "UDL", expiry, barriers, payoff, 1.0, exercise, "",
                                                  0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
}

// The zero-coupon convertible issued at `issued`: redemption 100 at
// `maturity`, conversion into one share throughout, the holder's put at 101
// on `putDate` and the issuer's call at 120 from `callFrom` to `callTo`.
inline Zureduzad::Finance::ConvertibleBondSpecification convertible(const boost::posix_time::ptime& issued,
                                                                    const boost::posix_time::ptime& maturity,
                                                                    const boost::posix_time::ptime& putDate,
                                                                    const boost::posix_time::ptime& callFrom,
                                                                    const boost::posix_time::ptime& callTo) {
    using namespace Zureduzad::Finance;
    const auto bond = std::make_shared<const BondSpecification>(
        "ZCB", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), maturity, issued, 100.0,
        std::vector<CouponDescription>(), 0, 0, BaseSpecification::StringMap(), "");
    using CB = ConvertibleBondSpecification;
    return CB("CB", "UDL", bond, {CB::Conversion(false, 1.0, issued, maturity)},
              {CB::CallPut(true, 120.0, callFrom, callTo), CB::CallPut(false, 101.0, putDate, putDate)});
}

// The cubic through the four nodes around S of a slice on the nodes j dS,
// on one side of the node at `kink` (none when 0).
inline double cubicAt(const std::vector<double>& V, double dS, double S, double kink = 0.0) {
    const double u = S / dS;
    std::size_t i = static_cast<std::size_t>(u);
    if (kink > 0.0) {
        const std::size_t k = static_cast<std::size_t>(std::lround(kink / dS));
        if (i < k && i + 2 > k) i = k - 2;
        if (i >= k && i < k + 1) i = k + 1;
    }
    const double w = u - static_cast<double>(i), p0 = V[i - 1], p1 = V[i], p2 = V[i + 1], p3 = V[i + 2];
    return p1 + 0.5 * w * (p2 - p0 + w * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + w * (3.0 * (p1 - p2) + p3 - p0)));
}

}  // namespace LocalVolPdeRights
}  // namespace TessrinTest
