#include "Numerics/FiniteDifference/Pde1D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {

typedef LinearAlgebra::Matrix PdeMatrix;

// Whether a, b and c hold over the steps (a row per step, in both halves of
// it) rather than at the time points: some of them has a row per step, and
// there are at least two steps (one row for one step is both).
bool pdeCoefficientsOverSteps(const PdeMatrix& a, const PdeMatrix& b, const PdeMatrix& c, std::size_t nT) {
    return nT > 2 && (a.size1() == nT - 1 || b.size1() == nT - 1 || c.size1() == nT - 1);
}

// A coefficient has a row per time point or one row for all of them; a and
// e may also be empty (zero). a, b and c may instead have a row per step,
// all of them that have more than one row.
void checkPdeCoefficientShapes(const PdeMatrix& a, const PdeMatrix& b, const PdeMatrix& c, const PdeMatrix& e,
                               std::size_t nT, std::size_t nX) {
    const bool overSteps = pdeCoefficientsOverSteps(a, b, c, nT);
    const std::size_t rows = overSteps ? nT - 1 : nT;
    auto rowsFit = [rows](const PdeMatrix& m) { return m.size1() == rows || m.size1() == 1; };
    auto empty = [](const PdeMatrix& m) { return m.size1() == 0 && m.size2() == 0; };
    if (overSteps && (!(rowsFit(a) || empty(a)) || !rowsFit(b) || !rowsFit(c)))
        ZUR_THROW("Error: coefficients a, b, c with " << a.size1() << ", " << b.size1() << ", " << c.size1()
                                                      << " rows: a row per step (" << nT - 1
                                                      << ") for some of them needs one for all of them with more than "
                                                         "one row");
    auto nodeRowsFit = [nT](const PdeMatrix& m) { return m.size1() == nT || m.size1() == 1; };
    if (!rowsFit(a) && !empty(a))
        ZUR_THROW("Error: coefficient a.size1() != timeGrid.size() " << a.size1() << " " << nT);
    if (!rowsFit(b)) ZUR_THROW("Error: coefficient b.size1() != timeGrid.size() " << b.size1() << " " << nT);
    if (!rowsFit(c)) ZUR_THROW("Error: coefficient c.size1() != timeGrid.size() " << c.size1() << " " << nT);
    if (!nodeRowsFit(e) && !empty(e))
        ZUR_THROW("Error: coefficient e.size1() != timeGrid.size() " << e.size1() << " " << nT);
    if (a.size2() != nX && !empty(a))
        ZUR_THROW("Error: coefficient a.size2() != xGrid.size() " << a.size2() << " " << nX);
    if (b.size2() != nX) ZUR_THROW("Error: coefficient b.size2() != xGrid.size() " << b.size2() << " " << nX);
    if (c.size2() != nX) ZUR_THROW("Error: coefficient c.size2() != xGrid.size() " << c.size2() << " " << nX);
    if (e.size2() != nX && !empty(e))
        ZUR_THROW("Error: coefficient e.size2() != xGrid.size() " << e.size2() << " " << nX);
}

void checkPdeStepRates(const PdeStepRates& rates, std::size_t nT, std::size_t nX) {
    auto check = [nT](const std::vector<double>& v, const char* name) {
        if (!v.empty() && v.size() != nT - 1)
            ZUR_THROW("Error: step rates " << name << " for " << v.size() << " steps, expected none or " << nT - 1);
        for (double r : v)
            if (!std::isfinite(r)) ZUR_THROW("Error: step rates " << name << " not finite: " << r);
    };
    check(rates.reaction, "reaction");
    check(rates.drift, "drift");
    check(rates.sourceScale, "sourceScale");
    if (!rates.drift.empty() && rates.driftWeights.size() != nX)
        ZUR_THROW("Error: step rates driftWeights for " << rates.driftWeights.size() << " points, expected " << nX);
}

// Marks the steps first ... last implicit for a singularity at t[k], first
// at least nEuler steps and minDomain in time before t[k].
void markImplicitStepsAfterSingularity(std::vector<double>& theta, const Grid::Grid1D& t, std::size_t k,
                                       std::size_t last, std::size_t nEuler, double minDomain) {
    std::size_t first = 0;
    if (k > nEuler) {
        const std::size_t lo = k - nEuler;
        if (t[k] - t[lo] >= minDomain) {
            first = lo;
        } else {
            for (std::size_t j = lo; j-- > 0;) {
                if (t[k] - t[j] >= minDomain) {
                    first = j;
                    break;
                }
            }
        }
    }
    for (std::size_t j = first; j <= last; ++j) theta[j] = 1.0;
}

// A solve with an exercise obstacle ends (at the first time) with an
// implicit step. Each step's exercise boundary crosses nodes and leaves a
// kink that Crank-Nicolson carries on undamped (its factor tends to -1 for
// the grid's shortest waves, the more so the longer the step), so that on
// uniform steps the final slice zigzags from node to node near the boundary:
// a price holds, but a gamma read off the slice does not (an in-the-money
// American put's swung by -2.9 % to +9.7 % of itself with the strike at the
// default grid). One implicit step of the grid's length damps those waves
// by its factor 1 / (1 + lambda dt) at least, at a first-order error of that
// step alone. Where the steps shrink towards the first time (a grid graded
// there), the short Crank-Nicolson steps damp them as the equation does, and
// the first step, short, changes little. Returns whether the step was a
// Crank-Nicolson one: the solve then takes it extrapolated (see
// Pde1DBackwardSolver::extrapolatedFinalStep), so that its error is of
// second order as the Crank-Nicolson step's was.
bool markImplicitFinalStepOfAnObstacle(std::vector<double>& theta, const std::vector<LUType::Type>& luTypes) {
    const bool obstacle =
        std::any_of(luTypes.begin(), luTypes.end(), [](LUType::Type type) { return type != LUType::Regular; });
    if (!obstacle || theta.empty() || theta[0] >= 1.0) return false;
    theta[0] = 1.0;
    return true;
}

// Where the exercise in force changes inside the grid (a right that opens
// or ends, read backwards: a call from day 50 on), the slice carries the
// kink its obstacle left at the change (where the value met the call
// price): the steps that meet it are implicit, as after any singularity.
// Crank-Nicolson carried that kink's shortest waves undamped to the first
// time, where a convertible's gamma read off the slice was 25 % low at the
// call price and 5 to 7 % high within 1.5 % of it.
void markImplicitStepsAfterAChangeOfExercise(std::vector<double>& theta, const Grid::Grid1D& t,
                                             const std::vector<LUType::Type>& luTypes, std::size_t nEuler,
                                             double minDomain) {
    for (std::size_t k = 1; k < luTypes.size() && k < theta.size(); ++k)
        if (luTypes[k] != luTypes[k - 1]) markImplicitStepsAfterSingularity(theta, t, k, k - 1, nEuler, minDomain);
}

// The row of a matrix as contiguous doubles (row-major storage).
inline const double* pdeRow(const PdeMatrix& m, std::size_t k) { return &m.data()[k * m.size2()]; }
inline double* pdeRow(PdeMatrix& m, std::size_t k) { return &m.data()[k * m.size2()]; }

// The rates of one step: reaction and drift added to a and b (the drift
// times the point's weight), and the factor of the source.
struct Pde1DStepConstants {
    double reaction, drift, sourceScale;
};

// The operator row L = a + b D1 + c D2 at point j, with the step's rates.
struct Pde1DOperatorRow {
    double lower, diagonal, upper;
};

// The Crank-Nicolson sweep over the inner points 1 ... n - 2 of one step:
// the right-hand side with the operator rows of the later time (read from
// op* before they are replaced), then the operator rows of the earlier time
// and the rows of the implicit system. The rows in op* carry the rates of
// the step before; with Correct the explicit part adds the change of rates,
// dReaction + dDrift w D1, so that both halves take this step's rates.
// With KeepOperator the earlier time's rows are those of the later (the same
// coefficient rows and rates) and stay. With OneOperator the coefficient
// rows hold over the step: the explicit half takes the step's own rows, made
// first. The arrays do not overlap, which lets the compiler keep the sweep
// on vector registers.
template <bool Correct, bool KeepOperator, bool OneOperator>
void pde1DCrankNicolsonSweep(std::size_t n, const double* __restrict__ u, const double* __restrict__ eNew,
                             const double* __restrict__ eOld, const double* __restrict__ a,
                             const double* __restrict__ b, const double* __restrict__ c,
                             const double* __restrict__ w, const double* __restrict__ d1L,
                             const double* __restrict__ d1C, const double* __restrict__ d1U,
                             const double* __restrict__ d2L, const double* __restrict__ d2C,
                             const double* __restrict__ d2U, double* __restrict__ opLower,
                             double* __restrict__ opDiagonal, double* __restrict__ opUpper,
                             double* __restrict__ sysLower, double* __restrict__ sysDiagonal,
                             double* __restrict__ sysUpper, double* __restrict__ rhs, double cNew, double cOld,
                             double sourceNew, double sourceOld, const Pde1DStepConstants& rates,
                             double dReaction, double dDrift) {
    static_assert(!(Correct && OneOperator), "one operator for the step has the step's rates in its rows");
    const double reaction = rates.reaction, drift = rates.drift;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        double lower = opLower[j], diagonal = opDiagonal[j], upper = opUpper[j];
        double explicitPart = 0.0;
        if (!OneOperator) {
            explicitPart = lower * u[j - 1] + diagonal * u[j] + upper * u[j + 1];
            if (Correct)
                explicitPart +=
                    dReaction * u[j] + dDrift * w[j] * (d1L[j] * u[j - 1] + d1C[j] * u[j] + d1U[j] * u[j + 1]);
        }
        if (!KeepOperator) {
            const double bj = b[j] + drift * w[j];
            lower = bj * d1L[j] + c[j] * d2L[j];
            diagonal = bj * d1C[j] + (a[j] + reaction) + c[j] * d2C[j];
            upper = bj * d1U[j] + c[j] * d2U[j];
            opLower[j] = lower;
            opDiagonal[j] = diagonal;
            opUpper[j] = upper;
        }
        if (OneOperator) explicitPart = lower * u[j - 1] + diagonal * u[j] + upper * u[j + 1];
        rhs[j] = u[j] + cOld * explicitPart + sourceNew * eNew[j] + sourceOld * eOld[j];
        sysLower[j] = -cNew * lower;
        sysDiagonal[j] = 1.0 - cNew * diagonal;
        sysUpper[j] = -cNew * upper;
    }
}

// One backward solve, step by step. Each step runs the stages
//   coefficients  right-hand side and the rows of the implicit system,
//   boundaries    the rows of the lower and upper boundary conditions,
//   solve         the tridiagonal solve, with the exercise obstacle inside,
// then applies the modifier of its time and stores the slice.
class Pde1DBackwardSolver {
public:
    Pde1DBackwardSolver(PdeMatrix& result, const Grid::Grid1D& t, const Grid::Grid1D& x, const PdeMatrix& a,
                        const PdeMatrix& b, const PdeMatrix& c, const PdeMatrix& d, const PdeMatrix& e,
                        const std::vector<BoundaryCondition1D>& downBCs, const std::vector<BoundaryCondition1D>& upBCs,
                        const std::vector<LUType::Type>& luTypes, const Pde1D::Modifiers& modifiers,
                        const std::vector<double>& theta, const PdeStepRates& rates, Pde1D::Slices* beforeModifiers,
                        bool extrapolateFinalStep)
        : result_(result), t_(t), x_(x), a_(a), b_(b), c_(c), d_(d), e_(e), downBCs_(downBCs), upBCs_(upBCs),
          luTypes_(luTypes), modifiers_(modifiers), theta_(theta), rates_(rates), nX_(x.size()),
          extrapolateFinalStep_(extrapolateFinalStep),
          perStep_(pdeCoefficientsOverSteps(a, b, c, t.size())), stencil_(x),
          staggered_(Grid::GridGenerator1D::createStaggeredGrid(x)) {
        std::vector<double> spots(staggered_->getGridPoints());
        for (double& s : spots) s = std::exp(s);
        spotGrid_ = Grid::Grid1D(spots);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (std::vector<double>* v : {&opLower_, &opDiagonal_, &opUpper_, &sysLower_, &sysDiagonal_, &sysUpper_,
                                       &rhs_, &slice_})
            v->assign(nX_, nan);
        beforeModifiers_ = beforeModifiers;
        if (beforeModifiers_) beforeModifiers_->clear();
        driftWeights_ = rates.drift.empty() ? std::vector<double>(nX_, 0.0) : rates.driftWeights;
        zeros_.assign(nX_, 0.0);
    }

    // The terminal slice (row nT - 1, after its modifier) and every step back to row 0.
    void run(const std::vector<double>& g) {
        const std::size_t nT = t_.size();
        std::copy(g.begin(), g.end(), pdeRow(result_, nT - 1));
        sliceSolved_ = false;
        if (modifiers_.size() == nT && modifiers_[nT - 1]) {
            modify(nT - 1);
            sliceSolved_ = true;
        }
        for (std::size_t k = nT - 1; k-- > 0;) {
            if (k == 0 && extrapolateFinalStep_)
                extrapolatedFinalStep();
            else
                implicitOrCrankNicolsonStep(k);
            if (k < modifiers_.size() && modifiers_[k]) modify(k);
        }
    }

private:
    // Step k into row k of the result; returns the range of rows solved.
    std::pair<std::size_t, std::size_t> implicitOrCrankNicolsonStep(std::size_t k) {
        stepCoefficients(k);
        const std::pair<std::size_t, std::size_t> range = boundaryRows(k);
        solve(k, range.first, range.second);
        return range;
    }
    void extrapolatedFinalStep();
    // The modifier of time k on row k of the result.
    void modify(std::size_t k) {
        std::copy(pdeRow(result_, k), pdeRow(result_, k) + nX_, slice_.begin());
        if (beforeModifiers_) (*beforeModifiers_)[k] = slice_;
        modifiers_[k]->modify(slice_, x_, *staggered_, spotGrid_);
        std::copy(slice_.begin(), slice_.end(), pdeRow(result_, k));
    }
    // Row k of a coefficient: its only row if it has one, zeros if none.
    const double* coefficientRow(const PdeMatrix& m, std::size_t k) const {
        return m.size1() == 0 ? zeros_.data() : pdeRow(m, m.size1() == 1 ? 0 : k);
    }
    Pde1DStepConstants ratesOf(std::size_t k) const {
        return Pde1DStepConstants{rates_.reaction.empty() ? 0.0 : rates_.reaction[k],
                                  rates_.drift.empty() ? 0.0 : rates_.drift[k],
                                  rates_.sourceScale.empty() ? 1.0 : rates_.sourceScale[k]};
    }
    // The operator row at point j from the coefficients of time row m and the step's rates.
    Pde1DOperatorRow operatorRow(std::size_t m, std::size_t j, const Pde1DStepConstants& rates) const {
        const double bj = coefficientRow(b_, m)[j] + rates.drift * driftWeights_[j], cj = coefficientRow(c_, m)[j];
        const FiniteDifferenceStencil& s = stencil_;
        return Pde1DOperatorRow{bj * s.d1Lower()[j] + cj * s.d2Lower()[j],
                                bj * s.d1Center()[j] + (coefficientRow(a_, m)[j] + rates.reaction) + cj * s.d2Center()[j],
                                bj * s.d1Upper()[j] + cj * s.d2Upper()[j]};
    }
    void storeRow(std::size_t j, const Pde1DOperatorRow& row) {
        opLower_[j] = row.lower;
        opDiagonal_[j] = row.diagonal;
        opUpper_[j] = row.upper;
    }
    void systemRow(std::size_t j, double cNew) {
        sysLower_[j] = -cNew * opLower_[j];
        sysDiagonal_[j] = 1.0 - cNew * opDiagonal_[j];
        sysUpper_[j] = -cNew * opUpper_[j];
    }

    void stepCoefficients(std::size_t k);
    std::pair<std::size_t, std::size_t> boundaryRows(std::size_t k);
    // The row of an equation boundary (not Dirichlet) and its term, from the
    // coefficients of time row m and the step's rates.
    Pde1DOperatorRow boundaryRow(const BoundaryCondition1D& bc, bool lowerSide, std::size_t m,
                                 const Pde1DStepConstants& rates, double& term);
    void solve(std::size_t k, std::size_t from, std::size_t to);
    double linearLowWeight(std::size_t i);
    double linearUpWeight(std::size_t i);

    PdeMatrix& result_;
    const Grid::Grid1D& t_;
    const Grid::Grid1D& x_;
    const PdeMatrix &a_, &b_, &c_, &d_, &e_;
    const std::vector<BoundaryCondition1D>& downBCs_;
    const std::vector<BoundaryCondition1D>& upBCs_;
    const std::vector<LUType::Type>& luTypes_;
    const Pde1D::Modifiers& modifiers_;
    const std::vector<double>& theta_;
    const PdeStepRates& rates_;
    const std::size_t nX_;
    // The first step is implicit for an obstacle only: it is taken
    // extrapolated, and its steps scaled by stepScale_ meanwhile.
    const bool extrapolateFinalStep_;
    double stepScale_ = 1.0;
    // a, b, c hold over the steps: both halves of step k take row k.
    const bool perStep_;
    const FiniteDifferenceStencil stencil_;
    const std::shared_ptr<Grid::Grid1D> staggered_;
    Grid::Grid1D spotGrid_;
    std::vector<double> driftWeights_, zeros_;
    std::vector<double> opLower_, opDiagonal_, opUpper_, sysLower_, sysDiagonal_, sysUpper_, rhs_, slice_;
    // The final step's full implicit step and the slice it starts from.
    std::vector<double> fullStep_, laterSlice_;
    // Receives the slices before the modifiers of their times, when given.
    Pde1D::Slices* beforeModifiers_ = nullptr;
    // Whether the slice was solved or modified yet (the points outside the
    // first step's domain are not-a-number).
    bool sliceSolved_ = false;
    // The rates whose operator rows op* hold (those of the step before).
    Pde1DStepConstants opRates_{0.0, 0.0, 1.0};
    // The coefficient rows of a, b, c that the rows in op* were made from.
    std::array<const double*, 3> opRows_{{nullptr, nullptr, nullptr}};
    // Weights q of the nodes beyond a LinearInSpot boundary, for the index
    // the boundary had last (it rarely moves).
    std::size_t linearLowIndex_ = std::numeric_limits<std::size_t>::max();
    std::size_t linearUpIndex_ = std::numeric_limits<std::size_t>::max();
    double linearLow_ = 0.0, linearUp_ = 0.0;
};

// The boundary row a + p P + o O at a grid node whose stencils P (that of the
// prescribed derivative, value v) and O reach one node beyond: P's equation
// P u = v gives that node's value, which O then reads. Returns the row on the
// nodes inside; term, the part from v.
Pde1DOperatorRow pde1DRowWithoutNodeBeyond(bool lowerSide, double v, double a, double p, double pL, double pC,
                                           double pU, double o, double oL, double oC, double oU, double& term) {
    if (lowerSide) {
        term = v * (p + o * oL / pL);
        return Pde1DOperatorRow{0.0, a + o * (oC - oL * pC / pL), o * (oU - oL * pU / pL)};
    }
    term = v * (p + o * oU / pU);
    return Pde1DOperatorRow{o * (oL - oU * pL / pU), a + o * (oC - oU * pC / pU), 0.0};
}

// The lower side's node beyond a LinearInSpot boundary at i, at the
// stencil's left spacing, takes the value of the line in e^x through u[i]
// and u[i + 1]: (1 + q) u[i] - q u[i + 1].
double Pde1DBackwardSolver::linearLowWeight(std::size_t i) {
    if (i != linearLowIndex_) {
        const double hL = i > 0 ? x_[i] - x_[i - 1] : x_[1] - x_[0];
        const double hR = i + 1 < nX_ ? x_[i + 1] - x_[i] : hL;
        linearLow_ = -std::expm1(-hL) / std::expm1(hR);
        linearLowIndex_ = i;
    }
    return linearLow_;
}

// The same beyond the upper node: (1 + q) u[i] - q u[i - 1].
double Pde1DBackwardSolver::linearUpWeight(std::size_t i) {
    if (i != linearUpIndex_) {
        const double hR = i + 1 < nX_ ? x_[i + 1] - x_[i] : x_[nX_ - 1] - x_[nX_ - 2];
        const double hL = i > 0 ? x_[i] - x_[i - 1] : hR;
        linearUp_ = std::expm1(hR) / -std::expm1(-hL);
        linearUpIndex_ = i;
    }
    return linearUp_;
}

// Stage 1: the right-hand side from the slice of time k + 1, the operator
// rows of time k with the step's rates and the rows of the implicit system
// 1 - theta dt L, in one sweep; row j reads only its own previous row before
// replacing it. The boundary rows of a Crank-Nicolson step take the explicit
// half of their condition here.
void Pde1DBackwardSolver::stepCoefficients(std::size_t k) {
    const double* u = pdeRow(result_, k + 1);
    const double dt = (t_[k + 1] - t_[k]) * stepScale_;
    const double th = theta_[k];
    const double cNew = th * dt, cOld = (1.0 - th) * dt;
    const Pde1DStepConstants rates = ratesOf(k);
    const double sourceNew = cNew * rates.sourceScale, sourceOld = cOld * rates.sourceScale;
    const double* ak = coefficientRow(a_, k);
    const double* bk = coefficientRow(b_, k);
    const double* ck = coefficientRow(c_, k);
    const double* ek = coefficientRow(e_, k);
    const double* eOld = coefficientRow(e_, k + 1);
    double* r = rhs_.data();
    if (th >= 1.0) {
        for (std::size_t j = 0; j < nX_; ++j) {
            r[j] = u[j] + sourceNew * ek[j] + sourceOld * eOld[j];
            storeRow(j, operatorRow(k, j, rates));
            systemRow(j, cNew);
        }
        opRates_ = rates;
        opRows_ = {ak, bk, ck};
        return;
    }
    // A Crank-Nicolson step keeps the boundaries of the step before (a change
    // is a singularity, solved implicitly). The explicit half of a boundary
    // row that is an equation, at the grid ends as at an inner index, has no
    // weight beyond the boundary, where the slice may not be solved yet: the
    // product is taken over the domain only. It takes the coefficients of
    // the later time, or the step's own where they hold over the step.
    double lowExplicit = 0.0, upExplicit = 0.0;
    const std::size_t explicitRow = perStep_ ? k : k + 1;
    const BoundaryCondition1D& prevDown = downBCs_[k + 1];
    const BoundaryCondition1D& prevUp = upBCs_[k + 1];
    const std::size_t il = prevDown.gridIndex, iu = prevUp.gridIndex;
    const bool innerLow = prevDown.type != BoundaryConditionType::Dirichlet && il + 1 < nX_;
    const bool innerUp = prevUp.type != BoundaryConditionType::Dirichlet && iu > 0;
    if (innerLow) {
        double term = 0.0;
        const Pde1DOperatorRow row = boundaryRow(prevDown, true, explicitRow, rates, term);
        lowExplicit = row.diagonal * u[il] + row.upper * u[il + 1] + term;
    }
    if (innerUp) {
        double term = 0.0;
        const Pde1DOperatorRow row = boundaryRow(prevUp, false, explicitRow, rates, term);
        upExplicit = row.lower * u[iu - 1] + row.diagonal * u[iu] + term;
    }
    // The grid ends outside any boundary row keep their values.
    for (std::size_t j : {std::size_t(0), nX_ - 1}) {
        r[j] = u[j];
        storeRow(j, operatorRow(k, j, rates));
        systemRow(j, cNew);
    }
    // Rates that differ by rounding only (a flat curve's over steps of
    // different lengths) are the same: the rows in op* stand for them.
    auto roundingApart = [](double x, double y) { return std::fabs(x - y) <= 1e-13 * std::fabs(y); };
    const bool sameRates = roundingApart(rates.reaction, opRates_.reaction) && roundingApart(rates.drift, opRates_.drift);
    const double dReaction = sameRates ? 0.0 : rates.reaction - opRates_.reaction;
    const double dDrift = sameRates ? 0.0 : rates.drift - opRates_.drift;
    const bool keep = sameRates && opRows_[0] == ak && opRows_[1] == bk && opRows_[2] == ck;
    const auto sweep = keep ? &pde1DCrankNicolsonSweep<false, true, false>
                       : perStep_ ? &pde1DCrankNicolsonSweep<false, false, true>
                       : !sameRates ? &pde1DCrankNicolsonSweep<true, false, false>
                                    : &pde1DCrankNicolsonSweep<false, false, false>;
    const FiniteDifferenceStencil& s = stencil_;
    sweep(nX_, u, ek, eOld, ak, bk, ck, driftWeights_.data(), s.d1Lower().data(), s.d1Center().data(),
          s.d1Upper().data(), s.d2Lower().data(), s.d2Center().data(), s.d2Upper().data(), opLower_.data(),
          opDiagonal_.data(), opUpper_.data(), sysLower_.data(), sysDiagonal_.data(), sysUpper_.data(), r, cNew, cOld,
          sourceNew, sourceOld, rates, dReaction, dDrift);
    opRows_ = {ak, bk, ck};
    if (!sameRates || perStep_) opRates_ = rates;
    if (innerLow) r[il] = u[il] + cOld * lowExplicit + sourceNew * ek[il] + sourceOld * eOld[il];
    if (innerUp) r[iu] = u[iu] + cOld * upExplicit + sourceNew * ek[iu] + sourceOld * eOld[iu];
}

Pde1DOperatorRow Pde1DBackwardSolver::boundaryRow(const BoundaryCondition1D& bc, bool lowerSide, std::size_t m,
                                                  const Pde1DStepConstants& rates, double& term) {
    const std::size_t i = bc.gridIndex;
    const FiniteDifferenceStencil& s = stencil_;
    const double d1L = s.d1Lower()[i], d1C = s.d1Center()[i], d1U = s.d1Upper()[i];
    const double d2L = s.d2Lower()[i], d2C = s.d2Center()[i], d2U = s.d2Upper()[i];
    const double ai = coefficientRow(a_, m)[i] + rates.reaction;
    const double bi = coefficientRow(b_, m)[i] + rates.drift * driftWeights_[i], ci = coefficientRow(c_, m)[i];
    term = 0.0;
    switch (bc.type) {
        case BoundaryConditionType::Neumann:
            // The node beyond from the prescribed first derivative.
            return pde1DRowWithoutNodeBeyond(lowerSide, bc.values[0], ai, bi, d1L, d1C, d1U, ci, d2L, d2C, d2U, term);
        case BoundaryConditionType::SecondDerivative:
            // The node beyond from the prescribed second derivative.
            return pde1DRowWithoutNodeBeyond(lowerSide, bc.values[0], ai, ci, d2L, d2C, d2U, bi, d1L, d1C, d1U, term);
        case BoundaryConditionType::LinearInSpot: {
            // The node beyond on the line in e^x through the boundary node
            // and its inner neighbour.
            Pde1DOperatorRow row = operatorRow(m, i, rates);
            if (lowerSide) {
                const double q = linearLowWeight(i);
                row.diagonal += row.lower * (1.0 + q);
                row.upper -= row.lower * q;
                row.lower = 0.0;
            } else {
                const double q = linearUpWeight(i);
                row.diagonal += row.upper * (1.0 + q);
                row.lower -= row.upper * q;
                row.upper = 0.0;
            }
            return row;
        }
        default: {
            const int type = bc.type;
            ZUR_THROW("Error: unkown boundary condition type " << type << " for " << (lowerSide ? "downBC" : "upBC")
                                                                << "[" << m << "]");
        }
    }
}

// Stage 2: the rows of the step's lower and upper boundaries (identity rows
// for the points of a Dirichlet range), the implicit half of their terms in
// the right-hand side. Returns the range of rows to solve.
std::pair<std::size_t, std::size_t> Pde1DBackwardSolver::boundaryRows(std::size_t k) {
    const double cNew = theta_[k] * (t_[k + 1] - t_[k]) * stepScale_;
    const Pde1DStepConstants rates = ratesOf(k);
    double* r = rhs_.data();
    const BoundaryCondition1D& down = downBCs_[k];
    const std::size_t il = down.gridIndex;
    std::size_t from = il;
    if (down.type == BoundaryConditionType::Dirichlet) {
        for (std::size_t j = 0; j <= il; ++j) {
            storeRow(j, Pde1DOperatorRow{0.0, 0.0, 0.0});
            r[j] = down.values[j];
            systemRow(j, cNew);
        }
        from = 0;
    } else {
        double term = 0.0;
        storeRow(il, boundaryRow(down, true, k, rates, term));
        r[il] += cNew * term;
        systemRow(il, cNew);
    }
    const BoundaryCondition1D& up = upBCs_[k];
    const std::size_t iu = up.gridIndex;
    std::size_t to = iu;
    if (up.type == BoundaryConditionType::Dirichlet) {
        for (std::size_t j = iu; j < nX_; ++j) {
            storeRow(j, Pde1DOperatorRow{0.0, 0.0, 0.0});
            r[j] = up.values[j - iu];
            systemRow(j, cNew);
        }
        to = nX_ - 1;
    } else {
        double term = 0.0;
        storeRow(iu, boundaryRow(up, false, k, rates, term));
        r[iu] += cNew * term;
        systemRow(iu, cNew);
    }
    return std::make_pair(from, to);
}

// The final step of a solve with an obstacle, implicit to damp the kinks the
// exercise boundary leaves (see markImplicitFinalStepOfAnObstacle), taken as
// 2 E(dt/2)^2 u - E(dt) u from the implicit steps E of the whole step and of
// two halves: the first-order errors cancel, so that the step's error is of
// second order, while the shortest waves are damped as by the implicit step
// (the factor tends to 0 as 1 / (lambda dt)). A single implicit step of a
// grid step's length, taken a day or two before an ex-date where an
// in-the-money call is exercised, put gamma 4 to 11 % off and theta up to
// 9 %: the value changes fast there, and the step's first-order error was
// that of a whole step. The result is held to the obstacle.
void Pde1DBackwardSolver::extrapolatedFinalStep() {
    double* row0 = pdeRow(result_, 0);
    double* row1 = pdeRow(result_, 1);
    implicitOrCrankNicolsonStep(0);
    fullStep_.assign(row0, row0 + nX_);
    laterSlice_.assign(row1, row1 + nX_);
    stepScale_ = 0.5;
    implicitOrCrankNicolsonStep(0);
    std::copy(row0, row0 + nX_, row1);
    const std::pair<std::size_t, std::size_t> range = implicitOrCrankNicolsonStep(0);
    std::copy(laterSlice_.begin(), laterSlice_.end(), row1);
    stepScale_ = 1.0;
    const int lu = luTypes_.empty() ? LUType::Regular : static_cast<int>(luTypes_[0]);
    const double* g = lu == LUType::Regular ? nullptr : pdeRow(d_, 0);
    const bool floor = lu == LUType::AmericanCall || lu == LUType::AmericanPut;
    for (std::size_t j = range.first; j <= range.second; ++j) {
        double v = 2.0 * row0[j] - fullStep_[j];
        if (g) v = floor ? std::max(v, g[j]) : std::min(v, g[j]);
        row0[j] = v;
    }
}

// Stage 3: the tridiagonal solve of rows from ... to into row k of the
// result, with the exercise obstacle of the step inside the solve. The points
// outside keep what the slice held: row k + 1's, not-a-number before the
// first solve.
void Pde1DBackwardSolver::solve(std::size_t k, std::size_t from, std::size_t to) {
    double* x = pdeRow(result_, k);
    const double* before = pdeRow(result_, k + 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t j = 0; j < from; ++j) x[j] = sliceSolved_ ? before[j] : nan;
    for (std::size_t j = to + 1; j < nX_; ++j) x[j] = sliceSolved_ ? before[j] : nan;
    sliceSolved_ = true;
    const int lu = luTypes_.empty() ? LUType::Regular : static_cast<int>(luTypes_[k]);
    double *lower = sysLower_.data(), *upper = sysUpper_.data(), *r = rhs_.data();
    const double* diagonal = sysDiagonal_.data();
    const double* g = lu == LUType::Regular ? nullptr : pdeRow(d_, d_.size1() == 1 ? 0 : k);
    typedef LinearAlgebra::LU_Solver Lu;
    switch (lu) {
        case LUType::Regular:
            Lu::solveTridiagonal(x, lower, diagonal, upper, r, from, to);
            break;
        case LUType::AmericanCall:
            Lu::solveTridiagonalFromRight<std::less<double> >(x, lower, diagonal, upper, r, g, from, to);
            break;
        case LUType::AmericanPut:
            Lu::solveTridiagonalFromLeft<std::less<double> >(x, lower, diagonal, upper, r, g, from, to);
            break;
        case LUType::UpperObstacleFromRight:
            Lu::solveTridiagonalFromRight<std::greater<double> >(x, lower, diagonal, upper, r, g, from, to);
            break;
        case LUType::UpperObstacleFromLeft:
            Lu::solveTridiagonalFromLeft<std::greater<double> >(x, lower, diagonal, upper, r, g, from, to);
            break;
        default:
            ZUR_THROW("Error: invalid lu type " << lu);
    }
}

}  // namespace

std::vector<double> Pde1D::stepWeights(const Grid::Grid1D& timeGrid, std::size_t nX,
                                       const std::vector<BoundaryCondition1D>& downBCs,
                                       const std::vector<BoundaryCondition1D>& upBCs, const Modifiers& modifiers,
                                       std::size_t nEulerStepsAfterSingularity,
                                       double minEulerDomainAfterSingularity) {
    const std::size_t nSteps = timeGrid.empty() ? 0 : timeGrid.size() - 1;
    ZUR_REQUIRE(downBCs.size() == nSteps && upBCs.size() == nSteps,
                "Error: boundary conditions for " << downBCs.size() << " and " << upBCs.size() << " steps, expected "
                                                  << nSteps);
    std::vector<double> theta(nSteps, 0.5);
    int prevLowType = BoundaryConditionType::None;
    int prevUpType = BoundaryConditionType::None;
    std::size_t prevLowIndex = 0;
    std::size_t prevUpIndex = nX - 1;
    for (std::size_t k = nSteps; k-- > 0;) {
        const BoundaryCondition1D& down = downBCs[k];
        const BoundaryCondition1D& up = upBCs[k];
        const int downType = down.type;
        const int upType = up.type;
        if (down.gridIndex >= nX)
            ZUR_THROW("Error: downBCs[" << k << "] has invalid grid index " << down.gridIndex << " must be < " << nX);
        if (downType == BoundaryConditionType::None) ZUR_THROW("Error: downBCs[" << k << "] must be != None");
        if (downType == BoundaryConditionType::Dirichlet && down.values.size() != down.gridIndex + 1)
            ZUR_THROW("Error: downBCs[" << k << "] with Dirichlet conditions not the right number of values must be "
                                        << down.gridIndex + 1 << " is " << down.values.size());
        if (up.gridIndex >= nX)
            ZUR_THROW("Error: upBCs[" << k << "] has invalid grid index " << up.gridIndex << " must be < " << nX);
        if (upType == BoundaryConditionType::None) ZUR_THROW("Error: upBCs[" << k << "] must be != None");
        if (upType == BoundaryConditionType::Dirichlet && up.values.size() != nX - up.gridIndex)
            ZUR_THROW("Error: upBCs[" << k << "] with Dirichlet conditions not the right number of values must be "
                                      << nX - up.gridIndex << " is " << up.values.size());
        // Derivative conditions read values[0].
        auto readsValue = [](int type) {
            return type != BoundaryConditionType::Dirichlet && type != BoundaryConditionType::LinearInSpot;
        };
        if (readsValue(downType) && down.values.empty()) ZUR_THROW("Error: downBCs[" << k << "] needs a value");
        if (readsValue(upType) && up.values.empty()) ZUR_THROW("Error: upBCs[" << k << "] needs a value");
        if (up.gridIndex > down.gridIndex && up.gridIndex - down.gridIndex <= 2)
            ZUR_THROW("Error: not enough grid points between down and up barrier.");

        // A change of the boundaries is singular for the step that takes
        // them first, step k itself. A modifier changes the slice at t[k]
        // after step k's solve: the steps after it, k - 1 and earlier, meet
        // it, and step k keeps its own weight (a modifier at the first time,
        // an observation on the valuation date, leaves no step to damp;
        // marking the step before it made the grid's first step implicit, a
        // first-order error of a whole step in the price of that day).
        const bool boundaryChange = downType != prevLowType || upType != prevUpType ||
                                    down.gridIndex != prevLowIndex || up.gridIndex != prevUpIndex;
        if (boundaryChange)
            markImplicitStepsAfterSingularity(theta, timeGrid, k, k, nEulerStepsAfterSingularity,
                                              minEulerDomainAfterSingularity);
        if (k > 0 && k < modifiers.size() && modifiers[k] && modifiers[k]->singular())
            markImplicitStepsAfterSingularity(theta, timeGrid, k, k - 1, nEulerStepsAfterSingularity,
                                              minEulerDomainAfterSingularity);

        if (down.gridIndex < prevLowIndex && prevLowType != BoundaryConditionType::Dirichlet)
            ZUR_THROW("Error impinging corners require Dirichlet conditions on the smaller domain.");
        if (up.gridIndex > prevUpIndex && prevUpType != BoundaryConditionType::Dirichlet)
            ZUR_THROW("Error impinging corners require Dirichlet conditions on the smaller domain.");
        prevLowType = downType;
        prevUpType = upType;
        prevLowIndex = down.gridIndex;
        prevUpIndex = up.gridIndex;
    }
    return theta;
}

double Pde1D::workingValues(std::size_t nT, std::size_t nX) {
    constexpr double spaceVectors = 20.0;
    constexpr double timeVectors = 1.0;
    return spaceVectors * static_cast<double>(nX) + timeVectors * static_cast<double>(nT);
}

void Pde1D::BackwardPde1DSolve(LinearAlgebra::Matrix& result, const Grid::Grid1D& timeGrid,
                               const Grid::Grid1D& xGrid, const LinearAlgebra::Matrix& a,
                               const LinearAlgebra::Matrix& b, const LinearAlgebra::Matrix& c,
                               const LinearAlgebra::Matrix& d, const LinearAlgebra::Matrix& e,
                               const std::vector<double>& g, const std::vector<BoundaryCondition1D>& downBCs,
                               const std::vector<BoundaryCondition1D>& upBCs, const std::vector<LUType::Type>& luTypes,
                               const Modifiers& modifiers, std::size_t nEulerStepsAfterSingularity,
                               double minEulerDomainAfterSingularity, const PdeStepRates& stepRates,
                               Slices* beforeModifiers) {
    // Sizes.
    if (timeGrid.empty()) ZUR_THROW("Error: empty timeGrid.");
    if (xGrid.size() < 4) ZUR_THROW("Error: xGrid.size() < 4.");
    const std::size_t nT = timeGrid.size();
    const std::size_t nX = xGrid.size();
    if (g.size() != nX) ZUR_THROW("Error: g.size() != " << nX);
    checkPdeCoefficientShapes(a, b, c, e, nT, nX);
    if (!luTypes.empty()) {
        if (luTypes.size() != nT - 1)
            ZUR_THROW("Error: if luTypes.size() >0 ist must be " << nT - 1 << " but is " << luTypes.size());
        const bool obstacle =
            std::any_of(luTypes.begin(), luTypes.end(), [](LUType::Type type) { return type != LUType::Regular; });
        if (obstacle) {
            if (d.size1() != nT - 1 && d.size1() != 1)
                ZUR_THROW("Error: coefficient d.size1() != timeGrid.size()-1 " << d.size1() << " " << nT - 1);
            if (d.size2() != nX) ZUR_THROW("Error: coefficient d.size2() != xGrid.size() " << d.size2() << " " << nX);
        }
    }
    if (downBCs.size() != nT - 1)
        ZUR_THROW("Error: downBCs.size() != timeGrid.size()-1 " << downBCs.size() << " " << nT - 1);
    if (upBCs.size() != nT - 1) ZUR_THROW("Error: upBCs.size() != timeGrid.size()-1 " << upBCs.size() << " " << nT - 1);
    if (!modifiers.empty() && modifiers.size() != nT - 1 && modifiers.size() != nT)
        ZUR_THROW("Error: modifiers must be either empty or have size " << nT - 1);
    checkPdeStepRates(stepRates, nT, nX);

    // Step weights and the checks of the boundaries.
    std::vector<double> theta = stepWeights(timeGrid, nX, downBCs, upBCs, modifiers, nEulerStepsAfterSingularity,
                                            minEulerDomainAfterSingularity);
    markImplicitStepsAfterAChangeOfExercise(theta, timeGrid, luTypes, nEulerStepsAfterSingularity,
                                            minEulerDomainAfterSingularity);
    const bool extrapolateFinalStep = markImplicitFinalStepOfAnObstacle(theta, luTypes);

    // Every row is written whole: the last from g, the others from the work
    // slice, whose unsolved points are not-a-number.
    result.resize(nT, nX, false);
    Pde1DBackwardSolver solver(result, timeGrid, xGrid, a, b, c, d, e, downBCs, upBCs, luTypes, modifiers, theta,
                               stepRates, beforeModifiers, extrapolateFinalStep);
    solver.run(g);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
