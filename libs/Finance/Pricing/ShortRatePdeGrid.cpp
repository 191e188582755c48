#include "Finance/Pricing/ShortRatePdeGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Numerics/FiniteDifference/DiscreteOperator.h"
#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::DiscreteOperator;
using Numerics::FiniteDifference::FiniteDifferenceStencil;
using Numerics::FiniteDifference::ParabolicSolver1D;
using Numerics::Grid::Grid1D;

namespace {

// The largest short rate, in either direction, that a rate grid may reach.
constexpr double kLargestRate = 100.0;
// Rate step around the initial short rate of a model whose state does not spread.
constexpr double kDeterministicStep = 1e-10;
// Relative change of the fitted diffusion's exponent up to which a time point
// keeps the factors of the one before.
constexpr double kExponentTolerance = 0.02;

// Whether rows k and l of a coefficient matrix hold the same values.
bool sameRow(const ShortRatePdeGrid::matrix& m, std::size_t k, std::size_t l, std::size_t n) {
    const double* a = &m(k, 0);
    const double* b = &m(l, 0);
    return std::equal(a, a + n, b);
}

// Weights of the solution at r0 by the cubic through the four nodes around
// it (three at a grid of three nodes), of the order of the scheme: a linear
// read-off would add the curvature times the squared distance to the next
// node, an error of the first order in the rate step where the grid does
// not hold r0. On a node the weights are that node's alone.
void readWeightsAt(const Grid1D& rateGrid, double r0, std::size_t& first, std::vector<double>& weights,
                   const std::string& owner) {
    const std::size_t n = rateGrid.size();
    ZUR_REQUIRE(n >= 2 && rateGrid[0] <= r0 && r0 <= rateGrid[n - 1],
                owner << ": the short rate " << r0 << " lies outside the rate grid from "
                      << (n > 0 ? rateGrid[0] : 0.0) << " to " << (n > 0 ? rateGrid[n - 1] : 0.0) << ".");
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

// The transpose of one step of the sweep, A u_k = E u_k+1 with
// A = I + theta dt L_k inside and E = I - (1 - theta) dt L_old inside, which
// carries state prices forward: q_k+1 = E^T A^-T q_k. The boundary rows come
// from the solver itself, with zero and unit values to tell the boundary's
// weight of the old value from its constant; only that weight enters (the
// pricing's boundary values are 0). A's factors are kept for later steps
// with the same system.
class TransposedStep {
public:
    explicit TransposedStep(const ShortRatePdeGrid& g)
        : g_(g), m_(g.M()), boundaries_(g.rateGrid), ones_(m_, 1.0), sub_(m_, 0.0), diag_(m_, 0.0), sup_(m_, 0.0),
          factor_(m_, 0.0), inverse_(m_, 0.0) {}

    // The factors of A_k, L_k being `implicitPart`, and the boundaries' weights.
    void factorise(const DiscreteOperator& implicitPart, std::size_t k, double dt, double cNew) {
        const std::size_t M = m_;
        boundaries_.applyBc_(g_.zeros.data(), dt, g_.lowerType, g_.lowerValues[k], g_.upperType, g_.upperValues[k],
                             g_.row(g_.reaction, k), g_.row(g_.convection, k), g_.row(g_.diffusion, k));
        const double lowConstant = boundaries_.rightHandSide()[0], upConstant = boundaries_.rightHandSide()[M - 1];
        boundaries_.applyBc_(ones_.data(), dt, g_.lowerType, g_.lowerValues[k], g_.upperType, g_.upperValues[k],
                             g_.row(g_.reaction, k), g_.row(g_.convection, k), g_.row(g_.diffusion, k));
        lowWeight_ = boundaries_.rightHandSide()[0] - lowConstant;
        upWeight_ = boundaries_.rightHandSide()[M - 1] - upConstant;
        const std::vector<double>&cl = implicitPart.lower(), &cd = implicitPart.diagonal(), &cu = implicitPart.upper();
        for (std::size_t j = 1; j + 1 < M; ++j) {
            sub_[j] = cNew * cl[j];
            diag_[j] = 1.0 + cNew * cd[j];
            sup_[j] = cNew * cu[j];
        }
        diag_[0] = boundaries_.diagonal()[0];
        sup_[0] = boundaries_.upper()[0];
        sub_[M - 1] = boundaries_.lower()[M - 1];
        diag_[M - 1] = boundaries_.diagonal()[M - 1];
        // A^T's elimination: sup[j-1] below, sub[j+1] above its diagonal.
        inverse_[0] = 1.0 / diag_[0];
        factor_[0] = sub_[1] * inverse_[0];
        for (std::size_t j = 1; j + 1 < M; ++j) {
            inverse_[j] = 1.0 / (diag_[j] - sup_[j - 1] * factor_[j - 1]);
            factor_[j] = sub_[j + 1] * inverse_[j];
        }
        inverse_[M - 1] = 1.0 / (diag_[M - 1] - sup_[M - 2] * factor_[M - 2]);
        factor_[M - 1] = 0.0;
    }

    // z = A^-T q by the factors.
    void solve(const std::vector<double>& q, std::vector<double>& z) const {
        const std::size_t M = m_;
        z[0] = q[0] * inverse_[0];
        for (std::size_t j = 1; j < M; ++j) z[j] = (q[j] - sup_[j - 1] * z[j - 1]) * inverse_[j];
        for (std::size_t j = M - 1; j-- > 0;) z[j] -= factor_[j] * z[j + 1];
    }

    // q = E^T z, E's boundary rows their weight of the old value alone.
    void carry(const DiscreteOperator& old, double cOld, const std::vector<double>& z, std::vector<double>& q) const {
        const std::size_t M = m_;
        const std::vector<double>&ol = old.lower(), &od = old.diagonal(), &ou = old.upper();
        // (Rows 1 and M-2 are the inner rows next to the boundary rows.)
        q[0] = lowWeight_ * z[0] - cOld * ol[1] * z[1];
        q[M - 1] = upWeight_ * z[M - 1] - cOld * ou[M - 2] * z[M - 2];
        if (M == 3) {
            q[1] = (1.0 - cOld * od[1]) * z[1];
        } else {
            q[1] = (1.0 - cOld * od[1]) * z[1] - cOld * ol[2] * z[2];
            q[M - 2] = (1.0 - cOld * od[M - 2]) * z[M - 2] - cOld * ou[M - 3] * z[M - 3];
        }
        for (std::size_t i = 2; i + 2 < M; ++i)
            q[i] = (1.0 - cOld * od[i]) * z[i] - cOld * (ou[i - 1] * z[i - 1] + ol[i + 1] * z[i + 1]);
    }

private:
    const ShortRatePdeGrid& g_;
    const std::size_t m_;
    ParabolicSolver1D boundaries_;
    const std::vector<double> ones_;
    std::vector<double> sub_, diag_, sup_, factor_, inverse_;
    double lowWeight_ = 0.0, upWeight_ = 0.0;
};

// The second and fourth moments sum w B^2 and sum w B^4 per time node k of
// the exponents B of the zero bonds A exp(-B r) of the flows paid after
// node k, weighed by their amounts discounted by the model's zero bonds and
// the survival (each where given); false where the model gives no exponents.
bool exponentMoments(const ShortRateModel1D& model, const ptime& valDate, const Grid1D& timeGrid,
                     std::size_t redemptionNode, const std::vector<double>& cashFlow,
                     const std::vector<double>& survival,
                     const std::vector<double>& zeroBonds, std::vector<double>& second, std::vector<double>& fourth) {
    const std::size_t N = timeGrid.size();
    std::vector<double> steps, stepFactors;
    model.getPdeZeroBondExponentSteps(valDate, timeGrid, steps, stepFactors);
    if (steps.size() != N - 1 || stepFactors.size() != N - 1) return false;
    // Backwards from the maturity, the exponents of the cash flows paid
    // after node k (one per payment node, the latest first) at node k.
    second.assign(N, 0.0);
    fourth.assign(N, 0.0);
    std::vector<double> exponents, weights;
    exponents.reserve(N);
    weights.reserve(N);
    for (std::size_t k = N - 1; k-- > 0;) {
        const std::size_t m = k + 1;
        const double amount = cashFlow[m] + (m == redemptionNode ? 1.0 : 0.0);
        if (amount != 0.0) {
            exponents.push_back(0.0);
            weights.push_back(amount * (zeroBonds.size() == N ? zeroBonds[m] : 1.0) *
                              (survival.size() == N ? survival[m] : 1.0));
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
    return true;
}

}  // namespace

ShortRatePdeGrid::ShortRatePdeGrid(std::string ownerName) : owner(std::move(ownerName)) {}

void ShortRatePdeGrid::place(Grid1D times, const std::shared_ptr<const ShortRateModel1D>& model,
                             const std::shared_ptr<const DiscountCurve>& curve, const ptime& valDate,
                             std::size_t nSpotSteps) {
    ZUR_REQUIRE(times.size() > 0, owner << ": the time grid is empty.");
    timeGrid = std::move(times);
    redemptionNode = timeGrid.size() - 1;
    placeRateGrid(rateGrid, model, curve, valDate, timeGrid[timeGrid.size() - 1], nSpotSteps, owner);
    r0 = model->getInitialValue(curve, valDate);
    readWeightsAt(rateGrid, r0, readFirst, readWeights, owner);
}

void ShortRatePdeGrid::fit(const ShortRateModel1D& model, const std::shared_ptr<const DiscountCurve>& curve,
                           const ptime& valDate, const std::vector<double>& cashFlow,
                           const std::vector<double>& survival) {
    const std::size_t N = this->N(), M = this->M();
    ZUR_REQUIRE(cashFlow.size() == N && (survival.empty() || survival.size() == N),
                owner << ": " << cashFlow.size() << " cash flows and " << survival.size()
                      << " survival values for a time grid of " << N << " nodes.");
    fillCoefficients(model, curve, valDate);
    // The first two backward steps are fully implicit, damping what the
    // payoff's kinks would start; the others are Crank-Nicolson. (Explicit
    // steps there would blow up once dt exceeds dr^2 / (2 diffusion).)
    theta.assign(N, 0.5);
    for (std::size_t k = N >= 3 ? N - 3 : 0; k < N; ++k) theta[k] = 1.0;
    zeros.assign(M, 0.0);

    std::vector<double> zeroBonds;
    model.getPdeZeroBonds(curve, valDate, timeGrid, zeroBonds);
    if (!zeroBonds.empty()) {
        ZUR_REQUIRE(zeroBonds.size() == N,
                    owner << ": the short-rate model " << model.getObjectId() << " gives no zero bond per time node.");
        for (double z : zeroBonds)
            ZUR_REQUIRE(std::isfinite(z) && z > 0.0, owner << ": the short-rate model " << model.getObjectId()
                                                           << " gives the zero bond " << z << " on the time grid.");
    }
    fitDiffusion(model, valDate, cashFlow, survival, zeroBonds);
    if (!zeroBonds.empty())
        fitDiscount(zeroBonds, model.getObjectId());
    else
        takeModelDiscount(model, curve, valDate);
}

double ShortRatePdeGrid::keptCoefficientValues() const {
    double kept = 0.0;
    for (const auto* m : {&reaction, &convection, &diffusion})
        if (m->size1() == N() && m->size2() == M()) kept += static_cast<double>(N() * M());
    return kept;
}

void ShortRatePdeGrid::fillCoefficients(const ShortRateModel1D& model,
                                        const std::shared_ptr<const DiscountCurve>& curve, const ptime& valDate) {
    const std::size_t N = this->N(), M = this->M();
    // The matrices may come filled from an earlier pricing on these grids:
    // marked, so that a model that leaves them alone is not taken for one
    // that filled them.
    for (auto* m : {&reaction, &convection, &diffusion}) {
        if (m->size1() == N && m->size2() == M && N > 0 && M > 0)
            (*m)(0, 0) = (*m)(N - 1, M - 1) = std::numeric_limits<double>::quiet_NaN();
    }
    model.getPdeCoefficients(curve, reaction, convection, diffusion, valDate, rateGrid, timeGrid);
    // A model without an equation on these grids would be read outside its arrays.
    for (const auto* m : {&reaction, &convection, &diffusion})
        ZUR_REQUIRE(m->size1() == N && m->size2() == M && (N == 0 || M == 0 || (!std::isnan((*m)(0, 0)) &&
                                                                                 !std::isnan((*m)(N - 1, M - 1)))),
                    owner << ": the short-rate model " << model.getObjectId()
                          << " gives no PDE coefficients on the grids (" << m->size1() << " x " << m->size2()
                          << " for " << N << " x " << M << ").");
    // Where a model's diffusion turns negative on the grid (CIR below 0, if
    // its range reached there: sigma^2 r / 2) the backward equation is
    // ill-posed and the sweep would blow up: no diffusion there.
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t j = 0; j < M; ++j)
            if (diffusion(k, j) < 0.0) diffusion(k, j) = 0.0;
    model.getPdeBoundaryConditions(curve, lowerType, lowerValues, upperType, upperValues, valDate, rateGrid,
                                   timeGrid);
    ZUR_REQUIRE(lowerValues.size() >= N && upperValues.size() >= N && lowerType != BoundaryConditionType::None &&
                    upperType != BoundaryConditionType::None,
                owner << ": the short-rate model " << model.getObjectId()
                      << " gives no boundary conditions on the grids.");
}

ShortRatePdeGrid::OverDiffusionSeries ShortRatePdeGrid::overDiffusionSeries(double hl, double hr) {
    // The terms of (2 / (h- + h+)) sum_n B^(n-2) (h-^(n-1) + (-h+)^(n-1)) / n! for n = 3 to 6.
    OverDiffusionSeries s;
    const double f = 2.0 / (hl + hr);
    const double l2 = hl * hl, r2 = hr * hr;
    s.c1 = f * (l2 - r2) / 6.0;
    s.c2 = f * (l2 * hl + r2 * hr) / 24.0;
    s.c3 = f * (l2 * l2 - r2 * r2) / 120.0;
    s.c4 = f * (l2 * l2 * hl + r2 * r2 * hr) / 720.0;
    return s;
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
void ShortRatePdeGrid::fitDiffusion(const ShortRateModel1D& model, const ptime& valDate,
                                    const std::vector<double>& cashFlow, const std::vector<double>& survival,
                                    const std::vector<double>& zeroBonds) {
    const std::size_t N = this->N(), M = this->M();
    if (N < 2 || M < 3) return;
    std::vector<double> second, fourth;
    if (!exponentMoments(model, valDate, timeGrid, redemptionNode, cashFlow, survival, zeroBonds, second, fourth))
        return;
    std::vector<OverDiffusionSeries> series(M);
    for (std::size_t j = 1; j + 1 < M; ++j)
        series[j] = overDiffusionSeries(rateGrid[j] - rateGrid[j - 1], rateGrid[j + 1] - rateGrid[j]);
    // The factors are kept while the exponent moves by less than 2 % (their
    // deviation from 1 then by less than 4 % of itself): equal coefficient
    // rows over those steps keep the discount fit's elimination.
    std::vector<double> factors(M, 1.0);
    double used = 0.0;
    for (std::size_t k = 0; k + 1 < N; ++k) {
        if (!(second[k] > 0.0 && fourth[k] > 0.0)) continue;
        const double b = std::sqrt(fourth[k] / second[k]);
        if (!std::isfinite(b)) continue;
        if (!(std::fabs(b - used) <= kExponentTolerance * used)) {
            used = b;
            for (std::size_t j = 1; j + 1 < M; ++j) {
                const double R = series[j].factor(b);
                factors[j] = R > 0.5 ? 1.0 / R : 1.0;
            }
        }
        double* row = &diffusion(k, 0);
        for (std::size_t j = 1; j + 1 < M; ++j) row[j] *= factors[j];
    }
}

// The discount per step that makes the discrete scheme reprice the model's
// zero bonds at every time node, as a tree's shift is fitted to the curve on
// its own lattice. The state prices of the scheme (the read-off weights at
// the valuation date, carried forward through the transposed steps of the
// main sweep) sum at node n to the scheme's zero bond to n before any
// discount; the discount to n is the model's zero bond over that sum. The
// scheme's error on exp(-B x), steep for long bonds at high variance, then
// leaves the bond's zero bonds alone.
void ShortRatePdeGrid::fitDiscount(const std::vector<double>& zeroBonds, const std::string& modelId) {
    const std::size_t N = this->N(), M = this->M();
    const auto stencil = std::make_shared<const FiniteDifferenceStencil>(rateGrid);
    DiscreteOperator first(stencil), second(stencil);
    DiscreteOperator* current = &first;  // L_k
    DiscreteOperator* next = &second;    // L_k+1 where it differs from L_k
    TransposedStep transposed(*this);
    std::vector<double> q(M, 0.0), z(M, 0.0);
    for (std::size_t i = 0; i < readWeights.size(); ++i) q[readFirst + i] = readWeights[i];
    discount.assign(N, 1.0);
    stepDiscount.assign(N, 1.0);
    double previous = zeroBonds[0];
    discount[0] = previous;
    if (N > 1) current->setCoefficients(row(reaction, 0), row(convection, 0), row(diffusion, 0));
    bool sameAsBefore = false;  // row k equals row k-1
    for (std::size_t k = 0; k + 1 < N; ++k) {
        // The step into node k: A u_k = E u_k+1 with A = I + theta dt L_k inside,
        // E = I - (1 - theta) dt L_k+1 inside (L_k at the sweep's first step).
        const bool firstOfSweep = k + 2 == N;
        const bool nextSame = !firstOfSweep && sameRow(reaction, k, k + 1, M) &&
                              sameRow(convection, k, k + 1, M) && sameRow(diffusion, k, k + 1, M);
        if (!firstOfSweep && !nextSame)
            next->setCoefficients(row(reaction, k + 1), row(convection, k + 1), row(diffusion, k + 1));
        const DiscreteOperator& old = firstOfSweep || nextSame ? *current : *next;
        const double dt = timeGrid[k] - timeGrid[k + 1];
        const double cNew = theta[k] * dt, cOld = (1.0 - theta[k]) * dt;
        // A_k and its factors are those of the step before where nothing they
        // are made of changed (constant coefficients on equal steps; the time
        // grid's steps between its targets differ by rounding only, which
        // moves the fitted discount by less than 1e-13).
        const double previousDt = k > 0 ? timeGrid[k - 1] - timeGrid[k] : 0.0;
        const bool sameSystem = k > 0 && sameAsBefore && std::fabs(dt - previousDt) <= 1e-12 * std::fabs(dt) &&
                                theta[k] == theta[k - 1] && lowerValues[k] == lowerValues[k - 1] &&
                                upperValues[k] == upperValues[k - 1];
        if (!sameSystem) transposed.factorise(*current, k, dt, cNew);
        transposed.solve(q, z);
        transposed.carry(old, cOld, z, q);
        double sum = 0.0;
        for (double v : q) sum += v;
        const double fitted = zeroBonds[k + 1] / sum;
        ZUR_REQUIRE(std::isfinite(fitted) && fitted > 0.0,
                    owner << ": the scheme of the short-rate model " << modelId << " gives the state prices " << sum
                          << " at " << timeGrid[k + 1] << " years; the discount cannot be fitted to the zero bond "
                          << zeroBonds[k + 1] << ".");
        discount[k + 1] = fitted;
        stepDiscount[k] = fitted / previous;
        previous = fitted;
        if (!firstOfSweep && !nextSame) std::swap(current, next);
        sameAsBefore = nextSame;
    }
}

void ShortRatePdeGrid::takeModelDiscount(const ShortRateModel1D& model,
                                         const std::shared_ptr<const DiscountCurve>& curve, const ptime& valDate) {
    const std::size_t N = this->N();
    model.getPdeDiscountFactors(curve, valDate, timeGrid, discount);
    ZUR_REQUIRE(discount.size() == N, owner << ": the short-rate model " << model.getObjectId()
                                            << " gives no discount factor per time node.");
    stepDiscount.assign(N, 1.0);
    for (std::size_t k = 0; k < N; ++k) {
        ZUR_REQUIRE(std::isfinite(discount[k]) && discount[k] > 0.0,
                    owner << ": the short-rate model " << model.getObjectId() << " gives the discount factor "
                          << discount[k] << " on the time grid.");
        if (k > 0) stepDiscount[k - 1] = discount[k] / discount[k - 1];
    }
}

void ShortRatePdeGrid::step(ParabolicSolver1D& solver, std::vector<double>& out, const std::vector<double>& next,
                            std::size_t k) const {
    solver.step(out, next, zeros.data(), zeros.data(), row(reaction, k), row(convection, k), row(diffusion, k),
                timeGrid[k] - timeGrid[k + 1], theta[k], lowerType, lowerValues[k], upperType, upperValues[k]);
    const double f = stepDiscount[k];
    if (f != 1.0)
        for (double& v : out) v *= f;
}

double ShortRatePdeGrid::readAtShortRate(const std::vector<double>& values) const {
    double value = 0.0;
    for (std::size_t i = 0; i < readWeights.size(); ++i) value += readWeights[i] * values[readFirst + i];
    return value;
}

void ShortRatePdeGrid::placeRateGrid(Grid1D& grid, const std::shared_ptr<const ShortRateModel1D>& model,
                                     const std::shared_ptr<const DiscountCurve>& curve, const ptime& valDate,
                                     double horizon, std::size_t nSpotSteps, const std::string& owner) {
    ZUR_REQUIRE(model, owner << ": the short-rate model must not be null.");
    if (nSpotSteps < 3) ZUR_THROW("Spotgrid must contain at least 3 points.");
    const std::pair<double, double> span = model->getPdeStateRange(curve, valDate, horizon, kStateDeviations);
    const double r0 = model->getInitialValue(curve, valDate);
    ZUR_REQUIRE(std::isfinite(span.first) && std::isfinite(span.second) && span.first <= span.second &&
                    std::isfinite(r0),
                owner << ": the short-rate model " << model->getObjectId() << " gives the state range " << span.first
                      << " to " << span.second << " and the initial short rate " << r0 << ".");
    const double lower = std::min(span.first, r0), upper = std::max(span.second, r0);
    // Rates of extreme magnitude (parameters such as a long-term level of
    // 1e300) stretch the grid until its steps resolve nothing and the sweep's
    // values are no prices (negative ones, for one).
    ZUR_REQUIRE(lower >= -kLargestRate && upper <= kLargestRate,
                owner << ": the short-rate model " << model->getObjectId() << " gives short rates from " << lower
                      << " to " << upper << " (the initial short rate " << r0 << "); a rate grid beyond -"
                      << kLargestRate << " to " << kLargestRate << " (10,000 % a year) prices nothing.");
    if (!(lower < upper)) {
        // Without volatility the state stays at r0, where the equation has
        // neither diffusion nor drift nor reaction: the value there is
        // discounted deterministically, and a call compares it alone with
        // the call price. Two neighbours this close leave the call's cell
        // average that comparison to 1e-10 of the value's slope.
        const double h = kDeterministicStep;
        grid = Grid1D(std::vector<double>{r0 - h, r0, r0 + h});
        return;
    }
    std::vector<double> nodes;
    model->getPdeStateGrid(curve, valDate, horizon, kStateDeviations, nSpotSteps, nodes);
    if (!nodes.empty()) {
        bool increasing = nodes.size() == nSpotSteps && std::isfinite(nodes[0]);
        for (std::size_t j = 1; increasing && j < nodes.size(); ++j)
            increasing = std::isfinite(nodes[j]) && nodes[j] > nodes[j - 1];
        ZUR_REQUIRE(increasing && nodes.front() <= r0 && r0 <= nodes.back(),
                    owner << ": the short-rate model " << model->getObjectId() << " gives " << nodes.size()
                          << " states for a grid of " << nSpotSteps
                          << " that are not increasing or do not take in the initial short rate " << r0 << ".");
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

}  // namespace Finance
}  // namespace Zureduzad
