// Callable bonds on the PDE of a one-factor short-rate model: the bond value
// per unit of notional, a function of the short rate, is carried backwards
// from maturity to the valuation date with the theta scheme; coupons are
// added at their payment nodes, floating coupons valued on the grid at the
// start of their period, a call caps the value at its date (where the cap
// cuts between two rate nodes, by the average excess over the cell), and the
// issuer's default enters through a survival curve or by rating migration.
// The rate grid and the coefficients fitted to the bond's flows are
// ShortRatePdeGrid's: where the model gives its zero bonds' exponents in the
// rate (Hull-White), each step's diffusion is fitted so that the scheme does
// not over-diffuse the exponential shape of the bond's remaining cash flows.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/ShortRateModel1D.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/ShortRatePdeGrid.h"
#include "Finance/Specification/CallableBondSpecification.h"
#include "Finance/Specification/PastFixings.h"
#include "Numerics/FiniteDifference/BoundaryConditionType.h"
#include "Numerics/FiniteDifference/ParabolicSolver1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CallableBondPdePricer : public BasePricer {
public:
    typedef Numerics::LinearAlgebra::Matrix matrix;
    typedef Numerics::FiniteDifference::BoundaryConditionType BoundaryConditionType;

    std::string getClassName() const override { return "CallableBondPdePricer"; }
    std::unique_ptr<BasePricer> create() const override;
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // Prices callable-bond PDE data by the method its parameter chooses; the
    // past fixing of each floating coupon fixed on an earlier day is taken
    // from the data's row of its day, else pastFixing (BondPricer::
    // couponFixings, for one coupon only); a coupon fixing
    // on the valuation day reads that day's fixing when the data holds it and
    // is forecast otherwise.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // Both forms price bonds maturing after valDate; a bond that matures on
    // or before valDate with no coupon paid after it (a flow on valDate
    // counts as paid) is worth 0 with BondPricer's note
    // (BondPricer::priceNothingLeftToPay), and one that matured with a coupon
    // still owed is refused.
    // With the issuer's survival curve: default between two nodes pays the
    // recovery at the default time, taken by the trapezoid rule over the
    // step (half at either node). A recovery outside [0, 1] at any time node
    // is refused.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const CallableBondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                      const std::shared_ptr<const ShortRateModel1D>& model,
                      const std::shared_ptr<const BaseDatedCurve>& recovery,
                      const std::shared_ptr<const SurvivalCurve>& sc, const PricingRequest& request,
                      const CallableBondPdePricingParameter& param, const PastFixings& pastFixing,
                      double dayFixing = std::numeric_limits<double>::quiet_NaN());
    // With rating migration: one value per non-default rating, mixed over
    // every step by the transition model; the price weighs the values of the
    // issuer's rating.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const CallableBondSpecification>& spec,
                      const std::shared_ptr<const Rating>& issuerRating,
                      const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                      const std::shared_ptr<const ShortRateModel1D>& model,
                      const std::shared_ptr<const BaseDatedCurve>& recovery,
                      const std::shared_ptr<const RatingTransitionBase>& transition, const PricingRequest& request,
                      const CallableBondPdePricingParameter& param, const PastFixings& pastFixing,
                      double dayFixing = std::numeric_limits<double>::quiet_NaN());

    // Carries `terminal`, given at time node `to`, back to node `from` with
    // Crank-Nicolson steps, emptying the solver's right-hand side first; a non-empty
    // scale multiplies the values after the step into node j by
    // scale[j+1] / scale[j]. With from == to, result is left as it was.
    static void computePV(std::vector<double>& result, const std::vector<double>& terminal, std::size_t from,
                          std::size_t to, Numerics::FiniteDifference::ParabolicSolver1D& solver,
                          const Numerics::Grid::Grid1D& timeGrid, const matrix& diffusion, const matrix& convection,
                          const matrix& reaction, const std::vector<double>& lowerValues,
                          const std::vector<double>& upperValues, const BoundaryConditionType::Type& lowerType,
                          const BoundaryConditionType::Type& upperType, const std::vector<double>& scale);
    // Value at node `start`, per rate node, of a floating coupon of the
    // period from `start` to `end` paid at `payment`: accrual times the
    // simply compounded forward rate of the period over the accrual (the
    // coupon's own day count), bounded by cap and floor, times the discount
    // factor to the payment node. A period whose forecast covers only the
    // share `forecastShare` of it (one that started earlier on the
    // valuation day) takes the rate over accrual times that share. Both the period's zero
    // bond and that discount factor are swept with `scale` (the model's
    // deterministic discount per node, or empty for none). A period that
    // began before `start` grows by `elapsedGrowth` up to it (1 / the zero
    // bond of its elapsed part), and by 1 / the zero bond from `start` on.
    static void computePVFloatingCoupon(std::vector<double>& result, std::size_t start, std::size_t end,
                                        std::size_t payment, double accrual, const std::vector<double>& scale,
                                        Numerics::FiniteDifference::ParabolicSolver1D& solver,
                                        const Numerics::Grid::Grid1D& timeGrid, const matrix& diffusion,
                                        const matrix& convection, const matrix& reaction,
                                        const std::vector<double>& lowerValues, const std::vector<double>& upperValues,
                                        const BoundaryConditionType::Type& lowerType,
                                        const BoundaryConditionType::Type& upperType, const double& cap,
                                        const double& floor, double forecastShare = 1.0,
                                        double elapsedGrowth = 1.0);

    // Act365Fixed times from the valuation date, with nodes on the valuation
    // date, the call dates up to the maturity, the payment dates, the
    // floating periods' ends from the valuation date on, and the maturity:
    // a node on every one of these dates, also on one that the grid's
    // generator would merge with a date seconds away. The last argument is
    // not used.
    static void computeTimeGrid(Numerics::Grid::Grid1D& grid, const boost::posix_time::ptime& valDate,
                                const std::shared_ptr<const CallableBondSpecification>& spec,
                                std::size_t nTimeStepsPerYear, double);
    // ShortRatePdeGrid::placeRateGrid, in this pricer's name: nSpotSteps
    // states of the model's PDE over the span the model gives for the
    // horizon (Act365Fixed years) at kCallableBondStateDeviations standard
    // deviations: the model's own nodes where it places them
    // (Hull-White: closest where its state's distributions over the life
    // lie, the initial short rate r0 on a node; CIR: on a sinh stretch over
    // its span, closest at zero, r0 read between them), else equally spaced from the lower end of the span widened to
    // take in r0, the step widened by a factor of at most 1 + 1/j, j the
    // whole steps from the lower end to r0, to put r0 on a node, unless r0
    // lies within a step of the lower end. A state that does not spread (no
    // volatility) gets the three nodes r0 and r0 -/+ 1e-10. The pricer reads
    // its result at r0, by the cubic through the four nearest nodes where it
    // is no node. At least 3 nodes ("Spotgrid must contain at least 3
    // points." otherwise); rates beyond -100 to 100 are refused.
    static void computeSpotRateGrid(Numerics::Grid::Grid1D& grid, const std::shared_ptr<const ShortRateModel1D>& model,
                                    const std::shared_ptr<const DiscountCurve>& curve,
                                    const boost::posix_time::ptime& valDate, double horizon, std::size_t nSpotSteps);
    // Standard deviations of the state on either side of its mean that the rate grid spans.
    static constexpr double kCallableBondStateDeviations = ShortRatePdeGrid::kStateDeviations;
    // A coupon amount that computeHelper places on a payment node, with the
    // end of its accrual period (years from the valuation date, 0 for a
    // period that ended before it).
    struct CouponFlow {
        double periodEnd;
        std::size_t paymentNode;
        double amount;
    };
    // The bond's events per time node: calls and call prices, deterministic
    // cash flows (fixed coupons, spreads, and the floating amount of a coupon
    // fixed on an earlier day at its past fixing plus its spread, or on the
    // valuation day at dayFixing plus its spread when that fixing is given)
    // and the floating periods forecast from a node: a period that started
    // earlier on the valuation day is forecast from the valuation date, the
    // share of its length that remains in `forecastShare` when given.
    // What a valuation date sees is ValuationDateRule's: a coupon paid on it
    // counts as paid (no flow, nothing forecast), a call on it is in force.
    // A call after the maturity is never exercised and is left out (a
    // coupon paid late extends the grid beyond the maturity). Each date
    // takes the node within PdeTimeNodes::kSameTime of its time, in any
    // order of the schedules; a date inside the grid without one is refused,
    // naming it, and a call on or before the maturity beyond the grid's end
    // with "The calldate must be before expiry.". Each amount placed in
    // cashFlow is listed in `flows` when given.
    static void computeHelper(std::vector<double>& cashFlow, std::vector<bool>& callFlag,
                              std::vector<double>& callPrice, std::vector<int>& floatingEnd,
                              std::vector<int>& floatingPayment, std::vector<double>& floatingAccrual,
                              std::vector<double>& cap, std::vector<double>& floor,
                              const Numerics::Grid::Grid1D& timeGrid, const boost::posix_time::ptime& valDate,
                              const std::shared_ptr<const CallableBondSpecification>& spec,
                              const PastFixings& pastFixing,
                              double dayFixing = std::numeric_limits<double>::quiet_NaN(),
                              std::vector<double>* forecastShare = nullptr, std::vector<CouponFlow>* flows = nullptr);
};

}  // namespace Finance
}  // namespace Zureduzad
