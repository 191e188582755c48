// Pricer of inflation-linked bonds: every coupon and the redemption is scaled
// by the ratio of the index of its reference month (the payment month moved
// back by the inflation lag) to the base index at the bond's reference
// inflation index date, then discounted with the bond pricer's cash-flow
// machinery. Indices of past months come from fixings, those of the current
// and later months from the inflation index forward curve.
//
// Results are those of the bond pricer's simple discount model on the indexed
// amounts, with its sign conventions: RHO is minus the time-weighted sum of
// the discounted flows in currency (negative for a long bond), THETA is
// thetaScale_ x (P - P / D) with D the one-day discount factor (negative for
// a positive price and positive rates).
#pragma once

#include <limits>

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/InflationLinkedBondSpecification.h"
#include "Finance/Specification/PastFixings.h"

namespace Zureduzad {
namespace Finance {

class InflationLinkedBondPricer : public BasePricer {
public:
    std::string getClassName() const override { return "InflationLinkedBondPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The bond with the issuer's discount curve (simple model), the forward
    // curve of a floating-rate bond, the forward curve of the bond's inflation
    // index (stored under the index id) and, from the index's fixings (read at
    // the first of each month), the indices of the months before the valuation
    // month that the pricing reads. Payments whose reference months lie before
    // the valuation month must all share one month.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Rho, theta, duration, yield and convexity, by the simple bond model.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::BOND_FIGURES);
    }

    // PRICE, CLEAN_PRICE and the measures of the request on the indexed
    // amounts paid after valDate (a flow on valDate counts as paid); with
    // none left, BondPricer::priceNothingLeftToPay.
    // inflationFixingReference1/2: indices of the month of the reference
    // inflation index date and of the month after; inflationFixing1/2: those of
    // a past payment reference month and of the month after; the two trailing
    // indices are those of the month before each (JAPAN convention before the
    // 10th). A negative index is not set. Floating coupons project on fwd:
    // one fixed on an earlier day pays its fixing, one fixed on the valuation day
    // dayFixing when given, as in BondPricer::computeCashflows.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const InflationLinkedBondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& pricingRequest,
                      const std::shared_ptr<const InflationIndexForwardCurve>& inflFwd,
                      double inflationFixingReference1, double inflationFixingReference2, double inflationFixing1,
                      double inflationFixing2, const std::shared_ptr<const DiscountCurve>& fwd = nullptr,
                      const PastFixings& fixing = 0.0, double inflationFixingReference0 = -1000.0,
                      double inflationFixing0 = -1000.0,
                      double dayFixing = std::numeric_limits<double>::quiet_NaN());
};

// The first of the month of date moved back by lag months, at 00:00:00.
boost::posix_time::ptime getInflationRefDate(const boost::posix_time::ptime& date, std::uint32_t lag);

// The index on the day of indexDate: from inflFwd when its month is the
// valuation month or later, else from the month's index and its neighbours
// (the next month's from inflFwd while that month is not yet past).
double getInflationIndex(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& indexDate,
                         double monthIndex, double nextMonthIndex, double previousMonthIndex,
                         const std::shared_ptr<const InflationIndexForwardCurve>& inflFwd,
                         const std::string& inflationInterp);

}  // namespace Finance
}  // namespace Zureduzad
