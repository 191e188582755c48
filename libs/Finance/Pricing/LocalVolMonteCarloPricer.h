// Monte Carlo pricer of every product that converts into the rainbow
// description: one Buehler local-volatility process per underlying,
// correlated Gaussian increments from a correlation model (a constant one
// made from the data's matrix unless the data holds a model), the rainbow
// payoff evaluated path by path, and the equity sensitivities from bumped
// scenarios simulated on the same paths in the same run. Writes the price
// with its standard error, spot and forward of each underlying and the
// sensitivities the request asks for, scaled by the product's share ratio.
// Beside delta, gamma, vega and volga it gives, on request, rho per curve
// id (each funding, borrow and discount curve raised by the rate shift on
// its own, one-sided) and theta (the value numDaysTimeShift days later with
// the forwards held, per day), each from a scenario on the same paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/RainbowSpecification.h"

namespace Zureduzad {
namespace Finance {

class FixingMap;
class FixingTable;
class LocalVolMonteCarloPricingData;

class LocalVolMonteCarloPricer : public BasePricer {
public:
    typedef std::vector<std::shared_ptr<const VolatilitySurface> > Surfaces;

    std::string getClassName() const override { return "LocalVolMonteCarloPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The product (anything that converts into the rainbow description), one
    // surface per underlying id in ascending order with the quanto inputs of
    // the underlyings not in the product currency, the discount curve, the
    // correlation matrix and the Monte Carlo parameter. The storage is not read.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // Converts the product with the data's past fixings and prices it.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Delta and gamma, vega and volga, rho and theta; no vanna.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::SENSITIVITIES & ~DeclaredGreeks::VANNA);
    }

    // Simulates the base scenario and the bumped scenarios the request asks
    // for in one run. vols, qtoCorrs and fxVols follow the specification's
    // underlying ids, ascending, as does a correlation model that names no
    // constituents; one that names them (a local-correlation model) is
    // matched to the ids by those names, and refused, naming both lists,
    // unless they are the ids.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const RainbowSpecification>& spec, const Surfaces& vols,
                      const std::vector<double>& qtoCorrs, const Surfaces& fxVols,
                      const std::shared_ptr<const DiscountCurve>& dsc,
                      const std::shared_ptr<const CorrelationModel>& correlationModel, const PricingRequest& request,
                      const MonteCarloPricingParameter& param);

    // The path generator's settings for simulation times simTimes: those
    // asked for, with at least numberOfTimeStepsPerYear steps on a span
    // shorter than a year. The Euler steps' bias is of first order in the
    // step against the span: a short expiry stepped at the density of a long
    // one comes out several tenths of a volatility point off on a skew (low
    // on the wing puts). Spans of a year and more keep their grid.
    static PathGeneration::PathGeneratorParameter gridParameter(const PathGeneration::PathGeneratorParameter& asked,
                                                                const std::vector<double>& simTimes);

    // Warns (WARNING, naming the volatility, the total variance and the
    // horizon) of each underlying whose at-the-money total variance to the
    // expiry, sigma^2 T, exceeds ln(numberOfPaths) / 2: beyond it the paths
    // that carry the price are rarely drawn, and price and standard error
    // are unreliable. Returns whether it warned.
    static bool warnOfUnreliableVariance(const boost::posix_time::ptime& valDate,
                                         const boost::posix_time::ptime& expiry, const std::vector<std::string>& ids,
                                         const Surfaces& vols, std::uint64_t numberOfPaths);

    // The rainbow description the data prices: its product when that is one
    // already, else the product converted with the past fixings of the
    // data's fixing map. An empty conversion and a description on other
    // underlyings than the product's are refused.
    static std::shared_ptr<const RainbowSpecification> rainbowSpecificationOf(const LocalVolMonteCarloPricingData& data);

    // The underlying ids of a specification, ascending. The empty id names
    // no underlying: a basket certificate keeps it beside its members' ids.
    static std::vector<std::string> underlyingIdsOf(const BaseSpecification& spec);

    // The fixings of the map as a table, one row per (underlying, date,
    // value); empty when the map is empty or holds no fixing.
    static std::shared_ptr<const FixingTable> fixingTableOf(const std::shared_ptr<const FixingMap>& fixings);
};

}  // namespace Finance
}  // namespace Zureduzad
