// The rho and theta scenarios of the local-volatility Monte Carlo pricer,
// appended after its equity bumps and simulated on the same paths: one
// scenario per curve id (the funding or borrow curve of any underlying, the
// discount curve) with that curve raised by the rate shift wherever the
// pricing reads it, and one scenario valued numDaysTimeShift days later with
// the forwards held. Each scenario keeps the discount curve its payoff is
// discounted with; rho and theta are read off the scenarios' means as
// one-sided difference quotients against the base scenario.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class DayCounter;

// The market a local-volatility simulation starts from, its underlyings in
// the simulated order: one surface (with its forward curve), quanto inputs
// and spot per id, the discount curve, and the horizon the forwards and the
// quanto volatilities look to (the expiry, or the last payment date of a
// product valued after its expiry).
struct LocalVolScenarioMarket {
    typedef std::vector<std::shared_ptr<const VolatilitySurface> > Surfaces;

    boost::posix_time::ptime valDate;
    boost::posix_time::ptime horizon;
    std::vector<std::string> ids;
    Surfaces vols;
    std::vector<double> qtoCorrs;
    Surfaces fxVols;
    std::vector<double> spots;
    std::shared_ptr<const DiscountCurve> dsc;
    bool simulateDividends = false;
};

class LocalVolRateAndTimeScenarios {
public:
    typedef std::vector<PathGeneration::Scenario> Scenarios;

    // The scenarios built before (the base and the equity bumps) all
    // discount with the market's curve.
    LocalVolRateAndTimeScenarios(std::size_t scenariosBefore, const std::shared_ptr<const DiscountCurve>& dsc);

    // Appends one scenario "rateUp <curve id>" per curve id in the order met
    // (each underlying's funding and borrow curves, then the discount
    // curve), with that curve raised by rateShift: an underlying reading it
    // gets a process on its surface under the moved forward curve, the
    // others keep the base scenario's process (an empty handle), and the
    // scenario discounts with the raised curve when it is the discount
    // curve. rateShift must be positive and finite.
    void addRhos(Scenarios& scenarios, const LocalVolScenarioMarket& market, double rateShift,
                 const std::string& product);

    // Appends the scenario "timeShift <n> days": each underlying starts from
    // its spot rolled numDays days along its forward, under the surface seen
    // from that date, and runs on its own time (the grid's less the shift)
    // from the first simulation time after the shift on; up to that time its
    // own time runs slower on the base paths' draws. Sets the factor that
    // turns its value, discounted to the valuation date, into one discounted
    // to the later date: dsc(valDate, expiry) / dsc(thetaDate, expiry) while
    // the later date is before the expiry, else dsc(valDate, thetaDate).
    // numDays must be positive.
    void addTheta(Scenarios& scenarios, const LocalVolScenarioMarket& market, std::size_t numDays,
                  const DayCounter& dayCounter, const std::vector<double>& simTimes,
                  const boost::posix_time::ptime& expiry, const std::string& product);

    // Writes RHO per curve id, (rateUp - base) / (rateShift / rhoScale_), and
    // on request THETA, (timeShift / thetaDiscount - base) / (numDays /
    // thetaScale_), each with its standard error; means[k] and moments as
    // the simulation of the scenarios gave them, over numberOfPaths paths.
    void writeGreeks(PricingResults& results, const std::vector<double>& means,
                     const Numerics::LinearAlgebra::Matrix& moments, double numberOfPaths,
                     const PricingRequest& request, const PricingParameter& param, const std::string& product) const;

    // Per scenario: the discount curve of its payoff.
    std::vector<std::shared_ptr<const DiscountCurve> > discountCurves;
    // Per curve id raised: the id and its scenario's index.
    std::vector<std::pair<std::string, std::size_t> > rhos;
    // The index of the theta scenario (0 without one) and its discount factor.
    std::size_t theta = 0;
    double thetaDiscount = 1.0;
};

}  // namespace Finance
}  // namespace Zureduzad
