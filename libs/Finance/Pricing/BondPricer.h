// Pricer of fixed, floating and amortising bonds, in one of two models chosen
// by the parameter's useJLT:
// - simple discount model: the bond's cash flows discounted on the issuer's
//   own curve, which carries its credit spread;
// - JLT credit model: discounting on the currency's risk-free curve, every
//   payment weighted with the issuer's survival probability, plus a recovery
//   leg paying the recovery rate on the outstanding notional at default
//   (on a monthly grid).
//
// Sign conventions of the results differ between the two models and are kept
// as they are, since callers rely on each:
// - RHO, simple model: minus the time-weighted sum of the discounted flows,
//   in currency (notional included), i.e. the change of the price per unit of
//   a parallel shift of the continuously compounded zero rate; negative for a
//   long bond. rhoScale_ is not applied.
// - RHO, JLT model: the time-weighted sum itself, positive and per unit of
//   notional (the notional is not included). rhoScale_ is not applied.
// - THETA (simple model only): thetaScale_ x (P - P / D) with D the curve's
//   one-day discount factor: the change of value over one day at unchanged
//   market when the value rolls up on the discount curve, i.e. minus the
//   one-day carry; negative for a positive price and positive rates. The JLT
//   model writes no THETA, YTM or CONVEXITY.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CouponSchedule.h"
#include "Finance/Specification/PastFixings.h"

namespace Zureduzad {
namespace Finance {

class BondPricer : public BasePricer {
public:
    using CurveMap = std::map<std::string, std::shared_ptr<const DiscountCurve>>;

    std::string getClassName() const override { return "BondPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The bond, the request, the parameter of ("BondPricer", product type),
    // the fixing curve of a floating-rate bond, and the curves of the model:
    // the issuer's discount curve (simple), or the currency's default curve
    // with the issuer's survival and recovery curves (JLT).
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Simple model: rho, theta, duration, yield and convexity; JLT model
    // (the parameter's useJLT): rho and duration.
    DeclaredGreeks declaredGreeks(const BasePricingData& data) const override;

    // -- cash flows --

    // The flows paid strictly after valDate: first the coupons (fixed part,
    // plus the floating part projected on fixingCurve when it is given, a
    // coupon fixed on an earlier day paying pastFixing + spread, one fixed on
    // the valuation day dayFixing + spread when that fixing is given), then the
    // amortisation steps, then the redemption at expiry; amounts in currency,
    // times by dayCounter from valDate. A floating-rate bond needs fixingCurve.
    // The fixings the floating coupons of `spec` read on the data's valuation
    // date from the data's fixings: `past` for the coupons fixed on earlier
    // days, each at its own (the data's row of its fixing day when held,
    // else `pastFixing`), `day` for one fixed on the valuation day (NaN when
    // not given). A NaN `pastFixing` is not given, and it stands for one
    // coupon only: a coupon owed that fixed on an earlier day without a row
    // of its own and without pastFixing, or a second such coupon where
    // pastFixing stands for one already, raises, naming the coupon, its
    // fixing date, its index and setFixings (and pastFixing).
    struct CouponFixings {
        PastFixings past;
        double day;
    };
    static CouponFixings couponFixings(const BondSpecification& spec, const BasePricingData& data, double pastFixing);

    static void computeCashflows(std::vector<double>& amounts, std::vector<double>& times,
                                 std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const DayCounter>& dayCounter,
                                 const std::shared_ptr<const BondSpecification>& spec,
                                 const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                 const PastFixings& pastFixing,
                                 double dayFixing = std::numeric_limits<double>::quiet_NaN());

    // PRICE = sum of df x amount, and as requested MACAULAY_DURATION, RHO
    // (under the curve's id), THETA, YTM and CONVEXITY (sum of df x amount x
    // time squared, not divided by the price). The dates and pastFixing are
    // not used. The three lists must have the length of amounts.
    static void priceCashflows(PricingResults& results, const std::vector<double>& amounts,
                               const std::vector<double>& times, const std::vector<double>& discountFactors,
                               const std::vector<boost::posix_time::ptime>& dates,
                               const boost::posix_time::ptime& valDate, const std::shared_ptr<const DiscountCurve>& dsc,
                               const PricingRequest& request, const PastFixings& pastFixing);

    // The continuously compounded yield y in [-1, 1] with sum amount x
    // exp(-time x y) = price. A price outside the bracket raises, and so does
    // a search that does not converge within maxIter: no yield is made up.
    static double computeYTM(std::vector<double> amounts, std::vector<double> times, double price,
                             std::uint32_t maxIter);

    // Whether the bond matures on or before valDate with no coupon paid after
    // it: a flow on valDate counts as paid, so nothing is left to pay.
    static bool nothingLeftToPay(const BondSpecification& spec, const boost::posix_time::ptime& valDate);
    // A bond with no flow after valDate (it matures on valDate or matured
    // before): PRICE and CLEAN_PRICE 0 and, as requested, RHO (under
    // curveId), THETA and CONVEXITY 0, never a yield or a duration; the
    // results' message names the bond and says that it matures on valDate
    // (its flows of that day are paid) or when it matured.
    static void priceNothingLeftToPay(PricingResults& results, const BaseSpecification& spec,
                                      const boost::posix_time::ptime& valDate, const std::string& curveId,
                                      const PricingRequest& request);

    // The pricing framework gathers no rate fixings for bonds and sets no
    // past fixing: a floating coupon still owed at valDate whose rate fixed
    // on an earlier day is refused there, naming the coupon, its fixing and
    // how to give it (dataClass built by hand, with setFixings(table) when
    // the pricer reads the data's fixings, or pastFixing), rather than priced
    // at a rate of 0.
    static void requireNoPastFixingNeeded(const BondSpecification& spec, const boost::posix_time::ptime& valDate,
                                          const std::string& pricer, const std::string& dataClass,
                                          bool readsFixings);

    // -- simple discount model --

    // PRICE (dirty), CLEAN_PRICE and the requested measures of
    // priceCashflows, on the flows paid after valDate. A flow on valDate
    // counts as paid: a bond valued on its maturity date with no coupon due
    // later is worth 0 (priceNothingLeftToPay).
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const BondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                      const std::shared_ptr<const DiscountCurve>& fixingCurve, const PastFixings& pastFixing,
                      double dayFixing = std::numeric_limits<double>::quiet_NaN());

    // The constant continuously compounded spread z in [-1, 1] over dsc at
    // which the simple model gives the price (clean or dirty). A price outside
    // the bracket raises, and so does a search that does not converge within
    // maxIter.
    static double computeZSpread(const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const BondSpecification>& spec,
                                 const std::shared_ptr<const DiscountCurve>& dsc, double price,
                                 bool isCleanPrice = true, std::uint32_t maxIter = 100);

    // -- JLT credit model --

    // PRICE (dirty), CLEAN_PRICE and, as requested, MACAULAY_DURATION and RHO
    // (positive, per unit of notional), on the flows paid after valDate as in
    // the simple model (priceNothingLeftToPay when none is left). Every curve
    // is needed; forwardRateCurve only for floating coupons not yet fixed.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const BondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                      const std::shared_ptr<const DiscountCurve>& forwardRateCurve, const PastFixings& fixedRate,
                      const std::shared_ptr<const SurvivalCurve>& sc,
                      const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& request,
                      double dayFixing = std::numeric_limits<double>::quiet_NaN());
    // The same without a fixing curve and with past fixing 0.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const BondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                      const std::shared_ptr<const SurvivalCurve>& sc,
                      const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& request);

    // Recovery leg per unit of notional from valDate to endDate on the monthly
    // grid through every end of a notional period, the recovery paid at the
    // default time: the trapezoid rule over each step (half the defaulting
    // share at the recovery and discount factor of the step's start, half at
    // its end), second order in the step; adds its time-weighted value to
    // weightedSum.
    static double computeDefaultPV(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& endDate,
                                   const std::shared_ptr<const DiscountCurve>& dsc,
                                   const std::shared_ptr<const SurvivalCurve>& sc,
                                   const std::shared_ptr<const BaseDatedCurve>& recoveryCurve,
                                   const CouponSchedule& schedule, double& weightedSum);
    // Fixed coupons paid after valDate weighted with survival, per unit of notional.
    static double computeSurvivalFixedCouponsPV(const boost::posix_time::ptime& valDate, const CouponSchedule& schedule,
                                                const std::shared_ptr<const DiscountCurve>& dsc,
                                                const std::shared_ptr<const SurvivalCurve>& sc, double& weightedSum);
    // Floating coupons paid after valDate weighted with survival, per unit of notional.
    static double computeSurvivalFloatingCouponsPV(const boost::posix_time::ptime& valDate,
                                                   const CouponSchedule& schedule,
                                                   const std::shared_ptr<const DiscountCurve>& dsc,
                                                   const std::shared_ptr<const SurvivalCurve>& sc,
                                                   const CurveMap& fixingCurves, const PastFixings& pastFixing,
                                                   double& weightedSum,
                                                   double dayFixing = std::numeric_limits<double>::quiet_NaN());
    // The same as computeSurvivalFloatingCouponsPV.
    static double computeFloatingCouponsPV(const boost::posix_time::ptime& valDate, const CouponSchedule& schedule,
                                           const std::shared_ptr<const DiscountCurve>& dsc,
                                           const std::shared_ptr<const SurvivalCurve>& sc,
                                           const CurveMap& fixingCurves, const PastFixings& pastFixing,
                                           double& weightedSum);
};

// Objective of the yield search: sum of amount x exp(-time x y).
double priceFunctionYTM(double y, const std::vector<double>& amounts, const std::vector<double>& times);

// Objective of the z-spread search: the simple model's clean price (or dirty
// price) on dsc shifted by the flat continuously compounded spread z.
double priceFunction(double z, const boost::posix_time::ptime& valDate,
                     const std::shared_ptr<const BondSpecification>& spec,
                     const std::shared_ptr<const DiscountCurve>& dsc, bool isCleanPrice);

}  // namespace Finance
}  // namespace Zureduzad
