#include "Finance/Pricing/CallableBondPdePricer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/Model/ModelType.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/FiniteDifference/DiscreteOperator.h"
#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"
#include "Utilities/ThreadLocalLease.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::ParabolicSolver1D;
using Numerics::Grid::Grid1D;
using Numerics::Grid::GridGenerator1D;
using Numerics::Grid::TargetGridPoint;

namespace {

// Call price of a node without a call: no bond value reaches it.
constexpr double kCallableBondNoCall = 1e15;
// The largest short rate, in either direction, that a rate grid may reach.
constexpr double kCallableBondLargestRate = 100.0;
// Rate step around the initial short rate of a model whose state does not spread.
constexpr double kCallableBondDeterministicStep = 1e-10;
// Relative change of the fitted diffusion's exponent up to which a time point
// keeps the factors of the one before.
constexpr double kCallableBondExponentTolerance = 0.02;
constexpr const char* kCallableBondSolutionFile = "solution_callable_bond_pde_pricer.txt";

double callableBondTime(const ptime& valDate, const ptime& date) { return DayCounter::yf_Act365Fixed(valDate, date); }

TargetGridPoint callableBondTarget(double location, double width, double base, double factor, double exponent) {
    TargetGridPoint p;
    p.location = location;
    p.width = width;
    p.base = base;
    p.factor = factor;
    p.exponent = exponent;
    return p;
}

// Node of t searched from `start`; a time below the start node, which only a
// schedule out of date order gives, is searched again from the first node.
std::size_t callableBondNode(const Grid1D& grid, double t, std::size_t start) {
    std::size_t k = grid.getLeftIndex(t, start);
    if (k == grid.size()) k = grid.getLeftIndex(t, 0);
    return k;
}

// The coefficient matrices of the pricings running on this thread, kept from
// one pricing to the next: a pricing and its bumped repricings fill matrices
// of one shape, and fresh ones of this size cost more in page faults than the
// sweep itself. Each pricing leases a set of its own.
struct CallableBondCoefficients {
    CallableBondPdePricer::matrix reaction, convection, diffusion;
};

typedef Utilities::ThreadLocalLease<CallableBondCoefficients> CallableBondCoefficientLease;

// Everything both methods set up before the backward sweep.
struct CallableBondSweep {
    Grid1D timeGrid, rateGrid;
    std::vector<double> cashFlow, callPrice, floatingAccrual, cap, floor;
    std::vector<bool> callFlag;
    std::vector<int> floatingEnd, floatingPayment;
    CallableBondCoefficientLease coefficients;
    CallableBondPdePricer::matrix& reaction = coefficients.get().reaction;
    CallableBondPdePricer::matrix& convection = coefficients.get().convection;
    CallableBondPdePricer::matrix& diffusion = coefficients.get().diffusion;
    CallableBondPdePricer::BoundaryConditionType::Type lowerType =
        CallableBondPdePricer::BoundaryConditionType::None;
    CallableBondPdePricer::BoundaryConditionType::Type upperType =
        CallableBondPdePricer::BoundaryConditionType::None;
    std::vector<double> lowerValues, upperValues, recovery, theta, zeros;
    // The issuer's survival per node (the survival method's), else empty.
    std::vector<double> survival;
    // The model's deterministic discount per node, and the factor
    // discount[k+1] / discount[k] of the step into node k.
    std::vector<double> discount, stepDiscount;
    std::shared_ptr<const DayCounter> act365;
    // The initial short rate and the weights that read the solution there
    // from the nodes readFirst, readFirst + 1, ...
    double r0 = 0.0;
    std::size_t readFirst = 0;
    std::vector<double> readWeights;

    std::size_t N() const { return timeGrid.size(); }
    std::size_t M() const { return rateGrid.size(); }
    const double* row(const CallableBondPdePricer::matrix& m, std::size_t k) const { return &m(k, 0); }

    // The step of the main sweep into node k from the values at node k+1.
    void mainStep(ParabolicSolver1D& solver, std::vector<double>& out, const std::vector<double>& next,
                  std::size_t k) const {
        solver.step(out, next, zeros.data(), zeros.data(), row(reaction, k), row(convection, k), row(diffusion, k),
                    timeGrid[k] - timeGrid[k + 1], theta[k], lowerType, lowerValues[k], upperType, upperValues[k]);
        const double f = stepDiscount[k];
        if (f != 1.0)
            for (double& v : out) v *= f;
    }
    void floatingCoupon(std::vector<double>& out, ParabolicSolver1D& solver, std::size_t k) const {
        CallableBondPdePricer::computePVFloatingCoupon(
            out, k, static_cast<std::size_t>(floatingEnd[k]), static_cast<std::size_t>(floatingPayment[k]),
            floatingAccrual[k], discount, solver, timeGrid, diffusion, convection, reaction, lowerValues, upperValues,
            lowerType, upperType, cap[k], floor[k]);
    }
};

// Weights of the solution at r0 by the cubic through the four nodes around
// it (three at a grid of three nodes), of the order of the scheme: a linear
// read-off would add the curvature times the squared distance to the next
// node, an error of the first order in the rate step where the grid does
// not hold r0. On a node the weights are that node's alone.
void callableBondReadWeights(const Grid1D& rateGrid, double r0, std::size_t& first, std::vector<double>& weights) {
    const std::size_t n = rateGrid.size();
    ZUR_REQUIRE(n >= 2 && rateGrid[0] <= r0 && r0 <= rateGrid[n - 1],
                "CallableBondPdePricer: the short rate " << r0 << " lies outside the rate grid from "
                                                         << (n > 0 ? rateGrid[0] : 0.0) << " to "
                                                         << (n > 0 ? rateGrid[n - 1] : 0.0) << ".");
    const std::size_t points = std::min<std::size_t>(4, n);
    const std::size_t left = std::min(rateGrid.getLeftIndex(r0, 0), n - 2);
    weights.assign(points, 0.0);
    if (rateGrid[left] == r0) {
        first = left;
        weights.assign(1, 1.0);
        return;
    }
    // the nodes left - 1 .. left + 2, moved inside the grid
    first = left >= 1 ? left - 1 : 0;
    if (first + points > n) first = n - points;
    for (std::size_t i = first; i < first + points; ++i) {
        double weight = 1.0;
        for (std::size_t j = first; j < first + points; ++j)
            if (j != i) weight *= (r0 - rateGrid[j]) / (rateGrid[i] - rateGrid[j]);
        weights[i - first] = weight;
    }
}

double callableBondReadAtShortRate(const CallableBondSweep& s, const std::vector<double>& values) {
    double value = 0.0;
    for (std::size_t i = 0; i < s.readWeights.size(); ++i) value += s.readWeights[i] * values[s.readFirst + i];
    return value;
}

// Whether rows k and l of a coefficient matrix hold the same values.
bool callableBondSameRow(const CallableBondPdePricer::matrix& m, std::size_t k, std::size_t l, std::size_t n) {
    const double* a = &m(k, 0);
    const double* b = &m(l, 0);
    return std::equal(a, a + n, b);
}

// The discount per step that makes the discrete scheme reprice the model's
// zero bonds at every time node, as a tree's shift is fitted to the curve on
// its own lattice. The state prices of the scheme (the read-off weights at
// the valuation date, carried forward through the transposed steps of the
// main sweep) sum at node n to the scheme's zero bond to n before any
// discount; the discount to n is the model's zero bond over that sum. The
// scheme's error on exp(-B x), steep for long bonds at high variance, then
// leaves the bond's zero bonds alone. Only the linear part of the boundary
// rows enters (the pricing's boundary values are 0).
void fitCallableBondDiscount(CallableBondSweep& s, const std::vector<double>& zeroBonds, const std::string& modelId) {
    using Numerics::FiniteDifference::DiscreteOperator;
    using Numerics::FiniteDifference::FiniteDifferenceStencil;
    const std::size_t N = s.N(), M = s.M();
    const auto stencil = std::make_shared<const FiniteDifferenceStencil>(s.rateGrid);
    DiscreteOperator first(stencil), second(stencil);
    DiscreteOperator* current = &first;  // L_k
    DiscreteOperator* next = &second;    // L_k+1 where it differs from L_k
    // Boundary rows come from the solver itself, with zero and unit values
    // to tell the boundary's weight of the old value from its constant.
    ParabolicSolver1D boundaries(s.rateGrid);
    const std::vector<double> ones(M, 1.0);
    std::vector<double> q(M, 0.0), z(M, 0.0), sub(M, 0.0), diag(M, 0.0), sup(M, 0.0), factor(M, 0.0),
        inverse(M, 0.0);
    for (std::size_t i = 0; i < s.readWeights.size(); ++i) q[s.readFirst + i] = s.readWeights[i];
    s.discount.assign(N, 1.0);
    s.stepDiscount.assign(N, 1.0);
    double previous = zeroBonds[0];
    s.discount[0] = previous;
    if (N > 1) current->setCoefficients(s.row(s.reaction, 0), s.row(s.convection, 0), s.row(s.diffusion, 0));
    double lowWeight = 0.0, upWeight = 0.0;
    bool sameAsBefore = false;  // row k equals row k-1
    for (std::size_t k = 0; k + 1 < N; ++k) {
        // The step into node k: A u_k = E u_k+1 with A = I + theta dt L_k inside,
        // E = I - (1 - theta) dt L_k+1 inside (L_k at the sweep's first step).
        const bool firstOfSweep = k + 2 == N;
        const bool nextSame = !firstOfSweep && callableBondSameRow(s.reaction, k, k + 1, M) &&
                              callableBondSameRow(s.convection, k, k + 1, M) &&
                              callableBondSameRow(s.diffusion, k, k + 1, M);
        if (!firstOfSweep && !nextSame)
            next->setCoefficients(s.row(s.reaction, k + 1), s.row(s.convection, k + 1), s.row(s.diffusion, k + 1));
        const DiscreteOperator& old = firstOfSweep || nextSame ? *current : *next;
        const double dt = s.timeGrid[k] - s.timeGrid[k + 1], theta = s.theta[k];
        const double cNew = theta * dt, cOld = (1.0 - theta) * dt;
        // A_k and its factors are those of the step before where nothing they
        // are made of changed (constant coefficients on equal steps; the time
        // grid's steps between its targets differ by rounding only, which
        // moves the fitted discount by less than 1e-13).
        const double previousDt = k > 0 ? s.timeGrid[k - 1] - s.timeGrid[k] : 0.0;
        const bool sameSystem = k > 0 && sameAsBefore && std::fabs(dt - previousDt) <= 1e-12 * std::fabs(dt) &&
                                theta == s.theta[k - 1] && s.lowerValues[k] == s.lowerValues[k - 1] &&
                                s.upperValues[k] == s.upperValues[k - 1];
        if (!sameSystem) {
            boundaries.applyBc_(s.zeros.data(), dt, s.lowerType, s.lowerValues[k], s.upperType, s.upperValues[k],
                                s.row(s.reaction, k), s.row(s.convection, k), s.row(s.diffusion, k));
            const double lowConstant = boundaries.rightHandSide()[0], upConstant = boundaries.rightHandSide()[M - 1];
            boundaries.applyBc_(ones.data(), dt, s.lowerType, s.lowerValues[k], s.upperType, s.upperValues[k],
                                s.row(s.reaction, k), s.row(s.convection, k), s.row(s.diffusion, k));
            lowWeight = boundaries.rightHandSide()[0] - lowConstant;
            upWeight = boundaries.rightHandSide()[M - 1] - upConstant;
            const std::vector<double>&cl = current->lower(), &cd = current->diagonal(), &cu = current->upper();
            for (std::size_t j = 1; j + 1 < M; ++j) {
                sub[j] = cNew * cl[j];
                diag[j] = 1.0 + cNew * cd[j];
                sup[j] = cNew * cu[j];
            }
            diag[0] = boundaries.diagonal()[0];
            sup[0] = boundaries.upper()[0];
            sub[M - 1] = boundaries.lower()[M - 1];
            diag[M - 1] = boundaries.diagonal()[M - 1];
            // z = A^-T q, eliminating A^T (sup[j-1] below, sub[j+1] above its
            // diagonal) in the same pass; the factors are kept for the steps
            // with the same system.
            inverse[0] = 1.0 / diag[0];
            factor[0] = sub[1] * inverse[0];
            z[0] = q[0] * inverse[0];
            for (std::size_t j = 1; j + 1 < M; ++j) {
                inverse[j] = 1.0 / (diag[j] - sup[j - 1] * factor[j - 1]);
                factor[j] = sub[j + 1] * inverse[j];
                z[j] = (q[j] - sup[j - 1] * z[j - 1]) * inverse[j];
            }
            inverse[M - 1] = 1.0 / (diag[M - 1] - sup[M - 2] * factor[M - 2]);
            factor[M - 1] = 0.0;
            z[M - 1] = (q[M - 1] - sup[M - 2] * z[M - 2]) * inverse[M - 1];
        } else {
            z[0] = q[0] * inverse[0];
            for (std::size_t j = 1; j < M; ++j) z[j] = (q[j] - sup[j - 1] * z[j - 1]) * inverse[j];
        }
        for (std::size_t j = M - 1; j-- > 0;) z[j] -= factor[j] * z[j + 1];
        // q = E^T z, E's boundary rows their weight of the old value alone.
        const std::vector<double>&ol = old.lower(), &od = old.diagonal(), &ou = old.upper();
        // (Rows 1 and M-2 are the inner rows next to the boundary rows.)
        q[0] = lowWeight * z[0] - cOld * ol[1] * z[1];
        q[M - 1] = upWeight * z[M - 1] - cOld * ou[M - 2] * z[M - 2];
        if (M == 3) {
            q[1] = (1.0 - cOld * od[1]) * z[1];
        } else {
            q[1] = (1.0 - cOld * od[1]) * z[1] - cOld * ol[2] * z[2];
            q[M - 2] = (1.0 - cOld * od[M - 2]) * z[M - 2] - cOld * ou[M - 3] * z[M - 3];
        }
        for (std::size_t i = 2; i + 2 < M; ++i)
            q[i] = (1.0 - cOld * od[i]) * z[i] - cOld * (ou[i - 1] * z[i - 1] + ol[i + 1] * z[i + 1]);
        double sum = 0.0;
        for (double v : q) sum += v;
        const double discount = zeroBonds[k + 1] / sum;
        ZUR_REQUIRE(std::isfinite(discount) && discount > 0.0,
                    "CallableBondPdePricer: the scheme of the short-rate model "
                        << modelId << " gives the state prices " << sum << " at " << s.timeGrid[k + 1]
                        << " years; the discount cannot be fitted to the zero bond " << zeroBonds[k + 1] << ".");
        s.discount[k + 1] = discount;
        s.stepDiscount[k] = discount / previous;
        previous = discount;
        if (!firstOfSweep && !nextSame) std::swap(current, next);
        sameAsBefore = nextSame;
    }
}

// A bond's straight cash flows are sums of the model's zero bonds, each
// A exp(-B r) with B up to the years left at low mean reversion, and the
// three-point second difference over-diffuses such an exponential by the
// factor R = 1 + B (h- - h+) / 3 + B^2 (h-^2 - h- h+ + h+^2) / 12 + ... (h-
// and h+ the rate steps on either side of the node): an error of c B^4 h^2
// / 12 of the value a year (c the diffusion, sigma^2 / 2), which the fitted
// discount takes out of the zero bonds priced at r0 but not out of the
// values across the grid that a call reads. Each time point's diffusion is
// divided by R (to the fourth power of B h) at the exponent B^2 = sum w B^4
// / sum w B^2 over the bond's cash flows still to come, weighed by their
// amounts discounted by the model's zero bonds and the issuer's survival
// (where the pricing has a survival curve): the value-weighted leading error
// of the straight bond then vanishes, and for any other value the scheme
// stays second order (R is 1 + O(h^2)). A model that gives no exponents
// keeps its equation.
void fitCallableBondDiffusion(CallableBondSweep& s, const ShortRateModel1D& model, const ptime& valDate,
                              const std::vector<double>& zeroBonds) {
    const std::size_t N = s.N(), M = s.M();
    if (N < 2 || M < 3) return;
    std::vector<double> steps, stepFactors;
    model.getPdeZeroBondExponentSteps(valDate, s.timeGrid, steps, stepFactors);
    if (steps.size() != N - 1 || stepFactors.size() != N - 1) return;
    // Backwards from the maturity, the exponents of the cash flows paid
    // after node k (one per payment node, the latest first) at node k.
    std::vector<double> second(N, 0.0), fourth(N, 0.0), exponents, weights;
    exponents.reserve(N);
    weights.reserve(N);
    for (std::size_t k = N - 1; k-- > 0;) {
        const std::size_t m = k + 1;
        const double amount = s.cashFlow[m] + (m + 1 == N ? 1.0 : 0.0);
        if (amount != 0.0) {
            exponents.push_back(0.0);
            weights.push_back(amount * (zeroBonds.size() == N ? zeroBonds[m] : 1.0) *
                              (s.survival.size() == N ? s.survival[m] : 1.0));
        }
        const double step = steps[k], factor = stepFactors[k];
        double sum2 = 0.0, sum4 = 0.0;
        for (std::size_t i = 0; i < exponents.size(); ++i) {
            const double b = step + factor * exponents[i];
            exponents[i] = b;
            const double wb2 = weights[i] * b * b;
            sum2 += wb2;
            sum4 += wb2 * b * b;
        }
        second[k] = sum2;
        fourth[k] = sum4;
    }
    // R - 1 = B c1 + B^2 c2 + B^3 c3 + B^4 c4 per inner node: the terms of
    // (2 / (h- + h+)) sum_n B^(n-2) (h-^(n-1) + (-h+)^(n-1)) / n! for n = 3 to 6.
    std::vector<double> c1(M, 0.0), c2(M, 0.0), c3(M, 0.0), c4(M, 0.0);
    for (std::size_t j = 1; j + 1 < M; ++j) {
        const double hl = s.rateGrid[j] - s.rateGrid[j - 1], hr = s.rateGrid[j + 1] - s.rateGrid[j];
        const double f = 2.0 / (hl + hr);
        const double l2 = hl * hl, r2 = hr * hr;
        c1[j] = f * (l2 - r2) / 6.0;
        c2[j] = f * (l2 * hl + r2 * hr) / 24.0;
        c3[j] = f * (l2 * l2 - r2 * r2) / 120.0;
        c4[j] = f * (l2 * l2 * hl + r2 * r2 * hr) / 720.0;
    }
    // The factors are kept while the exponent moves by less than 2 % (their
    // deviation from 1 then by less than 4 % of itself): equal coefficient
    // rows over those steps keep the discount fit's elimination.
    std::vector<double> factors(M, 1.0);
    double used = 0.0;
    for (std::size_t k = 0; k + 1 < N; ++k) {
        if (!(second[k] > 0.0 && fourth[k] > 0.0)) continue;
        const double b = std::sqrt(fourth[k] / second[k]);
        if (!std::isfinite(b)) continue;
        if (!(std::fabs(b - used) <= kCallableBondExponentTolerance * used)) {
            used = b;
            for (std::size_t j = 1; j + 1 < M; ++j) {
                const double R = 1.0 + b * (c1[j] + b * (c2[j] + b * (c3[j] + b * c4[j])));
                factors[j] = R > 0.5 ? 1.0 / R : 1.0;
            }
        }
        double* row = &s.diffusion(k, 0);
        for (std::size_t j = 1; j + 1 < M; ++j) row[j] *= factors[j];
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

void setUpCallableBondSweep(CallableBondSweep& s, const ptime& valDate,
                            const std::shared_ptr<const CallableBondSpecification>& spec,
                            const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                            const std::shared_ptr<const ShortRateModel1D>& model,
                            const std::shared_ptr<const BaseDatedCurve>& recovery,
                            const CallableBondPdePricingParameter& param, double pastFixing,
                            const SurvivalCurve* sc) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    ZUR_REQUIRE(riskfreeCurve, "CallableBondPdePricer: the risk-free curve must not be null.");
    ZUR_REQUIRE(model, "CallableBondPdePricer: the short-rate model must not be null.");
    ZUR_REQUIRE(recovery, "CallableBondPdePricer: the recovery curve must not be null.");
    ZUR_REQUIRE(!valDate.is_special(), "CallableBondPdePricer: the valuation date must be set.");
    ZUR_REQUIRE(!spec->getExpiry().is_special() && spec->getExpiry() > valDate,
                "CallableBondPdePricer: the bond " << spec->getObjectId() << " must mature after the valuation date "
                                                   << valDate << ".");
    ZUR_REQUIRE(param.nTimeStepsPerYear > 0, "CallableBondPdePricer: nTimeStepsPerYear must be positive.");

    CallableBondPdePricer::computeTimeGrid(s.timeGrid, valDate, spec, param.nTimeStepsPerYear, pastFixing);
    CallableBondPdePricer::computeHelper(s.cashFlow, s.callFlag, s.callPrice, s.floatingEnd, s.floatingPayment,
                                         s.floatingAccrual, s.cap, s.floor, s.timeGrid, valDate, spec, pastFixing);
    CallableBondPdePricer::computeSpotRateGrid(s.rateGrid, model, riskfreeCurve, valDate,
                                               s.timeGrid[s.timeGrid.size() - 1], param.nSpotSteps);
    s.r0 = model->getInitialValue(riskfreeCurve, valDate);
    callableBondReadWeights(s.rateGrid, s.r0, s.readFirst, s.readWeights);
    const std::size_t N = s.N(), M = s.M();
    // Three coefficient matrices of time points by rate points.
    Utilities::MemoryLimit::require(static_cast<double>(N) * static_cast<double>(M), 3.0 * sizeof(double),
                                    "CallableBondPdePricer: " + spec->getObjectId() + ": the grid of " +
                                        std::to_string(N) + " time points (nTimeStepsPerYear " +
                                        std::to_string(param.nTimeStepsPerYear) + ") by " + std::to_string(M) +
                                        " rate points (nSpotSteps " + std::to_string(param.nSpotSteps) + ")");

    // The matrices may come filled from an earlier pricing on these grids:
    // marked, so that a model that leaves them alone is not taken for one
    // that filled them.
    for (auto* m : {&s.reaction, &s.convection, &s.diffusion}) {
        if (m->size1() == N && m->size2() == M && N > 0 && M > 0)
            (*m)(0, 0) = (*m)(N - 1, M - 1) = std::numeric_limits<double>::quiet_NaN();
    }
    model->getPdeCoefficients(riskfreeCurve, s.reaction, s.convection, s.diffusion, valDate, s.rateGrid, s.timeGrid);
    // A model without an equation on these grids would be read outside its arrays.
    for (const auto* m : {&s.reaction, &s.convection, &s.diffusion})
        ZUR_REQUIRE(m->size1() == N && m->size2() == M && (N == 0 || M == 0 || (!std::isnan((*m)(0, 0)) &&
                                                                                 !std::isnan((*m)(N - 1, M - 1)))),
                    "CallableBondPdePricer: the short-rate model " << model->getObjectId()
                                                                   << " gives no PDE coefficients on the grids ("
                                                                   << m->size1() << " x " << m->size2() << " for "
                                                                   << N << " x " << M << ").");
    // Where a model's diffusion turns negative on the grid (CIR below 0, if
    // its range reached there: sigma^2 r / 2) the backward equation is
    // ill-posed and the sweep would blow up: no diffusion there.
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t j = 0; j < M; ++j)
            if (s.diffusion(k, j) < 0.0) s.diffusion(k, j) = 0.0;
    s.act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    recovery->value(s.recovery, valDate, s.act365, s.timeGrid);
    ZUR_REQUIRE(s.recovery.size() == N, "CallableBondPdePricer: the recovery curve gives no value per time node.");
    // The sweep reads the recovery at every time node, interpolated between
    // the curve's own nodes. A recovery is a fraction of the notional:
    // outside [0, 1] it pays more than the bond or takes money on default.
    if (const auto* dated = dynamic_cast<const DatedCurve*>(recovery.get())) {
        const std::vector<ptime> dates = dated->getNodeDates();
        const std::vector<double> values = dated->getNodeValues();
        for (std::size_t i = 0; i < dates.size() && i < values.size(); ++i)
            if (dates[i] >= valDate && dates[i] <= spec->getExpiry() && !(values[i] >= 0.0 && values[i] <= 1.0))
                ZUR_THROW("CallableBondPdePricer: the recovery " << values[i] << " of curve "
                                                                 << recovery->getObjectId() << " at " << dates[i]
                                                                 << " lies outside [0, 1]");
    }
    for (std::size_t k = 0; k < N; ++k) {
        const double r = s.recovery[k];
        if (r >= 0.0 && r <= 1.0) continue;
        const ptime at = valDate + boost::posix_time::seconds(std::llround(s.timeGrid[k] * 365.0 * 86400.0));
        ZUR_THROW("CallableBondPdePricer: the recovery " << r << " of curve " << recovery->getObjectId() << " at "
                                                         << at << " (" << s.timeGrid[k]
                                                         << " years) lies outside [0, 1]");
    }
    model->getPdeBoundaryConditions(riskfreeCurve, s.lowerType, s.lowerValues, s.upperType, s.upperValues, valDate,
                                    s.rateGrid, s.timeGrid);
    ZUR_REQUIRE(s.lowerValues.size() >= N && s.upperValues.size() >= N &&
                    s.lowerType != CallableBondPdePricer::BoundaryConditionType::None &&
                    s.upperType != CallableBondPdePricer::BoundaryConditionType::None,
                "CallableBondPdePricer: the short-rate model " << model->getObjectId()
                                                               << " gives no boundary conditions on the grids.");
    // The first two backward steps are fully implicit, damping what the
    // payoff's kinks would start; the others are Crank-Nicolson. (Explicit
    // steps there would blow up once dt exceeds dr^2 / (2 diffusion).)
    s.theta.assign(N, 0.5);
    for (std::size_t k = N >= 3 ? N - 3 : 0; k < N; ++k) s.theta[k] = 1.0;
    s.zeros.assign(M, 0.0);

    if (sc) {
        sc->value(s.survival, valDate, s.act365, s.timeGrid);
        ZUR_REQUIRE(s.survival.size() == N, "CallableBondPdePricer: the survival curve gives no value per time node.");
        requireFiniteCurveValues(s.survival, "survival", sc->getObjectId());
    }
    std::vector<double> zeroBonds;
    model->getPdeZeroBonds(riskfreeCurve, valDate, s.timeGrid, zeroBonds);
    if (!zeroBonds.empty()) {
        ZUR_REQUIRE(zeroBonds.size() == N, "CallableBondPdePricer: the short-rate model "
                                               << model->getObjectId() << " gives no zero bond per time node.");
        for (double z : zeroBonds)
            ZUR_REQUIRE(std::isfinite(z) && z > 0.0, "CallableBondPdePricer: the short-rate model "
                                                         << model->getObjectId() << " gives the zero bond " << z
                                                         << " on the time grid.");
    }
    fitCallableBondDiffusion(s, *model, valDate, zeroBonds);
    if (!zeroBonds.empty()) {
        fitCallableBondDiscount(s, zeroBonds, model->getObjectId());
        return;
    }
    model->getPdeDiscountFactors(riskfreeCurve, valDate, s.timeGrid, s.discount);
    ZUR_REQUIRE(s.discount.size() == N, "CallableBondPdePricer: the short-rate model "
                                            << model->getObjectId() << " gives no discount factor per time node.");
    s.stepDiscount.assign(N, 1.0);
    for (std::size_t k = 0; k < N; ++k) {
        ZUR_REQUIRE(std::isfinite(s.discount[k]) && s.discount[k] > 0.0,
                    "CallableBondPdePricer: the short-rate model " << model->getObjectId()
                                                                   << " gives the discount factor " << s.discount[k]
                                                                   << " on the time grid.");
        if (k > 0) s.stepDiscount[k - 1] = s.discount[k] / s.discount[k - 1];
    }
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
// jumping with the place of the kink relative to the nodes.
void exerciseCall(std::vector<double>& values, double call, const Grid1D& rateGrid) {
    const std::size_t n = values.size();
    if (n < 2) {
        for (double& v : values) v = std::min(v, call);
        return;
    }
    // Excess over the call at the nodes and at the cell bounds (midpoints),
    // read before any node is changed.
    double previousExcess = values[0] - call;
    for (std::size_t j = 0; j < n; ++j) {
        const double excess = values[j] - call;
        const double nextExcess = j + 1 < n ? values[j + 1] - call : excess;
        const double left = j > 0 ? 0.5 * (previousExcess + excess) : excess;
        const double right = j + 1 < n ? 0.5 * (excess + nextExcess) : excess;
        previousExcess = excess;
        const bool cut = (left > 0.0 || excess > 0.0 || right > 0.0) && (left < 0.0 || excess < 0.0 || right < 0.0);
        if (!cut) {
            values[j] = std::min(values[j], call);
            continue;
        }
        const double hl = j > 0 ? 0.5 * (rateGrid[j] - rateGrid[j - 1]) : 0.0;
        const double hr = j + 1 < n ? 0.5 * (rateGrid[j + 1] - rateGrid[j]) : 0.0;
        const double average = (positivePartIntegral(left, excess, hl) + positivePartIntegral(excess, right, hr)) /
                               (hl + hr);
        values[j] -= average;
    }
}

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
    data->pastFixing = 0.0;
    if (data->spec->hasFloat()) {
        // The floating rate's curve must exist although the sweep projects on the model.
        const auto udl = marketData.getIrUnderlying(data->spec->getFloatingRateUnderlying());
        ZUR_REQUIRE(udl, "No interest-rate underlying " << data->spec->getFloatingRateUnderlying() << " found.");
        marketData.getDiscountCurve(udl->discountCurve_);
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

    // A coupon fixed before the valuation date and paid after it takes its
    // fixing from the data's past fixings when they hold it.
    double pastFixing = cb->pastFixing;
    if (cb->fixingMap_) {
        for (const CouponDescription& c : cb->spec->getCouponSchedule()) {
            if (c.getFixingUdl().empty() || !(c.getFixingDate() < cb->valDate) || !(c.getPaymentDate() > cb->valDate))
                continue;
            const double fixing = cb->fixingMap_->getFixing(c.getFixingUdl(), c.getFixingDate());
            if (std::isfinite(fixing)) pastFixing = fixing;
        }
    }

    if (cb->param->includeTransition)
        price(results, cb->valDate, cb->spec, cb->issuerRating, cb->riskfreeCurve, cb->model, cb->recovery,
              cb->transition, *cb->pricingRequest, *cb->param, pastFixing);
    else
        price(results, cb->valDate, cb->spec, cb->riskfreeCurve, cb->model, cb->recovery, cb->sc,
              *cb->pricingRequest, *cb->param, pastFixing);
}

void CallableBondPdePricer::price(PricingResults& results, const ptime& valDate,
                                  const std::shared_ptr<const CallableBondSpecification>& spec,
                                  const std::shared_ptr<const DiscountCurve>& riskfreeCurve,
                                  const std::shared_ptr<const ShortRateModel1D>& model,
                                  const std::shared_ptr<const BaseDatedCurve>& recovery,
                                  const std::shared_ptr<const SurvivalCurve>& sc, const PricingRequest& /*request*/,
                                  const CallableBondPdePricingParameter& param, double pastFixing) {
    const bool writeFile = Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT;
    std::ostringstream solution;
    ZUR_REQUIRE(sc, "CallableBondPdePricer: the survival curve must not be null.");
    if (callableBondPaidOff(results, valDate, spec, riskfreeCurve)) return;

    CallableBondSweep s;
    setUpCallableBondSweep(s, valDate, spec, riskfreeCurve, model, recovery, param, pastFixing, sc.get());
    const std::size_t N = s.N(), M = s.M();
    const std::vector<double>& survival = s.survival;

    ParabolicSolver1D mainSolver(s.rateGrid), couponSolver(s.rateGrid);
    std::vector<double> next(M, 1.0 + s.cashFlow[N - 1]), current(M, 0.0), coupon(M, 0.0), carried(M, 0.0);
    if (writeFile) Numerics::LinearAlgebra::writeMatlab(solution, next, false);

    for (std::size_t k = N - 1; k-- > 0;) {
        // Default in (t_k, t_k+1] pays the recovery at the default time: by
        // the trapezoid rule over the step, half of the defaulting share at
        // t_k+1, carried back through the step with the surviving value, and
        // half at t_k.
        const double q = survival[k] > 0.0 ? survival[k + 1] / survival[k] : 0.0;
        const double half = 0.5 * (1.0 - q);
        const double atEnd = half * s.recovery[k + 1], atStart = half * s.recovery[k];
        for (std::size_t j = 0; j < M; ++j) carried[j] = q * next[j] + atEnd;
        s.mainStep(mainSolver, current, carried, k);
        for (double& v : current) v += atStart;
        if (s.floatingEnd[k] != -1) {
            s.floatingCoupon(coupon, couponSolver, k);
            const std::size_t p = static_cast<std::size_t>(s.floatingPayment[k]);
            const double weight = survival[k] > 0.0 ? survival[p] / survival[k] : 0.0;
            for (std::size_t j = 0; j < M; ++j) current[j] += coupon[j] * weight;
        }
        const double cash = s.cashFlow[k];
        if (s.callFlag[k]) exerciseCall(current, s.callPrice[k], s.rateGrid);
        for (double& v : current) v += cash;
        if (writeFile) Numerics::LinearAlgebra::writeMatlab(solution, current, false);
        next.swap(current);
    }

    const double price = spec->getNotional() * callableBondReadAtShortRate(s, next);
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
                                  double pastFixing) {
    ZUR_REQUIRE(issuerRating, "CallableBondPdePricer: the issuer rating must not be null.");
    ZUR_REQUIRE(transition, "CallableBondPdePricer: the rating transition must not be null.");
    if (callableBondPaidOff(results, valDate, spec, riskfreeCurve)) return;

    CallableBondSweep s;
    setUpCallableBondSweep(s, valDate, spec, riskfreeCurve, model, recovery, param, pastFixing, nullptr);
    const std::size_t N = s.N(), M = s.M();
    const std::size_t nR = RatingTransitionBase::numberOfRatings();
    const std::size_t D = nR - 1;  // the default state, last on the scale

    // One solver per rating, so that every rating's sweep steps with the
    // coefficients of its own previous time level.
    std::vector<std::unique_ptr<ParabolicSolver1D> > solvers;
    for (std::size_t i = 0; i < D; ++i) solvers.push_back(std::make_unique<ParabolicSolver1D>(s.rateGrid));
    ParabolicSolver1D couponSolver(s.rateGrid);
    std::vector<std::vector<double> > next(D, std::vector<double>(M, 1.0 + s.cashFlow[N - 1]));
    std::vector<std::vector<double> > continued(D, std::vector<double>(M, 0.0));
    std::vector<std::vector<double> > mixed(D, std::vector<double>(M, 0.0));
    std::vector<double> coupon(M, 0.0);
    // The discount over each step per rate node, for the recovery paid within it.
    ParabolicSolver1D stepSolver(s.rateGrid);
    const std::vector<double> ones(M, 1.0);
    std::vector<double> stepValue(M, 1.0);
    matrix transitionOverStep, transitionToPayment;

    const auto requireScale = [nR](const matrix& m) {
        ZUR_REQUIRE(m.size1() == nR && m.size2() == nR,
                    "CallableBondPdePricer: the rating transition gives a " << m.size1() << " x " << m.size2()
                                                                            << " matrix; " << nR << " x " << nR
                                                                            << " is needed.");
    };
    for (std::size_t k = N - 1; k-- > 0;) {
        for (std::size_t i = 0; i < D; ++i) s.mainStep(*solvers[i], continued[i], next[i], k);
        const bool floating = s.floatingEnd[k] != -1;
        if (floating) s.floatingCoupon(coupon, couponSolver, k);

        transition->computeTransition(transitionOverStep, s.timeGrid[k], s.timeGrid[k + 1] - s.timeGrid[k]);
        requireScale(transitionOverStep);
        // Default within the step pays the recovery at the default time, by
        // the trapezoid rule: half at t_k, half at t_k+1 discounted through the step.
        s.mainStep(stepSolver, stepValue, ones, k);
        const double atStart = 0.5 * s.recovery[k], atEnd = 0.5 * s.recovery[k + 1];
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
        if (floating) {
            // The coupon is received unless the issuer defaults before its payment.
            const std::size_t p = static_cast<std::size_t>(s.floatingPayment[k]);
            transition->computeTransition(transitionToPayment, s.timeGrid[k], s.timeGrid[p] - s.timeGrid[k]);
            requireScale(transitionToPayment);
            for (std::size_t i = 0; i < D; ++i) {
                double survive = 0.0;
                for (std::size_t j = 0; j < D; ++j) survive += transitionToPayment(i, j);
                for (std::size_t x = 0; x < M; ++x) mixed[i][x] += survive * coupon[x];
            }
        }
        const double cash = s.cashFlow[k];
        for (std::size_t i = 0; i < D; ++i) {
            if (s.callFlag[k]) exerciseCall(mixed[i], s.callPrice[k], s.rateGrid);
            for (std::size_t x = 0; x < M; ++x) next[i][x] = mixed[i][x] + cash;
        }
    }

    const std::vector<double> weights = issuerRating->getWeights();
    double value = 0.0;
    for (std::size_t i = 0; i < D && i < weights.size(); ++i)
        if (std::fabs(weights[i]) > 1e-10) value += weights[i] * callableBondReadAtShortRate(s, next[i]);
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
    const BoundaryConditionType::Type& upperType, const double& cap, const double& floor) {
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
    for (std::size_t x = 0; x < M; ++x) {
        const double rate = std::max(floor, std::min(cap, (1.0 / zeroBond[x] - 1.0) / accrual));
        result[x] = accrual * rate * discount[x];
    }
}

void CallableBondPdePricer::computeTimeGrid(Grid1D& grid, const ptime& valDate,
                                            const std::shared_ptr<const CallableBondSpecification>& spec,
                                            std::size_t nTimeStepsPerYear, double) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    std::vector<TargetGridPoint> targets;
    targets.push_back(callableBondTarget(0.0, 1, 1, 0, 1));
    // A call after the maturity is never exercised and must not stretch the grid beyond it.
    for (const ptime& d : spec->getCallDates())
        if (d > valDate && d <= spec->getExpiry())
            targets.push_back(callableBondTarget(callableBondTime(valDate, d), 0.05, 0.5, 1, 1));
    for (const CouponDescription& c : spec->getCouponSchedule()) {
        if (!(c.getPaymentDate() > valDate)) continue;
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
    GridGenerator1D::generate(grid, targets, static_cast<unsigned int>(count), GridGenerator1D::LEFT_SIDE);
}

void CallableBondPdePricer::computeSpotRateGrid(Grid1D& grid, const std::shared_ptr<const ShortRateModel1D>& model,
                                                const std::shared_ptr<const DiscountCurve>& curve,
                                                const ptime& valDate, double horizon, std::size_t nSpotSteps) {
    ZUR_REQUIRE(model, "CallableBondPdePricer: the short-rate model must not be null.");
    if (nSpotSteps < 3) ZUR_THROW("Spotgrid must contain at least 3 points.");
    const std::pair<double, double> span =
        model->getPdeStateRange(curve, valDate, horizon, kCallableBondStateDeviations);
    const double r0 = model->getInitialValue(curve, valDate);
    ZUR_REQUIRE(std::isfinite(span.first) && std::isfinite(span.second) && span.first <= span.second &&
                    std::isfinite(r0),
                "CallableBondPdePricer: the short-rate model " << model->getObjectId() << " gives the state range "
                                                               << span.first << " to " << span.second
                                                               << " and the initial short rate " << r0 << ".");
    const double lower = std::min(span.first, r0), upper = std::max(span.second, r0);
    // Rates of extreme magnitude (parameters such as a long-term level of
    // 1e300) stretch the grid until its steps resolve nothing and the sweep's
    // values are no prices (negative ones, for one).
    ZUR_REQUIRE(lower >= -kCallableBondLargestRate && upper <= kCallableBondLargestRate,
                "CallableBondPdePricer: the short-rate model " << model->getObjectId() << " gives short rates from "
                                                               << lower << " to " << upper
                                                               << " (the initial short rate " << r0
                                                               << "); a rate grid beyond -" << kCallableBondLargestRate
                                                               << " to " << kCallableBondLargestRate
                                                               << " (10,000 % a year) prices nothing.");
    if (!(lower < upper)) {
        // Without volatility the state stays at r0, where the equation has
        // neither diffusion nor drift nor reaction: the value there is
        // discounted deterministically, and a call compares it alone with
        // the call price. Two neighbours this close leave the call's cell
        // average that comparison to 1e-10 of the value's slope.
        const double h = kCallableBondDeterministicStep;
        grid = Grid1D(std::vector<double>{r0 - h, r0, r0 + h});
        return;
    }
    std::vector<double> nodes;
    model->getPdeStateGrid(curve, valDate, horizon, kCallableBondStateDeviations, nSpotSteps, nodes);
    if (!nodes.empty()) {
        bool increasing = nodes.size() == nSpotSteps && std::isfinite(nodes[0]);
        for (std::size_t j = 1; increasing && j < nodes.size(); ++j)
            increasing = std::isfinite(nodes[j]) && nodes[j] > nodes[j - 1];
        ZUR_REQUIRE(increasing && nodes.front() <= r0 && r0 <= nodes.back(),
                    "CallableBondPdePricer: the short-rate model "
                        << model->getObjectId() << " gives " << nodes.size() << " states for a grid of "
                        << nSpotSteps << " that are not increasing or do not take in the initial short rate " << r0
                        << ".");
        grid = Grid1D(nodes);
        return;
    }
    // The step of nSpotSteps nodes over the span, widened where needed to put
    // r0 on a node; within a step of the lower end r0 is read between nodes.
    double step = (upper - lower) / static_cast<double>(nSpotSteps - 1);
    const double below = std::floor((r0 - lower) / step);
    if (below >= 1.0) step = (r0 - lower) / below;
    nodes.resize(nSpotSteps);
    for (std::size_t j = 0; j < nSpotSteps; ++j) nodes[j] = lower + step * static_cast<double>(j);
    if (below >= 1.0) nodes[static_cast<std::size_t>(below)] = r0;
    grid = Grid1D(nodes);
}

void CallableBondPdePricer::computeHelper(std::vector<double>& cashFlow, std::vector<bool>& callFlag,
                                          std::vector<double>& callPrice, std::vector<int>& floatingEnd,
                                          std::vector<int>& floatingPayment, std::vector<double>& floatingAccrual,
                                          std::vector<double>& cap, std::vector<double>& floor,
                                          const Grid1D& timeGrid, const ptime& valDate,
                                          const std::shared_ptr<const CallableBondSpecification>& spec,
                                          double pastFixing) {
    ZUR_REQUIRE(spec, "Null Pointer for CallableBondSpecification - don't know what to calculate!");
    const std::size_t N = timeGrid.size();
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
        if (callDates[i] < valDate) continue;
        const std::size_t k = timeGrid.getLeftIndex(callableBondTime(valDate, callDates[i]), callNode);
        // Only a call date before the previous one falls below its search start.
        if (k == N) ZUR_THROW("The calldate must be before expiry.");
        ZUR_REQUIRE(std::isfinite(callPrices[i]), "CallableBondPdePricer: the call price on "
                                                      << callDates[i] << " is " << callPrices[i] << ".");
        callFlag[k] = true;
        callPrice[k] = callPrices[i];
        callNode = k;
    }

    std::size_t paymentNode = 0, startNode = 0;
    for (const CouponDescription& c : spec->getCouponSchedule()) {
        const bool isFloating = !c.getFixingUdl().empty();
        if (c.getPaymentDate() > valDate) {
            paymentNode = callableBondNode(timeGrid, callableBondTime(valDate, c.getPaymentDate()), paymentNode);
            double amount = c.getCashflowFixedCoupon();
            if (isFloating && c.getFixingDate() < valDate) {
                // Fixed already: the floating amount at the past fixing, spread, cap and floor included.
                ZUR_REQUIRE(std::isfinite(pastFixing), "CallableBondPdePricer: the past fixing of "
                                                           << c.getFixingUdl() << " on " << c.getFixingDate()
                                                           << " is " << pastFixing << ".");
                amount += c.getCashflowFloatCoupon(valDate, std::shared_ptr<const DiscountCurve>(), pastFixing);
            } else {
                amount += c.getCashflowSpread();
            }
            cashFlow[paymentNode] += amount;
        }
        if (!isFloating || c.getFixingDate() < valDate) continue;
        const double tStart = callableBondTime(valDate, c.getFloatingStart());
        ZUR_REQUIRE(tStart >= 0.0, "CallableBondPdePricer: the floating period of the coupon paid on "
                                       << c.getPaymentDate() << " starts on " << c.getFloatingStart()
                                       << ", before the valuation date, but fixes on " << c.getFixingDate()
                                       << ".");
        startNode = callableBondNode(timeGrid, tStart, startNode);
        const std::size_t endNode = callableBondNode(timeGrid, callableBondTime(valDate, c.getFloatingEnd()), startNode);
        floatingEnd[startNode] = static_cast<int>(endNode);
        floatingPayment[startNode] = static_cast<int>(paymentNode);
        floatingAccrual[startNode] = c.getAccrualPeriod();
        cap[startNode] = c.getFloatingCap();
        floor[startNode] = c.getFloatingFloor();
    }
}

}  // namespace Finance
}  // namespace Zureduzad
