// Implied volatility of LocalVolPdePricer: the flat volatility at which the
// PDE prices a product at a target price.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <cmath>
#include <cstdint>

#include <boost/function.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

double LocalVolPdePricer::costImpliedVol(double /*target*/, const ptime& valDate, double vol,
                                         const std::shared_ptr<const BarrierSpecification>& spec,
                                         const std::shared_ptr<const ForwardCurve>& fwd,
                                         const std::shared_ptr<const DiscountCurve>& dsc, DayCounter::Type dcType,
                                         const PdePricingParameter& param) {
    PricingResults results;
    const PricingRequest request;
    const auto surface = std::make_shared<VolatilitySurface>("", valDate, fwd, dcType, vol);
    price(results, valDate, spec, surface, dsc, request, param, nullptr, 0.0);
    return results.getPrice();
}

double LocalVolPdePricer::calcImpliedVol(double target, const ptime& valDate,
                                         const std::shared_ptr<const BarrierSpecification>& spec,
                                         const std::shared_ptr<const ForwardCurve>& fwd,
                                         const std::shared_ptr<const DiscountCurve>& dsc,
                                         const PdePricingParameter& param, DayCounter::Type dcType,
                                         double initialVol) {
    ZUR_ASSERT(spec, "LocalVolPdePricer::calcImpliedVol(): spec must not be NULL");
    ZUR_ASSERT(fwd, "LocalVolPdePricer::calcImpliedVol(): fwd must not be NULL, spec with id: " << spec->getObjectId());
    ZUR_ASSERT(std::isfinite(target), "LocalVolPdePricer::calcImpliedVol(): the target price must be finite, spec with id: "
                                          << spec->getObjectId());
    ZUR_ASSERT(initialVol > 0.0 && std::isfinite(initialVol),
               "LocalVolPdePricer::calcImpliedVol(): the initial volatility must be positive, spec with id: "
                   << spec->getObjectId());
    auto f = [&](double sigma) {
        return costImpliedVol(target, valDate, sigma, spec, fwd, dsc, dcType, param) - target;
    };
    double lo = 0.75 * initialVol, hi = 1.25 * initialVol;
    for (int step = 0; step < 10; ++step) {
        const double fLo = f(lo), fHi = f(hi);
        if (fLo * fHi < 0.0) break;
        if ((fLo > 0.0 && fLo < fHi) || (fLo < 0.0 && fLo > fHi)) {
            hi = lo;
            lo = 0.75 * lo;
        } else {
            lo = hi;
            hi = 1.25 * hi;
        }
    }
    boost::function<double(double)> objective = [&](double sigma) {
        return costImpliedVol(target, valDate, sigma, spec, fwd, dsc, dcType, param);
    };
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    const std::int32_t status =
        Numerics::Optimization::Brent::solve(objective, 200, target, lo, hi, kImpliedVolTolerance, root, nIter, nEval);
    if (status == 1) ZUR_THROW("Implied vol calculation for " << spec->getObjectId() << " failed, Brent did not converge.");
    return root;
}

double LocalVolPdePricer::calcImpliedVol(double target, const ptime& valDate,
                                         const std::shared_ptr<const BaseSpecification>& spec,
                                         const MarketDataManager& marketData, const ParameterManager& parameters,
                                         DayCounter::Type dcType) {
    const auto barrier = std::dynamic_pointer_cast<const BarrierSpecification>(spec);
    if (!barrier) ZUR_THROW("LocalVolPdePricer::calcImpliedVol(): Failed to cast specification into BarrierSpecification");
    ZUR_REQUIRE(!barrier->getUdlIds().empty(), "LocalVolPdePricer::calcImpliedVol(): " << barrier->getObjectId()
                                                                                        << " has no underlying.");
    const auto fwd = marketData.getForwardCurve(barrier->getUdlIds().begin()->first, -1.0);
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(barrier->getSecuritizationLevel()));
    const Currency currency(barrier->getCurrencyText());
    const auto dsc = marketData.getDiscountCurve(barrier->getIssuer(), currency, secLvl);
    const auto param = std::dynamic_pointer_cast<const PdePricingParameter>(
        parameters.getPricingParameter("PdePricingParameter_ImpliedVol"));
    if (!param) ZUR_THROW("Failed to retrieve the implied vol pricing parameter!");
    return calcImpliedVol(target, valDate, barrier, fwd, dsc, *param, dcType, 0.25);
}

}  // namespace Finance
}  // namespace Zureduzad
