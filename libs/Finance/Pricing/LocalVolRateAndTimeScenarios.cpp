#include "Finance/Pricing/LocalVolRateAndTimeScenarios.h"

#include <algorithm>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The quanto inputs of underlying i as the scenario builder makes them: the
// quanto correlation and the at-the-money FX volatility to the horizon, both
// 0 without an FX surface.
std::pair<double, double> quantoInputs(std::size_t i, const LocalVolScenarioMarket& market) {
    if (i < market.qtoCorrs.size() && i < market.fxVols.size() && market.fxVols[i])
        return std::make_pair(market.qtoCorrs[i], market.fxVols[i]->calcImpliedVol(market.valDate, market.horizon, 1.0));
    return std::make_pair(0.0, 0.0);
}

std::shared_ptr<PathGeneration::DiscretizedProcess> process(const ptime& refDate,
                                                            const std::shared_ptr<const VolatilitySurface>& surface,
                                                            const LocalVolScenarioMarket& market, std::size_t rank,
                                                            double timeShift, double catchUpTime) {
    const auto quanto = quantoInputs(rank, market);
    const auto params = std::make_shared<const BuehlerLocalVolParameters>(refDate, surface, quanto.first, quanto.second);
    return std::make_shared<PathGeneration::DiscretizedBuehlerLocalVolProcess>(
        params, rank, market.ids[rank], 1, market.simulateDividends, timeShift, catchUpTime);
}

// The curve ids in the order met: each underlying's funding and borrow
// curves, then the discount curve.
std::vector<std::string> curveIdsOf(const LocalVolScenarioMarket& market) {
    std::vector<std::string> curveIds;
    const auto addCurve = [&curveIds](const std::shared_ptr<const DiscountCurve>& curve) {
        if (curve && std::find(curveIds.begin(), curveIds.end(), curve->getObjectId()) == curveIds.end())
            curveIds.push_back(curve->getObjectId());
    };
    for (const auto& vol : market.vols) {
        addCurve(vol->getForwardCurve()->getIR());
        addCurve(vol->getForwardCurve()->getBC());
    }
    addCurve(market.dsc);
    return curveIds;
}

}  // namespace

LocalVolRateAndTimeScenarios::LocalVolRateAndTimeScenarios(std::size_t scenariosBefore,
                                                           const std::shared_ptr<const DiscountCurve>& dsc)
    : discountCurves(scenariosBefore, dsc) {}

void LocalVolRateAndTimeScenarios::addRhos(Scenarios& scenarios, const LocalVolScenarioMarket& market,
                                           double rateShift, const std::string& product) {
    const double m = rateShift;
    ZUR_REQUIRE(std::isfinite(m) && m > 0.0,
                "LocalVolMonteCarloPricer::price(): " << product << ": rateShift must be positive and finite, got " << m);
    const auto& vols = market.vols;
    for (const std::string& curveId : curveIdsOf(market)) {
        const auto raised = [&](const std::shared_ptr<const DiscountCurve>& curve) {
            return curve && curve->getObjectId() == curveId
                       ? std::make_shared<const DiscountCurveShifted>("", curve, m)
                       : std::shared_ptr<const DiscountCurveShifted>();
        };
        PathGeneration::Scenario scenario;
        scenario.name = "rateUp " + curveId;
        scenario.processes.resize(vols.size());
        for (std::size_t i = 0; i < vols.size(); ++i) {
            const auto& fwd = vols[i]->getForwardCurve();
            const auto ir = raised(fwd->getIR()), bc = raised(fwd->getBC());
            if (!ir && !bc) continue;
            const auto moved = SpotBumpedMarket::movedForwardCurve(*vols[i], market.valDate, market.spots[i], ir, bc);
            scenario.processes[i] = process(market.valDate,
                                            VolatilitySurface::createVolatilitySurfaceShiftedFwd(vols[i], moved),
                                            market, i, 0.0, 0.0);
        }
        const auto raisedDsc = raised(market.dsc);
        rhos.emplace_back(curveId, scenarios.size());
        discountCurves.push_back(raisedDsc ? raisedDsc : market.dsc);
        scenarios.push_back(scenario);
    }
}

void LocalVolRateAndTimeScenarios::addTheta(Scenarios& scenarios, const LocalVolScenarioMarket& market,
                                            std::size_t numDays, const DayCounter& dayCounter,
                                            const std::vector<double>& simTimes, const ptime& expiry,
                                            const std::string& product) {
    const ptime& valDate = market.valDate;
    const ptime thetaDate = valDate + boost::gregorian::days(static_cast<long>(numDays));
    ZUR_REQUIRE(numDays > 0, "LocalVolMonteCarloPricer::price(): " << product << ": numDaysTimeShift must be positive");
    // The two values differ by a difference of order the shift on common
    // paths; the catch-up time is the first date the product reads on.
    const double shift = dayCounter.yf(valDate, thetaDate);
    const auto firstRead = std::upper_bound(simTimes.begin(), simTimes.end(), shift + 1e-10);
    const double catchUp = firstRead == simTimes.end() ? shift : *firstRead;
    PathGeneration::Scenario scenario;
    scenario.name = "timeShift " + std::to_string(numDays) + " days";
    for (std::size_t i = 0; i < market.vols.size(); ++i)
        scenario.processes.push_back(process(thetaDate, market.vols[i], market, i, shift, catchUp));
    theta = scenarios.size();
    // The paths are discounted to the valuation date; seen from the later
    // date the curve discounts the expiry by dsc(thetaDate, expiry), as the
    // closed-form pricer's theta does under either of the curve's time
    // shift rules. Payments before the expiry take the same factor.
    const DiscountCurve& dsc = *market.dsc;
    thetaDiscount = thetaDate < expiry ? dsc.value(valDate, expiry) / dsc.value(thetaDate, expiry)
                                       : dsc.value(valDate, thetaDate);
    ZUR_REQUIRE(std::isfinite(thetaDiscount) && thetaDiscount > 0.0,
                "LocalVolMonteCarloPricer::price(): " << product << ": the discount factor to "
                                                      << boost::posix_time::to_simple_string(thetaDate) << " is "
                                                      << thetaDiscount);
    discountCurves.push_back(market.dsc);
    scenarios.push_back(scenario);
}

void LocalVolRateAndTimeScenarios::writeGreeks(PricingResults& results, const std::vector<double>& means,
                                               const Numerics::LinearAlgebra::Matrix& moments, double numberOfPaths,
                                               const PricingRequest& request, const PricingParameter& param,
                                               const std::string& product) const {
    for (const auto& rho : rhos) {
        // One-sided, as the closed-form and PDE pricers bump their curves.
        const auto value = EquityGreeksScenarios::differenceQuotient(
            {{rho.second, 1.0}, {0, -1.0}}, param.rateShift / request.rhoScale_, means, moments, numberOfPaths);
        results.set(PricingResults::RHO, rho.first, "", value);
        ZUR_LOG(INFO) << "LocalVolMonteCarloPricer::price: " << product << " rho " << rho.first << ": " << value.first
                      << " stdErr = " << value.second;
    }
    if (request.theta_) {
        const auto value = EquityGreeksScenarios::differenceQuotient(
            {{theta, 1.0 / thetaDiscount}, {0, -1.0}},
            static_cast<double>(param.numDaysTimeShift) / request.thetaScale_, means, moments, numberOfPaths);
        results.set(PricingResults::THETA, "", "", value);
        ZUR_LOG(INFO) << "LocalVolMonteCarloPricer::price: " << product << " theta: " << value.first
                      << " stdErr = " << value.second;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
