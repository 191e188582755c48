// Monte Carlo pricer of an Asian call or put on a risk-controlled index: the
// index holds a variable weight in one underlying and the rest at the
// money-market rate, and after every simulated day its weight is reset from a
// realised-volatility estimate by the product's risk-control strategy. The
// underlying is simulated day by day (Buehler local volatility, or a Buehler
// layer over a given stochastic model); each path rolls its index and weight
// forward, averages the index over the averaging dates and pays the option
// on that average, discounted from the expiry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/AsianRiskControlSpecification.h"

namespace Zureduzad {
namespace Finance {

class AsianRiskControlMonteCarloPricer : public BasePricer {
public:
    std::string getClassName() const override { return "AsianRiskControlMonteCarloPricer"; }
    std::unique_ptr<BasePricer> create() const override;

    // Gathers the data from the managers: surface, discount curve and quanto
    // inputs of the product's underlying, the Monte Carlo parameter, the
    // underlying's recent daily levels (as many as the strategy's longest
    // window needs) and the index's state, read from the time series of the
    // index that the product's description field "RISK_CONTROL_INDEX" names:
    // its last level is the current level and its levels on the averaging
    // dates up to the valuation date are the past index fixings. The weight
    // is the one the strategy sets from the underlying's recent returns.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage,
                                                    const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // The simulation itself. Writes PRICE and CLEAN_PRICE with their Monte
    // Carlo standard error; the request is not read. Daily dates are the
    // days at 17:00 from the valuation day (the next day after 17:00) up to
    // the expiry, which is a date of its own; each is stepped from the one
    // before (the first from the valuation date) and the index accrues the
    // money-market rate of exactly that period. An averaging date takes the
    // index level of the stepped date on its calendar day, or, when no
    // stepped date falls on that day, the level before the next stepped
    // date; averaging dates up to the valuation date take indexFixings.
    void price(PricingResults& results, const boost::posix_time::ptime& valDate,
               const std::shared_ptr<const AsianRiskControlSpecification>& spec,
               const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const DiscountCurve>& dsc,
               const std::shared_ptr<const BaseModel>& model, const PricingRequest& request,
               const MonteCarloPricingParameter& param, const std::shared_ptr<const VolatilitySurface>& fxVol,
               const std::vector<double>& spotFixings, const std::vector<double>& indexFixings, double lastWeight,
               double currentRCI, double qtoCorr) const;

    // The daily simulation dates for a valuation date and an expiry: 17:00 of
    // every day from the valuation day (the next day when the valuation date
    // is after 17:00) while not after the expiry, then the expiry unless it
    // is the last of them already.
    static std::vector<boost::posix_time::ptime> simulationDates(const boost::posix_time::ptime& valDate,
                                                                 const boost::posix_time::ptime& expiry);
};

}  // namespace Finance
}  // namespace Zureduzad
