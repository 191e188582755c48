// Values a forward rate agreement: the difference between the fair rate of
// its reference period and the contract rate over the settlement period,
// settled at the period start discounted at the fair rate, and discounted to
// the valuation date. Also gives the fair rate that FRA bootstrapping
// compares with the quote.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/ForwardRateAgreementPricingData.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"

namespace Zureduzad {
namespace Finance {

class ForwardRateAgreementPricer : public BasePricer {
public:
    std::string getClassName() const override { return "ForwardRateAgreementPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The discount curve of the issuer, currency and level, and the curve of
    // the rate underlying: the Libor curve mapped for it when there is one
    // (as for a swap's floating leg), else the interest-rate curve of its
    // forward curve.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // PRICE (and CLEAN_PRICE) from price below, and the fair rate as FORWARD
    // of the rate underlying.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // (1 / D - 1) / tau over the rate period by the FRA's day counter, D the
    // forward curve's forward discount factor. A zero period raises.
    static double computeFairRate(const boost::posix_time::ptime& valDate,
                                  const std::shared_ptr<const ForwardRateAgreementSpecification>& spec,
                                  const std::shared_ptr<const DiscountCurve>& forwardCurve);
    // notional x (F - rate) x tau / (1 + F x tau), tau the settlement
    // period, discounted to the settlement start; negative for the seller.
    static double price(const boost::posix_time::ptime& valDate,
                        const std::shared_ptr<const DiscountCurve>& discountCurve,
                        const std::shared_ptr<const DiscountCurve>& forwardCurve,
                        const std::shared_ptr<const ForwardRateAgreementSpecification>& spec);
};

}  // namespace Finance
}  // namespace Zureduzad
