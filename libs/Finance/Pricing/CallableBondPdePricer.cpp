#include "Finance/Pricing/CallableBondPdePricer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/Model/ModelType.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::ParabolicSolver1D;
using Numerics::FiniteDifference::PdeTimeNodes;
using Numerics::Grid::Grid1D;
using Numerics::Grid::GridGenerator1D;
using Numerics::Grid::TargetGridPoint;

namespace {

// Call price of a node without a call: no bond value reaches it.
constexpr double kCallableBondNoCall = 1e15;
constexpr const char* kCallableBondSolutionFile = "solution_callable_bond_pde_pricer.txt";

double callableBondTime(const ptime& valDate, const ptime& date) { return DayCounter::yf_Act365Fixed(valDate, date); }

// Whether the issuer's call on `date` is exercised in a valuation at
// valDate: a call on the valuation date is in force and one before it is
// past; one after the maturity is never exercised (a coupon paid late
// extends the grid beyond the maturity, but there is no bond left to call).
bool callableBondCallAhead(const ptime& date, const ptime& valDate, const ptime& maturity) {
    return !(date < valDate) && !(maturity < date);
}

TargetGridPoint callableBondTarget(double location, double width, double base, double factor, double exponent) {
    TargetGridPoint p;
    p.location = location;
    p.width = width;
    p.base = base;
    p.factor = factor;
    p.exponent = exponent;
    return p;
}

// The time node of the bond's `what` on `date`, searched from node `start`
// on by the PDEs' one rule (PdeTimeNodes::nodeOf). Every date of the bond
// within the grid has a node of its own (computeTimeGrid puts one there), so
// a date without one is refused, naming it.
std::size_t callableBondNode(const Grid1D& grid, const ptime& valDate, const ptime& date, std::size_t start,
                             const char* what) {
    const double t = callableBondTime(valDate, date);
    const std::size_t k = PdeTimeNodes::nodeOf(grid, t, start);
    if (k == PdeTimeNodes::kNoNode)
        ZUR_THROW("CallableBondPdePricer: the " << what << " " << date << " (" << t
                                                << " years from the valuation date) has no node on the time grid from "
                                                << grid.front() << " to " << grid.back() << " years.");
    return k;
}

// Integral over a segment of length `length` of the positive part of the
// linear function from a to b.
double positivePartIntegral(double a, double b, double length) {
    if (a >= 0.0 && b >= 0.0) return 0.5 * length * (a + b);
    if (a <= 0.0 && b <= 0.0) return 0.0;
    const double p = std::max(a, b);
    return 0.5 * length * p * p / (std::fabs(a) + std::fabs(b));
}

// The issuer's call at `call`: values capped at the call price. Where the
// cap starts between two rate nodes, the nodes of the cells it cuts take
// their value less the cell average of the excess over the call of the
// linear interpolant, not the cap of the node value alone: the kink of the
// capped values then weighs in at its place between the nodes, and the
// error of the exercise falls regularly with the rate step instead of
// jumping with the place of the kink relative to the nodes. The cap at rate
// node j is the call price less lowerBy[j] (none when lowerBy is null).
void exerciseCall(std::vector<double>& values, double call, const std::vector<double>* lowerBy,
                  const Grid1D& rateGrid) {
    const std::size_t n = values.size();
    const auto levelAt = [&](std::size_t j) { return lowerBy ? call - (*lowerBy)[j] : call; };
    const auto excessAt = [&](std::size_t j) { return values[j] - levelAt(j); };
    if (n < 2) {
        for (std::size_t j = 0; j < n; ++j) values[j] = std::min(values[j], levelAt(j));
        return;
    }
    // Excess over the call at the nodes and at the cell bounds (midpoints),
    // read before any node is changed.
    double previousExcess = excessAt(0);
    for (std::size_t j = 0; j < n; ++j) {
        const double excess = excessAt(j);
        const double nextExcess = j + 1 < n ? excessAt(j + 1) : excess;
        const double left = j > 0 ? 0.5 * (previousExcess + excess) : excess;
        const double right = j + 1 < n ? 0.5 * (excess + nextExcess) : excess;
        previousExcess = excess;
        const bool cut = (left > 0.0 || excess > 0.0 || right > 0.0) && (left < 0.0 || excess < 0.0 || right < 0.0);
        if (!cut) {
            values[j] = std::min(values[j], levelAt(j));
            continue;
        }
        const double hl = j > 0 ? 0.5 * (rateGrid[j] - rateGrid[j - 1]) : 0.0;
        const double hr = j + 1 < n ? 0.5 * (rateGrid[j + 1] - rateGrid[j]) : 0.0;
        const double average = (positivePartIntegral(left, excess, hl) + positivePartIntegral(excess, right, hr)) /
                               (hl + hr);
        values[j] -= average;
    }
}

// A coupon amount that the holder keeps, called or not, from node `from`
// (the first node at or after the end of its period) on: valued there and
// carried past the calls up to its payment.
struct OwedCoupon {
    std::size_t from, payment;
    double amount;
};

// What node k adds to the values apart from the sweep, per rate node and
// before the issuer's survival to each payment node (the first of each
// pair): the coupons owed from k (their amounts times the zero bond to
// their payment), and the floating coupons whose periods run across a call
// at k (what each would still pay were the bond not called).
struct CallableBondNodeTerms {
    std::vector<std::pair<std::size_t, std::vector<double> > > owed, running;
};

// The issuer's survival from the node at hand to a payment node.
typedef std::function<double(std::size_t)> CallableBondSurvivalTo;

// Everything both methods set up before the backward sweep: the short-rate
// grid with its fitted coefficients, and the bond's events per time node.
struct CallableBondSweep : ShortRatePdeGrid {
    CallableBondSweep() : ShortRatePdeGrid("CallableBondPdePricer") {}
    // cashFlow: every coupon amount on its payment node (the flows the
    // diffusion is fitted to); sweepFlow: those the sweep pays on their node,
    // the others are owedCoupons.
    std::vector<double> cashFlow, sweepFlow, callPrice, floatingAccrual, forecastShare, cap, floor;
    std::vector<OwedCoupon> owedCoupons;
    std::vector<bool> callFlag;
    std::vector<int> floatingEnd, floatingPayment;
    std::vector<double> recovery;
    // The issuer's survival per node (the survival method's), else empty.
    std::vector<double> survival;
    std::shared_ptr<const DayCounter> act365;

    // What node k pays: its flows, and at the maturity the unit notional.
    double paidAt(std::size_t k) const { return sweepFlow[k] + (k == redemptionNode ? 1.0 : 0.0); }
    // Whether the issuer may call at node k: a call on the maturity date
    // meets the redemption and changes nothing (computeHelper places no call
    // after the maturity).
    bool callableAt(std::size_t k) const { return callFlag[k] && k != redemptionNode; }
    // The recovery at `node` paid on default within step k, from t_k to
    // t_k+1: none once the notional is redeemed (a step after the maturity
    // leads only to a coupon paid late).
    double stepRecovery(std::size_t k, std::size_t node) const { return k < redemptionNode ? recovery[node] : 0.0; }

    // The value at node k of the floating coupon whose period starts there,
    // per rate node, in `out`; null when no period starts at k.
    const std::vector<double>* forecastCoupon(std::vector<double>& out, ParabolicSolver1D& solver,
                                              std::size_t k) const {
        if (floatingEnd[k] == -1) return nullptr;
        CallableBondPdePricer::computePVFloatingCoupon(
            out, k, static_cast<std::size_t>(floatingEnd[k]), static_cast<std::size_t>(floatingPayment[k]),
            floatingAccrual[k], discount, solver, timeGrid, diffusion, convection, reaction, lowerValues, upperValues,
            lowerType, upperType, cap[k], floor[k], forecastShare[k]);
        return &out;
    }

    // The model's zero bond from the valuation date to node n, as the
    // scheme prices it at the initial short rate.
    double zeroBondTo(ParabolicSolver1D& solver, std::size_t n) const {
        std::vector<double> value(M(), 1.0);
        CallableBondPdePricer::computePV(value, std::vector<double>(M(), 1.0), 0, n, solver, timeGrid, diffusion,
                                         convection, reaction, lowerValues, upperValues, lowerType, upperType,
                                         discount);
        return readAtShortRate(value);
    }

    // The terms of node k (see CallableBondNodeTerms). A floating coupon
    // whose period began at node s before a call at k is added to the
    // values at s, from the rate of its whole period; at k it is valued
    // from the rate node there, its elapsed part growing at the model's
    // forward over it (exact where the rate does not move).
    void termsAt(CallableBondNodeTerms& terms, ParabolicSolver1D& solver, std::size_t k) const {
        terms.owed.clear();
        terms.running.clear();
        for (const OwedCoupon& c : owedCoupons) {
            if (c.from != k) continue;
            terms.owed.emplace_back(c.payment, std::vector<double>());
            CallableBondPdePricer::computePV(terms.owed.back().second, std::vector<double>(M(), c.amount), k,
                                             c.payment, solver, timeGrid, diffusion, convection, reaction,
                                             lowerValues, upperValues, lowerType, upperType, discount);
        }
        if (!callableAt(k)) return;
        for (std::size_t s = 0; s < k; ++s) {
            if (floatingEnd[s] <= static_cast<int>(k)) continue;
            const std::size_t payment = static_cast<std::size_t>(floatingPayment[s]);
            terms.running.emplace_back(payment, std::vector<double>());
            CallableBondPdePricer::computePVFloatingCoupon(
                terms.running.back().second, k, static_cast<std::size_t>(floatingEnd[s]), payment,
                floatingAccrual[s], discount, solver, timeGrid, diffusion, convection, reaction, lowerValues,
                upperValues, lowerType, upperType, cap[s], floor[s], forecastShare[s],
                zeroBondTo(solver, s) / zeroBondTo(solver, k));
        }
    }

    // What happens at time node k, the one place of the bond's dates for both
    // credit methods, once the step into k has carried the values from node
    // k+1 (default within the step included; at the last node they start from
    // nothing). In the order the backward sweep applies them:
    //  1. the forecast value of the floating coupon whose period starts at k
    //     (`coupon`, from forecastCoupon, or null), weighted by the issuer's
    //     survival to its payment (`couponWeight`): a later flow, which the
    //     holder keeps only unless the bond is called;
    //  2. exercise: the issuer's call caps the values at the call price,
    //     which is dirty: it stands for every coupon whose period ends after
    //     the call, the running one included. A running floating coupon,
    //     added to the values at its period's start, lowers the cap by what
    //     it would still pay (`terms.running`);
    //  3. cash flows: the date's coupons, and at the maturity the notional,
    //     and the coupons owed from k on (`terms.owed`): a coupon whose
    //     period has ended is the holder's whenever it is paid, so no later
    //     call takes it.
    // Read forward in time: the date's flows are paid to whoever holds the
    // bond then, called there or not, and then the issuer's call redeems the
    // rest at the call price: the order of the local-volatility PDE's dates
    // (LocalVolPdePricer::conditionsAtDate), exercise before the date's cash
    // flows in the backward sweep. `survivalTo` weighs the terms.
    void atNode(std::vector<double>& values, std::size_t k, const std::vector<double>* coupon, double couponWeight,
                const CallableBondNodeTerms& terms, const CallableBondSurvivalTo& survivalTo) const {
        if (coupon)
            for (std::size_t j = 0; j < values.size(); ++j) values[j] += (*coupon)[j] * couponWeight;
        if (callableAt(k)) {
            std::vector<double> lowerBy;
            for (const auto& running : terms.running) addWeighted(lowerBy, running.second, survivalTo(running.first));
            const std::vector<double>* lower = lowerBy.empty() ? nullptr : &lowerBy;
            // On the valuation date the price is read at the short rate's node
            // and no step follows: the call caps each node's value as it
            // stands (the cell averages read the bond 1.3e-2 to 1.9e-2 per 100
            // off min(call price, straight bond) where the call was near it).
            if (k == 0)
                for (std::size_t j = 0; j < values.size(); ++j)
                    values[j] = std::min(values[j], lower ? callPrice[k] - lowerBy[j] : callPrice[k]);
            else
                exerciseCall(values, callPrice[k], lower, rateGrid);
        }
        const double cash = paidAt(k);
        for (double& v : values) v += cash;
        for (const auto& owed : terms.owed) addWeighted(values, owed.second, survivalTo(owed.first));
    }

    // to += weight * what (to sized as what when empty).
    static void addWeighted(std::vector<double>& to, const std::vector<double>& what, double weight) {
        if (to.empty()) to.assign(what.size(), 0.0);
        for (std::size_t j = 0; j < what.size(); ++j) to[j] += weight * what[j];
    }
};

// Splits the coupon amounts between the sweep and the owed coupons: an
// amount is owed from the first node at or after the end of its period when
// a call falls between that node and its payment (a call on the period's
// last day included); else the sweep pays it on its payment node.
void placeOwedCoupons(CallableBondSweep& s, const std::vector<CallableBondPdePricer::CouponFlow>& flows) {
    s.sweepFlow.assign(s.N(), 0.0);
    s.owedCoupons.clear();
    for (const CallableBondPdePricer::CouponFlow& f : flows) {
        std::size_t from = 0;
        while (from < f.paymentNode && PdeTimeNodes::after(f.periodEnd, s.timeGrid[from])) ++from;
        std::size_t call = from;
        while (call < f.paymentNode && !s.callableAt(call)) ++call;
        if (call < f.paymentNode)
            s.owedCoupons.push_back({from, f.paymentNode, f.amount});
        else
            s.sweepFlow[f.paymentNode] += f.amount;
    }
}

void requireFiniteCurveValues(const std::vector<double>& values, const char* what, const std::string& id) {
    for (double v : values)
        ZUR_REQUIRE(std::isfinite(v) && v >= 0.0, "CallableBondPdePricer: the " << what << " curve " << id
                                                      << " gives the value " << v
                                                      << " on the time grid; a finite value not below 0 is needed.");
}

// A bond that matures on valDate with no coupon paid after it is worth 0, as
// BondPricer prices it, with its note: a flow on valDate counts as paid.
bool callableBondPaidOff(PricingResults& results, const ptime& valDate,
                         const std::shared_ptr<const CallableBondSpecification>& spec,
                         const std::shared_ptr<const DiscountCurve>& riskfreeCurve) {
    if (!spec || !riskfreeCurve || valDate.is_special() || spec->getExpiry().is_special() ||
        !BondPricer::nothingLeftToPay(*spec, valDate))
        return false;
    BondPricer::priceNothingLeftToPay(results, *spec, valDate, riskfreeCurve->getObjectId(), PricingRequest());
    return true;
}

void requireCallableBondInputs(const ptime& valDate, const std::shared_ptr<const CallableBondSpecification>& spec,
                               const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                               const std::shared_ptr<const ShortRateModel1D>& model,
                               const std::shared_ptr<const BaseDatedCurve>& recovery,
                               const CallableBondPdePricingParameter& param) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    ZUR_REQUIRE(riskfreeCurve, "CallableBondPdePricer: the risk-free curve must not be null.");
    ZUR_REQUIRE(model, "CallableBondPdePricer: the short-rate model must not be null.");
    ZUR_REQUIRE(recovery, "CallableBondPdePricer: the recovery curve must not be null.");
    ZUR_REQUIRE(!valDate.is_special(), "CallableBondPdePricer: the valuation date must be set.");
    ZUR_REQUIRE(!spec->getExpiry().is_special() && ValuationDateRule::isOwed(spec->getExpiry(), valDate),
                "CallableBondPdePricer: the bond " << spec->getObjectId() << " must mature after the valuation date "
                                                   << valDate << ".");
    ZUR_REQUIRE(param.nTimeStepsPerYear > 0, "CallableBondPdePricer: nTimeStepsPerYear must be positive.");
}

// The recovery per time node, which the sweep reads, interpolated between
// the curve's own nodes. A recovery is a fraction of the notional: outside
// [0, 1] it pays more than the bond or takes money on default. Refused where
// the sweep reads it and, for a dated curve, at its own nodes over the
// bond's life (a node between two time nodes is read only through them).
void readCallableBondRecovery(CallableBondSweep& s, const ptime& valDate, const ptime& expiry,
                              const BaseDatedCurve& recovery) {
    const std::size_t N = s.N();
    recovery.value(s.recovery, valDate, s.act365, s.timeGrid);
    ZUR_REQUIRE(s.recovery.size() == N, "CallableBondPdePricer: the recovery curve gives no value per time node.");
    if (const auto* dated = dynamic_cast<const DatedCurve*>(&recovery)) {
        const std::vector<ptime> dates = dated->getNodeDates();
        const std::vector<double> values = dated->getNodeValues();
        for (std::size_t i = 0; i < dates.size() && i < values.size(); ++i)
            if (dates[i] >= valDate && dates[i] <= expiry && !(values[i] >= 0.0 && values[i] <= 1.0))
                ZUR_THROW("CallableBondPdePricer: the recovery " << values[i] << " of curve "
                                                                 << recovery.getObjectId() << " at " << dates[i]
                                                                 << " lies outside [0, 1]");
    }
    for (std::size_t k = 0; k < N; ++k) {
        const double r = s.recovery[k];
        if (r >= 0.0 && r <= 1.0) continue;
        const ptime at = valDate + boost::posix_time::seconds(std::llround(s.timeGrid[k] * 365.0 * 86400.0));
        ZUR_THROW("CallableBondPdePricer: the recovery " << r << " of curve " << recovery.getObjectId() << " at "
                                                         << at << " (" << s.timeGrid[k]
                                                         << " years) lies outside [0, 1]");
    }
}

// The bond's events on its time grid, the short-rate grid placed and, once
// its size is known to fit in memory, the recovery, the survival and the
// coefficients fitted to the bond's flows.
void setUpCallableBondSweep(CallableBondSweep& s, const ptime& valDate,
                            const std::shared_ptr<const CallableBondSpecification>& spec,
                            const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                            const std::shared_ptr<const ShortRateModel1D>& model,
                            const std::shared_ptr<const BaseDatedCurve>& recovery,
                            const CallableBondPdePricingParameter& param, const PastFixings& pastFixing,
                            double dayFixing, const SurvivalCurve* sc) {
    requireCallableBondInputs(valDate, spec, riskfreeCurve, model, recovery, param);
    Grid1D timeGrid;
    CallableBondPdePricer::computeTimeGrid(timeGrid, valDate, spec, param.nTimeStepsPerYear, 0.0);
    std::vector<CallableBondPdePricer::CouponFlow> flows;
    CallableBondPdePricer::computeHelper(s.cashFlow, s.callFlag, s.callPrice, s.floatingEnd, s.floatingPayment,
                                         s.floatingAccrual, s.cap, s.floor, timeGrid, valDate, spec, pastFixing,
                                         dayFixing, &s.forecastShare, &flows);
    s.place(std::move(timeGrid), model, riskfreeCurve, valDate, param.nSpotSteps);
    // A coupon paid after the maturity extends the grid beyond it; the
    // redemption stays on the maturity's own node.
    s.redemptionNode = callableBondNode(s.timeGrid, valDate, spec->getExpiry(), 0, "maturity");
    placeOwedCoupons(s, flows);
    const std::size_t N = s.N(), M = s.M();
    // Three coefficient matrices of time points by rate points, less those
    // kept from an earlier pricing on these grids.
    const std::string what = "CallableBondPdePricer: " + spec->getObjectId() + ": the grid of " + std::to_string(N) +
                             " time points (nTimeStepsPerYear " + std::to_string(param.nTimeStepsPerYear) + ") by " +
                             std::to_string(M) + " rate points (nSpotSteps " + std::to_string(param.nSpotSteps) + ")";
    const double need = 3.0 * static_cast<double>(N) * static_cast<double>(M), kept = s.keptCoefficientValues();
    if (kept > 0.0)
        Utilities::MemoryLimit::requireBeyondKept(std::max(0.0, need - kept), std::max(0.0, need - kept),
                                                  sizeof(double), what);
    else
        Utilities::MemoryLimit::require(need, sizeof(double), what);
    s.act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    readCallableBondRecovery(s, valDate, spec->getExpiry(), *recovery);
    if (sc) {
        sc->value(s.survival, valDate, s.act365, s.timeGrid);
        ZUR_REQUIRE(s.survival.size() == N, "CallableBondPdePricer: the survival curve gives no value per time node.");
        requireFiniteCurveValues(s.survival, "survival", sc->getObjectId());
    }
    s.fit(*model, riskfreeCurve, valDate, s.cashFlow, s.survival);
}

// The values of the non-default ratings at the start of a step, mixed over
// it by the transition: each rating's share that moves to rating j takes j's
// value continued through the step, and the share that defaults the
// recovery atStart at the step's start plus atEnd at its end, discounted
// through the step by stepValue.
void mixOverStep(std::vector<std::vector<double> >& mixed, const std::vector<std::vector<double> >& continued,
                 const CallableBondPdePricer::matrix& transitionOverStep, const std::vector<double>& stepValue,
                 double atStart, double atEnd) {
    const std::size_t D = mixed.size(), M = stepValue.size();
    for (std::size_t i = 0; i < D; ++i) {
        std::vector<double>& w = mixed[i];
        const double toDefault = transitionOverStep(i, D);
        for (std::size_t x = 0; x < M; ++x) w[x] = toDefault * (atStart + atEnd * stepValue[x]);
        for (std::size_t j = 0; j < D; ++j) {
            const double m = transitionOverStep(i, j);
            if (m == 0.0) continue;
            const std::vector<double>& v = continued[j];
            for (std::size_t x = 0; x < M; ++x) w[x] += m * v[x];
        }
    }
}

void requireRatingScale(const CallableBondPdePricer::matrix& m) {
    const std::size_t nR = RatingTransitionBase::numberOfRatings();
    ZUR_REQUIRE(m.size1() == nR && m.size2() == nR, "CallableBondPdePricer: the rating transition gives a "
                                                        << m.size1() << " x " << m.size2() << " matrix; " << nR
                                                        << " x " << nR << " is needed.");
}

// The survival of a rating from a time node to a payment node under a
// rating transition: the share that has not defaulted by the payment. The
// transitions of one node are computed once for all ratings.
struct MigrationSurvival {
    MigrationSurvival(const RatingTransitionBase& t, const Grid1D& grid) : transition(t), timeGrid(grid) {}
    const RatingTransitionBase& transition;
    const Grid1D& timeGrid;
    std::size_t at = 0, rating = 0;
    std::vector<std::pair<std::size_t, CallableBondPdePricer::matrix> > toPayment;

    void from(std::size_t k) {
        at = k;
        toPayment.clear();
    }
    double to(std::size_t p) {
        auto known = toPayment.begin();
        while (known != toPayment.end() && known->first != p) ++known;
        if (known == toPayment.end()) {
            toPayment.emplace_back(p, CallableBondPdePricer::matrix());
            transition.computeTransition(toPayment.back().second, timeGrid[at], timeGrid[p] - timeGrid[at]);
            requireRatingScale(toPayment.back().second);
            known = toPayment.end() - 1;
        }
        const std::size_t defaulted = RatingTransitionBase::numberOfRatings() - 1;
        double survive = 0.0;
        for (std::size_t j = 0; j < defaulted; ++j) survive += known->second(rating, j);
        return survive;
    }
};

}  // namespace

std::unique_ptr<BasePricer> CallableBondPdePricer::create() const { return std::make_unique<CallableBondPdePricer>(); }

std::shared_ptr<BasePricingData> CallableBondPdePricer::getPricingData(
    CalibrationStorage& storage, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& parameters,
    const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<CallableBondPdePricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    data->spec = std::dynamic_pointer_cast<const CallableBondSpecification>(spec);
    // Nothing of another class can be priced here: refused before any lookup.
    ZUR_REQUIRE(data->spec, "Cannot cast specification " << spec->getObjectId() << " of class "
                                                         << spec->getClassName()
                                                         << " to CallableBondSpecification.");

    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(spec->getSecuritizationLevel()));
    const Currency currency(spec->getCurrencyText());
    const std::string& issuer = spec->getIssuer();
    data->recovery = marketData.getRecovery(issuer, currency, secLvl);
    if (data->spec->hasFloat()) {
        // The floating rate's curve must exist although the sweep projects on the model.
        const auto udl = marketData.getIrUnderlying(data->spec->getFloatingRateUnderlying());
        ZUR_REQUIRE(udl, "No interest-rate underlying " << data->spec->getFloatingRateUnderlying() << " found.");
        marketData.getDiscountCurve(udl->discountCurve_);
        BondPricer::requireNoPastFixingNeeded(*data->spec, valDate, getClassName(), "CallableBondPdePricingData", true);
    }
    data->riskfreeCurve = marketData.getDefaultDiscountCurve(currency.toString());

    data->param = std::dynamic_pointer_cast<const CallableBondPdePricingParameter>(
        parameters.getPricingParameter(getClassName(), spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to CallableBondPdePricingParameter.");

    if (data->param->includeTransition) {
        const auto issuerObject = marketData.getIssuer(issuer);
        ZUR_REQUIRE(issuerObject, "No issuer " << issuer << " found.");
        data->issuerRating = issuerObject->getRating();
        data->transition = marketData.getTransitionMatrix(issuer);
    } else {
        data->sc = marketData.getSurvivalCurve(issuer);
    }

    const auto irUdl = marketData.getDefaultIrUnderlying(currency);
    ZUR_REQUIRE(irUdl, "No default interest-rate underlying for " << currency.toString() << " found.");
    data->model = std::dynamic_pointer_cast<const ShortRateModel1D>(
        storage.get(irUdl->getObjectId(), data->param->modelType()));
    return data;
}

void CallableBondPdePricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto cb = std::dynamic_pointer_cast<const CallableBondPdePricingData>(data);
    if (!cb) ZUR_THROW("Cannot cast pricing data to CallableBondPdePricingData.");
    ZUR_REQUIRE(cb->param, "param must not be null!");
    ZUR_REQUIRE(cb->pricingRequest, "pricingRequest must not be null!");
    ZUR_REQUIRE(cb->spec, "spec must not be null!");

    // Each coupon fixed on an earlier day and paid after the valuation date
    // takes its fixing from the data's row of its day, else pastFixing; one
    // fixing on the valuation day reads the fixing of that day when given.
    const BondPricer::CouponFixings fixings = BondPricer::couponFixings(*cb->spec, *cb, cb->pastFixing);
    const PastFixings& pastFixing = fixings.past;
    const double dayFixing = fixings.day;

    if (cb->param->includeTransition)
        price(results, cb->valDate, cb->spec, cb->issuerRating, cb->riskfreeCurve, cb->model, cb->recovery,
              cb->transition, *cb->pricingRequest, *cb->param, pastFixing, dayFixing);
    else
        price(results, cb->valDate, cb->spec, cb->riskfreeCurve, cb->model, cb->recovery, cb->sc,
              *cb->pricingRequest, *cb->param, pastFixing, dayFixing);
}

void CallableBondPdePricer::price(PricingResults& results, const ptime& valDate,
                                  const std::shared_ptr<const CallableBondSpecification>& spec,
                                  const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                                  const std::shared_ptr<const ShortRateModel1D>& model,
                                  const std::shared_ptr<const BaseDatedCurve>& recovery,
                                  const std::shared_ptr<const SurvivalCurve>& sc, const PricingRequest& /*request*/,
                                  const CallableBondPdePricingParameter& param, const PastFixings& pastFixing,
                                  double dayFixing) {
    const bool writeFile = Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT;
    std::ostringstream solution;
    ZUR_REQUIRE(sc, "CallableBondPdePricer: the survival curve must not be null.");
    if (callableBondPaidOff(results, valDate, spec, riskfreeCurve)) return;

    CallableBondSweep s;
    setUpCallableBondSweep(s, valDate, spec, riskfreeCurve, model, recovery, param, pastFixing, dayFixing, sc.get());
    const std::size_t N = s.N(), M = s.M();
    const std::vector<double>& survival = s.survival;

    ParabolicSolver1D mainSolver(s.rateGrid), couponSolver(s.rateGrid);
    std::vector<double> next(M, 0.0), current(M, 0.0), coupon(M, 0.0), carried(M, 0.0);
    // The issuer's survival from node `at` to a payment node.
    std::size_t at = N - 1;
    const CallableBondSurvivalTo survivalTo = [&survival, &at](std::size_t p) {
        return survival[at] > 0.0 ? survival[p] / survival[at] : 0.0;
    };
    CallableBondNodeTerms terms;
    s.atNode(next, N - 1, nullptr, 0.0, terms, survivalTo);
    if (writeFile) Numerics::LinearAlgebra::writeMatlab(solution, next, false);

    for (std::size_t k = N - 1; k-- > 0;) {
        // Default in (t_k, t_k+1] pays the recovery at the default time: by
        // the trapezoid rule over the step, half of the defaulting share at
        // t_k+1, carried back through the step with the surviving value, and
        // half at t_k.
        const double q = survival[k] > 0.0 ? survival[k + 1] / survival[k] : 0.0;
        const double half = 0.5 * (1.0 - q);
        const double atEnd = half * s.stepRecovery(k, k + 1), atStart = half * s.stepRecovery(k, k);
        for (std::size_t j = 0; j < M; ++j) carried[j] = q * next[j] + atEnd;
        s.step(mainSolver, current, carried, k);
        for (double& v : current) v += atStart;
        // A floating coupon is received unless the issuer defaults before its payment.
        const std::vector<double>* forecast = s.forecastCoupon(coupon, couponSolver, k);
        const std::size_t p = forecast ? static_cast<std::size_t>(s.floatingPayment[k]) : k;
        at = k;
        s.termsAt(terms, couponSolver, k);
        s.atNode(current, k, forecast, survivalTo(p), terms, survivalTo);
        if (writeFile) Numerics::LinearAlgebra::writeMatlab(solution, current, false);
        next.swap(current);
    }

    const double price = spec->getNotional() * s.readAtShortRate(next);
    if (writeFile) {
        try {
            Utilities::AtomicFileWriter::write(kCallableBondSolutionFile,
                                               [&solution](std::ostream& os) { os << solution.str(); });
        } catch (const std::exception& e) {
            ZUR_LOG(ERROR) << "CallableBondPdePricer: " << e.what();
        }
    }
    results.setPrice(price);
}

void CallableBondPdePricer::price(PricingResults& results, const ptime& valDate,
                                  const std::shared_ptr<const CallableBondSpecification>& spec,
                                  const std::shared_ptr<const Rating>& issuerRating,
                                  const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                                  const std::shared_ptr<const ShortRateModel1D>& model,
                                  const std::shared_ptr<const BaseDatedCurve>& recovery,
                                  const std::shared_ptr<const RatingTransitionBase>& transition,
                                  const PricingRequest& /*request*/, const CallableBondPdePricingParameter& param,
                                  const PastFixings& pastFixing, double dayFixing) {
    ZUR_REQUIRE(issuerRating, "CallableBondPdePricer: the issuer rating must not be null.");
    ZUR_REQUIRE(transition, "CallableBondPdePricer: the rating transition must not be null.");
    if (callableBondPaidOff(results, valDate, spec, riskfreeCurve)) return;

    CallableBondSweep s;
    setUpCallableBondSweep(s, valDate, spec, riskfreeCurve, model, recovery, param, pastFixing, dayFixing, nullptr);
    const std::size_t N = s.N(), M = s.M();
    const std::size_t nR = RatingTransitionBase::numberOfRatings();
    const std::size_t D = nR - 1;  // the default state, last on the scale

    // One solver per rating, so that every rating's sweep steps with the
    // coefficients of its own previous time level.
    std::vector<std::unique_ptr<ParabolicSolver1D> > solvers;
    for (std::size_t i = 0; i < D; ++i) solvers.push_back(std::make_unique<ParabolicSolver1D>(s.rateGrid));
    ParabolicSolver1D couponSolver(s.rateGrid);
    std::vector<std::vector<double> > next(D, std::vector<double>(M, 0.0));
    CallableBondNodeTerms terms;
    for (std::vector<double>& values : next) s.atNode(values, N - 1, nullptr, 0.0, terms, CallableBondSurvivalTo());
    std::vector<std::vector<double> > continued(D, std::vector<double>(M, 0.0));
    std::vector<std::vector<double> > mixed(D, std::vector<double>(M, 0.0));
    std::vector<double> coupon(M, 0.0);
    // The discount over each step per rate node, for the recovery paid within it.
    ParabolicSolver1D stepSolver(s.rateGrid);
    const std::vector<double> ones(M, 1.0);
    std::vector<double> stepValue(M, 1.0);
    matrix transitionOverStep;
    MigrationSurvival survival(*transition, s.timeGrid);
    const CallableBondSurvivalTo survivalTo = [&survival](std::size_t p) { return survival.to(p); };
    for (std::size_t k = N - 1; k-- > 0;) {
        for (std::size_t i = 0; i < D; ++i) s.step(*solvers[i], continued[i], next[i], k);
        const std::vector<double>* forecast = s.forecastCoupon(coupon, couponSolver, k);

        transition->computeTransition(transitionOverStep, s.timeGrid[k], s.timeGrid[k + 1] - s.timeGrid[k]);
        requireRatingScale(transitionOverStep);
        // Default within the step pays the recovery at the default time, by
        // the trapezoid rule: half at t_k, half at t_k+1 discounted through the step.
        s.step(stepSolver, stepValue, ones, k);
        mixOverStep(mixed, continued, transitionOverStep, stepValue, 0.5 * s.stepRecovery(k, k),
                    0.5 * s.stepRecovery(k, k + 1));
        s.termsAt(terms, couponSolver, k);
        survival.from(k);
        for (std::size_t i = 0; i < D; ++i) {
            survival.rating = i;
            const double couponWeight = forecast ? survival.to(static_cast<std::size_t>(s.floatingPayment[k])) : 0.0;
            s.atNode(mixed[i], k, forecast, couponWeight, terms, survivalTo);
            next[i].swap(mixed[i]);
        }
    }

    const std::vector<double> weights = issuerRating->getWeights();
    double value = 0.0;
    for (std::size_t i = 0; i < D && i < weights.size(); ++i)
        if (std::fabs(weights[i]) > 1e-10) value += weights[i] * s.readAtShortRate(next[i]);
    results.setPrice(spec->getNotional() * value);
}

void CallableBondPdePricer::computePV(std::vector<double>& result, const std::vector<double>& terminal,
                                      std::size_t from, std::size_t to, ParabolicSolver1D& solver,
                                      const Grid1D& timeGrid, const matrix& diffusion, const matrix& convection,
                                      const matrix& reaction, const std::vector<double>& lowerValues,
                                      const std::vector<double>& upperValues,
                                      const BoundaryConditionType::Type& lowerType,
                                      const BoundaryConditionType::Type& upperType,
                                      const std::vector<double>& scale) {
    if (from >= to) return;
    ZUR_REQUIRE(to < timeGrid.size() && reaction.size1() > to - 1 && lowerValues.size() >= to &&
                    upperValues.size() >= to && (scale.empty() || scale.size() > to),
                "CallableBondPdePricer::computePV: nodes " << from << " to " << to << " lie outside the arrays.");
    // A fresh sweep: its first step takes the coefficients of its own time level.
    solver.clearRightHandSide();
    result = terminal;
    std::vector<double> previous;
    for (std::size_t j = to; j-- > from;) {
        previous.swap(result);
        solver.step(result, previous, &reaction(j, 0), &convection(j, 0), &diffusion(j, 0),
                    timeGrid[j] - timeGrid[j + 1], 0.5, lowerType, lowerValues[j], upperType, upperValues[j]);
        if (!scale.empty()) {
            const double f = scale[j + 1] / scale[j];
            for (double& v : result) v *= f;
        }
    }
}

void CallableBondPdePricer::computePVFloatingCoupon(
    std::vector<double>& result, std::size_t start, std::size_t end, std::size_t payment, double accrual,
    const std::vector<double>& scale, ParabolicSolver1D& solver, const Grid1D& timeGrid, const matrix& diffusion,
    const matrix& convection, const matrix& reaction, const std::vector<double>& lowerValues,
    const std::vector<double>& upperValues, const BoundaryConditionType::Type& lowerType,
    const BoundaryConditionType::Type& upperType, const double& cap, const double& floor, double forecastShare,
    double elapsedGrowth) {
    const std::size_t M = solver.size();
    ZUR_REQUIRE(end > start && end < timeGrid.size() && payment < timeGrid.size(),
                "CallableBondPdePricer: the floating period from node " << start << " to node " << end
                                                                        << " paid at node " << payment
                                                                        << " does not fit the time grid.");
    const std::vector<double> ones(M, 1.0);
    std::vector<double> zeroBond(M, 1.0);
    computePV(zeroBond, ones, start, end, solver, timeGrid, diffusion, convection, reaction, lowerValues,
              upperValues, lowerType, upperType, scale);
    std::vector<double> discount(M, 1.0);
    computePV(discount, ones, start, payment, solver, timeGrid, diffusion, convection, reaction, lowerValues,
              upperValues, lowerType, upperType, scale);
    // The forward rate of the period in the coupon's own count of its
    // length: accrual times it is the growth 1/P - 1 of the period, on any
    // day counter, as the coupon's index computes it. (Over the time grid's
    // Act365Fixed span, an Act360 coupon paid 365/360 of the growth.) A
    // coupon of no length pays nothing.
    result.assign(M, 0.0);
    if (accrual == 0.0) return;
    const double forecastLength = accrual * forecastShare;
    for (std::size_t x = 0; x < M; ++x) {
        const double rate = std::max(floor, std::min(cap, (elapsedGrowth / zeroBond[x] - 1.0) / forecastLength));
        result[x] = accrual * rate * discount[x];
    }
}

void CallableBondPdePricer::computeTimeGrid(Grid1D& grid, const ptime& valDate,
                                            const std::shared_ptr<const CallableBondSpecification>& spec,
                                            std::size_t nTimeStepsPerYear, double) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    std::vector<TargetGridPoint> targets;
    targets.push_back(callableBondTarget(0.0, 1, 1, 0, 1));
    // A call after the maturity must not stretch the grid beyond it; one on
    // the valuation date takes node 0.
    for (const ptime& d : spec->getCallDates())
        if (d != valDate && callableBondCallAhead(d, valDate, spec->getExpiry()))
            targets.push_back(callableBondTarget(callableBondTime(valDate, d), 0.05, 0.5, 1, 1));
    for (const CouponDescription& c : spec->getCouponSchedule()) {
        if (!ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) continue;
        targets.push_back(callableBondTarget(callableBondTime(valDate, c.getPaymentDate()), 1, 1, 0, 1));
        if (c.getFixingUdl().empty()) continue;
        // Period ends before the valuation date would start the grid before it.
        for (const ptime& d : {c.getFloatingStart(), c.getFloatingEnd()})
            if (!d.is_special() && d >= valDate)
                targets.push_back(callableBondTarget(callableBondTime(valDate, d), 1, 1, 0, 1));
    }
    const double T = callableBondTime(valDate, spec->getExpiry());
    targets.push_back(callableBondTarget(T, 1, 1, 0, 1));
    double count = T * static_cast<double>(nTimeStepsPerYear);
    if (!(count >= 10.0)) count = 10.0;
    std::vector<double> dates;
    for (const TargetGridPoint& p : targets) dates.push_back(p.location);
    GridGenerator1D::generate(grid, targets, static_cast<unsigned int>(count), GridGenerator1D::LEFT_SIDE);
    PdeTimeNodes::addEndNodes(grid, 0.0, *std::max_element(dates.begin(), dates.end()));
    PdeTimeNodes::addMissingNodes(grid, dates);
}

void CallableBondPdePricer::computeSpotRateGrid(Grid1D& grid, const std::shared_ptr<const ShortRateModel1D>& model,
                                                const std::shared_ptr<const DiscountCurve>& curve,
                                                const ptime& valDate, double horizon, std::size_t nSpotSteps) {
    ShortRatePdeGrid::placeRateGrid(grid, model, curve, valDate, horizon, nSpotSteps, "CallableBondPdePricer");
}

void CallableBondPdePricer::computeHelper(std::vector<double>& cashFlow, std::vector<bool>& callFlag,
                                          std::vector<double>& callPrice, std::vector<int>& floatingEnd,
                                          std::vector<int>& floatingPayment, std::vector<double>& floatingAccrual,
                                          std::vector<double>& cap, std::vector<double>& floor,
                                          const Grid1D& timeGrid, const ptime& valDate,
                                          const std::shared_ptr<const CallableBondSpecification>& spec,
                                          const PastFixings& pastFixing, double dayFixing,
                                          std::vector<double>* forecastShare, std::vector<CouponFlow>* flows) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    const std::size_t N = timeGrid.size();
    if (forecastShare) forecastShare->assign(N, 1.0);
    if (flows) flows->clear();
    ZUR_REQUIRE(N > 0, "CallableBondPdePricer: the time grid is empty.");
    cashFlow.resize(N, 0.0);
    callFlag.resize(N, false);
    callPrice.resize(N, kCallableBondNoCall);
    floatingEnd.resize(N, -1);
    floatingPayment.resize(N, -1);
    floatingAccrual.resize(N, 0.0);
    cap.resize(N, 1e10);
    floor.resize(N, -1e10);

    const std::vector<ptime>& callDates = spec->getCallDates();
    const std::vector<double>& callPrices = spec->getCallPrices();
    ZUR_REQUIRE(callPrices.size() >= callDates.size(),
                "CallableBondPdePricer: the bond " << spec->getObjectId() << " has " << callDates.size()
                                                   << " call dates but " << callPrices.size() << " call prices.");
    std::size_t callNode = 0;
    for (std::size_t i = 0; i < callDates.size(); ++i) {
        if (!callableBondCallAhead(callDates[i], valDate, spec->getExpiry())) continue;
        if (PdeTimeNodes::after(callableBondTime(valDate, callDates[i]), timeGrid.back()))
            ZUR_THROW("The calldate must be before expiry.");
        callNode = callableBondNode(timeGrid, valDate, callDates[i], callNode, "call date");
        ZUR_REQUIRE(std::isfinite(callPrices[i]), "CallableBondPdePricer: the call price on "
                                                      << callDates[i] << " is " << callPrices[i] << ".");
        callFlag[callNode] = true;
        callPrice[callNode] = callPrices[i];
    }

    std::size_t paymentNode = 0, startNode = 0;
    const std::vector<CouponDescription>& coupons = spec->getCouponSchedule();
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const CouponDescription& c = coupons[i];
        const bool isFloating = !c.getFixingUdl().empty();
        if (ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) {
            paymentNode = callableBondNode(timeGrid, valDate, c.getPaymentDate(), paymentNode, "coupon payment date");
            double amount = c.getCashflowFixedCoupon();
            if (isFloating && c.isFixedAt(valDate, dayFixing)) {
                // Fixed already: the floating amount at its fixing, spread, cap and floor included.
                const double past = pastFixing.of(i);
                ZUR_REQUIRE(!ValuationDateRule::isFixedBeforeValuationDay(c.getFixingDate(), valDate) ||
                                std::isfinite(past),
                            "CallableBondPdePricer: the past fixing of " << c.getFixingUdl() << " on "
                                                                         << c.getFixingDate() << " is " << past
                                                                         << ".");
                amount += c.getCashflowFloatCoupon(valDate, std::shared_ptr<const DiscountCurve>(), past, dayFixing);
            } else {
                amount += c.getCashflowSpread();
            }
            cashFlow[paymentNode] += amount;
            if (flows) {
                const ptime& end = c.getAccruelEnd().is_special() ? c.getPaymentDate() : c.getAccruelEnd();
                flows->push_back({std::max(0.0, callableBondTime(valDate, end)), paymentNode, amount});
            }
        }
        // A coupon paid on or before the valuation date has nothing left to forecast.
        if (!isFloating || !ValuationDateRule::isOwed(c.getPaymentDate(), valDate) || c.isFixedAt(valDate, dayFixing))
            continue;
        // A period that started earlier on the valuation day is forecast from the valuation date.
        startNode = callableBondNode(timeGrid, valDate, c.getForecastStart(valDate), startNode, "floating period start");
        const std::size_t endNode =
            callableBondNode(timeGrid, valDate, c.getFloatingEnd(), startNode, "floating period end");
        floatingEnd[startNode] = static_cast<int>(endNode);
        floatingPayment[startNode] = static_cast<int>(paymentNode);
        floatingAccrual[startNode] = c.getAccrualPeriod();
        if (forecastShare) (*forecastShare)[startNode] = c.getForecastShare(valDate);
        cap[startNode] = c.getFloatingCap();
        floor[startNode] = c.getFloatingFloor();
    }
}

}  // namespace Finance
}  // namespace Zureduzad
