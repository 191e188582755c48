// Conditions of LocalVolPdePricer: the dividend jumps at the ex-dates, the
// boundary conditions of barrier windows (rebates, nested products, cash
// flows) and of the grid ends, and the changes of the slice at the nodes of
// barriers observed on one date.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/ObservationModifier.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::BoundaryCondition1D;
using Numerics::FiniteDifference::BoundaryConditionType;
using Numerics::FiniteDifference::PdeTimeNodes;
using Numerics::Grid::Grid1D;

namespace {

bool lvPdeIsRebate(const PayoffStructure& payoff) {
    return OptionType::fromString(payoff.getOptionType()) == OptionType::Rebate;
}

std::string lvPdeNumber17(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

}  // namespace

void LocalVolPdePricer::createDividendJumpConditions(Modifiers& modifiers, const ptime& valDate, const ptime& expiry,
                                                     const Grid1D& timeGrid,
                                                     const std::shared_ptr<const DayCounter>& dayCounter,
                                                     const std::shared_ptr<const DividendTable>& dividends,
                                                     const std::shared_ptr<const DiscountCurve>& ir,
                                                     const std::shared_ptr<const DiscountCurve>& sc) {
    const std::size_t nT = timeGrid.size();
    modifiers.assign(nT, nullptr);
    if (!dividends) return;
    const auto& exDates = dividends->getExDates();
    const auto& payDates = dividends->getPayDates();
    const auto& cash = dividends->getCashDivs();
    const auto& yield = dividends->getYieldDivs();
    const auto& tax = dividends->getTaxFactors();
    // Per node the one jump S -> keep S - cash of every dividend going ex
    // there (ex-dates under a second apart share a year fraction, so a node):
    // each in table order takes the spot the one before left, as the forward
    // curve takes them, S -> (1 - q2)((1 - q1) S - D1) - D2.
    std::vector<double> nodeCash(nT, 0.0), nodeKeep(nT, 1.0);
    std::vector<bool> used(nT, false);
    std::size_t k = 0;
    for (std::size_t row = 0; row < exDates.size(); ++row) {
        const ptime& ex = exDates[row];
        if (!ValuationDateRule::goesExWithin(ex, valDate, expiry)) continue;
        const double tau = dayCounter->yf(valDate, ex);
        double F = ir ? ir->valueFwd(valDate, ex, payDates[row]) : 1.0;
        if (sc) F *= sc->valueFwd(valDate, ex, payDates[row]);
        const std::size_t node = PdeTimeNodes::nodeOf(timeGrid, tau, k);
        if (node == PdeTimeNodes::kNoNode)
            ZUR_THROW("LocalVolPdePricer::createDividendJumpConditions: Could not find divTime "
                      << tau << " in timeGrid: the dividend going ex on " << ex
                      << " has no node of its own on the time grid given");
        k = node;
        const double keep = 1.0 - yield[row] * tax[row] * F;
        nodeCash[k] = keep * nodeCash[k] + cash[row] * tax[row] * F;
        nodeKeep[k] *= keep;
        used[k] = true;
    }
    for (std::size_t i = 0; i < nT; ++i) {
        if (used[i])
            modifiers[i] =
                std::make_shared<Numerics::FiniteDifference::DividendJumpModifier>(nodeCash[i], 1.0 - nodeKeep[i]);
    }
}

namespace {

// The time node of a barrier's date. The grid holds every barrier's dates
// (a delivered product's too), so a date inside it on no node is refused,
// not dropped.
std::size_t lvPdeBarrierDateNode(const Grid1D& timeGrid, double t, const BarrierDefinition& b, const ptime& date) {
    const std::size_t k = PdeTimeNodes::nodeOf(timeGrid, t);
    if (k == PdeTimeNodes::kNoNode)
        ZUR_THROW("LocalVolPdePricer::computeBoundaryConditions: the barrier at level " << lvPdeNumber17(b.getLevel())
                                                                                       << " has no time node on " << date
                                                                                       << " (" << t << " years)");
    return k;
}

// The barriers' windows of time indices, their nodes not yet found: each
// barrier's own, from the node of its start (or the valuation date) to the
// node of its end (a schedule's windows of one side do not overlap).
std::vector<LocalVolPdePricer::BarrierWindow> lvPdeBarrierWindows(const ptime& valDate, const Grid1D& spotGrid,
                                                    const Grid1D& timeGrid,
                                                    const std::vector<std::shared_ptr<BarrierDefinition> >& barriers,
                                                    bool lowerSide, const DayCounter& dayCounter,
                                                    bool exceptionBarrierNotInGrid) {
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    const double T = timeGrid[nT - 1];
    std::vector<LocalVolPdePricer::BarrierWindow> windows;
    for (std::size_t pos = 0; pos < barriers.size(); ++pos) {
        const BarrierDefinition& b = *barriers[pos];
        if (!exceptionBarrierNotInGrid) {
            if (lowerSide && b.getLevel() < spotGrid[0]) continue;
            if (!lowerSide && b.getLevel() > spotGrid[nS - 1]) continue;
        }
        if (b.getEndDate() < valDate) break;
        const bool started = b.getStartDate() > valDate;
        const double tStart = started ? dayCounter.yf(valDate, b.getStartDate()) : 0.0;
        // A window watched beyond the expiry is watched up to it; a date
        // after the expiry (one observation or payment) is none of this
        // solve's.
        double tEnd = dayCounter.yf(valDate, b.getEndDate());
        if (b.getStartDate() < b.getEndDate() && PdeTimeNodes::after(tEnd, T)) tEnd = T;
        if (PdeTimeNodes::after(tStart, T) || PdeTimeNodes::after(tEnd, T)) continue;
        const std::size_t last = lvPdeBarrierDateNode(timeGrid, tEnd, b, b.getEndDate());
        const std::size_t first = started ? lvPdeBarrierDateNode(timeGrid, tStart, b, b.getStartDate()) : 0;
        windows.push_back(LocalVolPdePricer::BarrierWindow{first, last, pos, nS, lowerSide});
    }
    return windows;
}

// The spot node of a barrier's level, or nS when it is on none (an upper
// level below the grid is node 0, a lower one above it the last node).
std::size_t lvPdeBarrierNode(const Grid1D& spotGrid, double L, bool lowerSide) {
    const std::size_t nS = spotGrid.size();
    if (!lowerSide && L < spotGrid[0]) return 0;
    if (lowerSide && L > spotGrid[nS - 1]) return nS - 1;
    for (std::size_t j = 0; j < nS; ++j)
        if (std::fabs(spotGrid[j] - L) < 1e-10) return j;
    return nS;
}

}  // namespace

void LocalVolPdePricer::computeBoundaryConditions(std::vector<BoundaryCondition1D>& conditions, const ptime& valDate,
                                                  const Grid1D& spotGrid, const Grid1D& timeGrid,
                                                  const std::vector<std::shared_ptr<BarrierDefinition> >& barriers,
                                                  const std::shared_ptr<const DiscountCurve>& dsc, bool lowerSide,
                                                  const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                                  bool exceptionBarrierNotInGrid, CashflowMap& cashflows,
                                                  ObservationMap& observations) {
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computeBoundaryConditions: Compute boundary conditions for "
                   << (lowerSide ? "lower" : "upper");
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    // Away from barriers the value is linear in the spot at the grid ends,
    // as every payoff is far out (a forward contract, a call deep in the
    // money); a zero second derivative in ln S would bend it there.
    const BoundaryCondition1D plain(BoundaryConditionType::LinearInSpot, std::vector<double>{0.0},
                                    lowerSide ? 0 : nS - 1);
    conditions.assign(nT > 0 ? nT - 1 : 0, plain);
    if (nT < 2) return;
    auto windows =
        lvPdeBarrierWindows(valDate, spotGrid, timeGrid, barriers, lowerSide, *dayCounter, exceptionBarrierNotInGrid);
    // Observations of one date apply in turn, the level nearest the spot
    // first, so that where they overlap the one further out decides (a
    // coupon paid beyond a redemption level below it); the windows over
    // time keep their order, a later one over an earlier.
    auto single = [nT](const BarrierWindow& w) { return w.onOneDate(nT); };
    std::stable_partition(windows.begin(), windows.end(), [&](const BarrierWindow& w) { return !single(w); });
    const auto firstSingle = std::find_if(windows.begin(), windows.end(), single);
    std::stable_sort(firstSingle, windows.end(), [&](const BarrierWindow& a, const BarrierWindow& b) {
        if (a.first != b.first) return a.first < b.first;
        const double la = barriers[a.barrier]->getLevel(), lb = barriers[b.barrier]->getLevel();
        return lowerSide ? la > lb : la < lb;
    });
    for (BarrierWindow& w : windows) {
        const BarrierDefinition& b = *barriers[w.barrier];
        const double L = b.getLevel();
        w.node = lvPdeBarrierNode(spotGrid, L, lowerSide);
        if (w.node == nS) {
            if (exceptionBarrierNotInGrid) ZUR_THROW("Barrier level " << lvPdeNumber17(L) << " not included in spot grid");
            ZUR_LOG(INFO) << "Barrier level " << L << " not included in spot grid";
            continue;
        }
        applyBarrierWindow(conditions, w, b, valDate, spotGrid, timeGrid, dsc, dayCounter, cache, cashflows,
                           observations);
    }
}

void LocalVolPdePricer::applyBarrierWindow(std::vector<BoundaryCondition1D>& conditions, const BarrierWindow& w,
                                           const BarrierDefinition& b, const ptime& valDate, const Grid1D& spotGrid,
                                           const Grid1D& timeGrid, const std::shared_ptr<const DiscountCurve>& dsc,
                                           const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                           CashflowMap& cashflows, ObservationMap& observations) {
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size(), jb = w.node;
    const bool lowerSide = w.lowerSide;
    const double L = b.getLevel();
    const std::size_t c = lowerSide ? jb + 1 : nS - jb;
    const auto& bp = b.getBarrierPayoff();
    const PayoffStructure& bpPayoff = *bp->getPayoff();
    const bool rebate = lvPdeIsRebate(bpPayoff);
    // A barrier observed on one date inside the grid changes the slice at its
    // node (a jump, damped by the implicit steps before it), not a step's
    // boundary: as a condition over the step it would be half a step off.
    const bool onOneDate = w.onOneDate(nT);
    // Its node's cell is shared between both sides, but on the valuation
    // date, where the price is read at a node, the level belongs to the
    // crossed side (at or beyond it), as within a window.
    const bool splitAtNode = std::fabs(spotGrid[jb] - L) < 1e-10 && w.first > 0;
    auto observe = [&](std::vector<double> values) {
        // In turn with the date's other observations, before its cash flows.
        observations[w.first].push_back(std::make_shared<const Numerics::FiniteDifference::ObservationModifier>(
            lowerSide, jb, std::move(values), splitAtNode));
    };
    if (b.isCallable() && rebate && !bp->getBarriers()) {
        ZUR_LOG(DEBUG) << "Simple rebate boundarycondition for barrier " << w.barrier << " with level "
                       << lvPdeNumber17(L);
        const std::vector<double> points = bpPayoff.getPayoffValues();
        const double A = points.empty() ? bpPayoff.value(0.0) : points.front();
        for (std::size_t m = w.first; m <= std::min(w.last, nT - 2); ++m) {
            double D = 1.0;
            if (!bp->getExpiry().is_not_a_date_time()) {
                ZUR_REQUIRE(dsc, "LocalVolPdePricer::computeBoundaryConditions: a rebate with a pay date needs a "
                                 "discount curve");
                D = dsc->valueFwd(valDate, dayCounter->date(valDate, timeGrid[m]), bp->getExpiry());
            }
            if (onOneDate)
                observe(std::vector<double>(c, A * D));
            else
                conditions[m] = BoundaryCondition1D(BoundaryConditionType::Dirichlet, std::vector<double>(c, A * D), jb);
        }
    } else if (b.isCallable()) {
        ZUR_LOG(DEBUG) << "Need to solve PDE for boundarycondition for barrier " << w.barrier
                       << "  payoff-id: " << bp->getId();
        const Matrix& P =
            cache.getPriceSurface(bp->getId(), bp->getBarriers(), bp->getExerciseSchedule(), bp->getPayoff());
        // On an ex-date the slice takes, where the barrier is crossed, the
        // delivered product's value after the jump (its own slice just
        // before its jump, after its exercise, observations and cash flows
        // of the date), which the slice's jump then carries to the spot
        // before; on other dates its row, after all of them.
        const Slices& before =
            cache.getSlicesBeforeDividends(bp->getId(), bp->getBarriers(), bp->getExerciseSchedule(), bp->getPayoff());
        auto rowOf = [&](std::size_t m) {
            std::vector<double> values(c);
            const auto jump = before.find(m);
            for (std::size_t q = 0; q < c; ++q) {
                const std::size_t j = lowerSide ? q : jb + q;
                values[q] = jump == before.end() ? P(m, j) : jump->second[j];
            }
            return values;
        };
        if (onOneDate) observe(rowOf(w.first));
        for (std::size_t m = w.first; m < w.last; ++m)
            conditions[m] = BoundaryCondition1D(BoundaryConditionType::Dirichlet, rowOf(m), jb);
    } else if (!lowerSide && L == 0.0 && b.getStartDate() == b.getEndDate() && rebate && !bp->getBarriers() &&
               !bp->getExerciseSchedule()) {
        // Every cash flow of the date is paid, in turn.
        std::shared_ptr<const Numerics::FiniteDifference::ExplicitSliceModifier> paid =
            std::make_shared<Numerics::FiniteDifference::CashflowModifier>(bpPayoff.value(0.0));
        auto& slot = cashflows[w.first];
        slot = slot ? std::make_shared<Numerics::FiniteDifference::CombiningModifier>(slot, paid) : paid;
    } else {
        ZUR_THROW("Non-Callable barriers are not yet implemented");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
