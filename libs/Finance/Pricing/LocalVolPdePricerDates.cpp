// What happens at a date on LocalVolPdePricer's grid: the exercise that no
// step's solve takes, the barriers observed at the date, its cash flows, a
// dividend's jump and the holder's exercise just before it, put together
// for every time node here and nowhere else, in the one order of
// LocalVolPdePricer::conditionsAtDate.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <sstream>
#include <utility>
#include <vector>

#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/ExerciseProjectionModifier.h"
#include "Numerics/FiniteDifference/ObservedDividendJumpModifier.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::FiniteDifference::CombiningModifier;
using Numerics::FiniteDifference::DividendJumpModifier;
using Numerics::FiniteDifference::ExerciseProjectionModifier;
using Numerics::FiniteDifference::ObservedDividendJumpModifier;
using Numerics::FiniteDifference::PdeTimeNodes;
using Numerics::Grid::Grid1D;

namespace {

typedef LocalVolPdePricer::Change Change;

// a, then b; either may be empty.
Change lvPdeThen(const Change& a, const Change& b) {
    if (!a) return b;
    if (!b) return a;
    return std::make_shared<CombiningModifier>(a, b);
}

// Whether a window ends on node t before the final time: a right on one
// date there, or the last instant of a window over time.
bool lvPdeExerciseDateAt(const LocalVolPdePricer::ExerciseWindows& windows, double t, double T) {
    for (std::size_t w = 0; w < windows.live.size(); ++w)
        if (windows.endsInside(w, T) && PdeTimeNodes::sameTime(windows.end[w], t))
            return true;
    return false;
}

// Every window ending inside the grid (a right on one date, or a window
// over time) has a node of its own at its end (the grid is built with them,
// a delivered product's included); one without is refused by name, as a
// barrier's date is, not skipped.
void lvPdeRequireExerciseDateNodes(const LocalVolPdePricer::ExerciseWindows& windows, const Grid1D& timeGrid) {
    const double T = timeGrid[timeGrid.size() - 1];
    for (std::size_t w = 0; w < windows.live.size(); ++w)
        if (windows.endsInside(w, T) && PdeTimeNodes::nodeOf(timeGrid, windows.end[w]) == PdeTimeNodes::kNoNode) {
            std::ostringstream years;
            years.precision(17);
            years << windows.end[w];
            if (windows.oneDate[w])
                ZUR_THROW("LocalVolPdePricer::conditionsAtDates: the right of exercise of window "
                          << w << " on one date (" << years.str() << " years) has no time node");
            ZUR_THROW("LocalVolPdePricer::conditionsAtDates: the end of the exercise window "
                      << w << " (" << years.str() << " years) has no time node");
        }
}

// The exercise at node k that no step's solve takes. At the final time
// every right in force projects the terminal slice. Where a window ends (a
// right on one date, or the last instant of a window over time, which the
// step after it no longer takes), every right in force there projects the
// slice the step's solve left (V = max(floor, min(V, cap))), a change of
// the slice like any other condition at a date: the implicit steps after
// it damp the kink it leaves, and the node whose cell holds the kink takes
// the projection's mean over the cell, so that the price does not move with
// where the kink falls among the nodes. On the valuation date (node 0) no step follows and the
// price is read at the spot's node: the right is exercised on the value at
// each node as it stands (a cell's mean there read 4.1e-3 too high at the
// exercise boundary of a put). Elsewhere inside the grid, where the
// holder's and the issuer's rights over time meet, the holder's floor after
// the step's solve (which takes the issuer's cap).
Change lvPdeExerciseAtNode(const LocalVolPdePricer::ExerciseWindows& windows, const Grid1D& timeGrid, std::size_t k) {
    const double T = timeGrid[timeGrid.size() - 1], t = timeGrid[k];
    const bool finalTime = k + 1 == timeGrid.size(), date = !finalTime && lvPdeExerciseDateAt(windows, t, T);
    if (!finalTime && !date) {
        const LocalVolPdePricer::ExerciseRights held = LocalVolPdePricer::exerciseRightsAt(windows, t, false);
        if (!(held.holder && held.issuer)) return nullptr;
    }
    LocalVolPdePricer::ExerciseRights rights = LocalVolPdePricer::exerciseRightsAt(windows, t);
    if (!rights.holder && !rights.issuer) return nullptr;
    if (finalTime)
        return std::make_shared<ExerciseProjectionModifier>(std::move(rights.floor), std::move(rights.cap), true);
    if (date)
        return std::make_shared<ExerciseProjectionModifier>(std::move(rights.floor), std::move(rights.cap), true,
                                                            k > 0);
    return std::make_shared<ExerciseProjectionModifier>(std::move(rights.floor), std::vector<double>(), false);
}

// A holder's right in force at an ex-date is also exercised just before the
// dividend goes ex, where the value is the jumped slice: a call whose holder
// gives up the dividend by waiting is exercised there and not a step
// earlier. At the final time too: a window in force up to the expiry is
// exercised just before a dividend going ex at the expiry instant, on the
// spot before it, where the expiry's own exercise and a right on the expiry
// alone see the spot after it (ValuationDateRule::goesExWithin); exercised a
// step earlier instead, an American call was off by an error of first order
// in the step. The exercise crosses the jumped slice between two nodes and
// leaves a kink there that the rest of the solve carries; the node whose
// cell holds it takes the projection's mean over the cell, so that the
// error it leaves varies smoothly with the kink's place among the nodes (as
// the payoff's kinks enter), and a gamma from solves on grids moved with the
// spot does not see it change. Sampled at the nodes, an in-the-money
// American call's gamma on a term smile with cash dividends was 24 to 33 %
// off a fine grid's after the first ex-date.
// Where the issuer's call is in force too, it binds there as well: the
// holder converts to get the dividend, the issuer calls the rest
// (V = max(floor, min(V, cap))). On the ex-date the spot is the one after
// the dividend: a window that opens on it has no right before the jump, one
// that ends on it has.
// At the valuation date, where the price is read at a node, each node as it
// stands, as the date's own exercise.
Change lvPdeExerciseBeforeJump(const LocalVolPdePricer::ExerciseWindows& windows, double t, bool valuationDate) {
    LocalVolPdePricer::ExerciseRights rights = LocalVolPdePricer::exerciseRightsAt(windows, t, true,
                                                                             LocalVolPdePricer::RightsAt::JustBefore);
    if (!rights.holder) return nullptr;
    return std::make_shared<ExerciseProjectionModifier>(std::move(rights.floor), std::move(rights.cap), false,
                                                        !valuationDate);
}

}  // namespace

Change LocalVolPdePricer::changeBeforeTheJump(const DateConditions& date) {
    Change observations;
    for (const auto& o : date.observed) observations = lvPdeThen(observations, o);
    return lvPdeThen(lvPdeThen(date.exercise, observations), date.cashflow);
}

Change LocalVolPdePricer::conditionsAtDate(const DateConditions& date) {
    const auto dividend = std::dynamic_pointer_cast<const DividendJumpModifier>(date.dividend);
    Change change;
    if (dividend && !date.observed.empty()) {
        // The cash flows, constants, pass through the jump unchanged.
        change = lvPdeThen(date.exercise, std::make_shared<ObservedDividendJumpModifier>(date.observed, dividend));
        change = lvPdeThen(change, date.cashflow);
    } else {
        change = lvPdeThen(changeBeforeTheJump(date), date.dividend);
    }
    return lvPdeThen(change, date.beforeJump);
}

LocalVolPdePricer::Modifiers LocalVolPdePricer::conditionsAtDates(const Grid1D& timeGrid, const Modifiers& dividends,
                                                                  const ExerciseWindows* windows,
                                                                  const ObservationMap& observations,
                                                                  const CashflowMap& cashflows,
                                                                  Modifiers* beforeTheJumps) {
    const std::size_t nT = timeGrid.size();
    if (beforeTheJumps) beforeTheJumps->assign(nT, nullptr);
    if (!windows && observations.empty() && cashflows.empty()) return dividends;
    if (windows && nT > 0) lvPdeRequireExerciseDateNodes(*windows, timeGrid);
    Modifiers modifiers(nT);
    const std::vector<std::shared_ptr<const Numerics::FiniteDifference::ObservationModifier> > none;
    for (std::size_t k = 0; k < nT; ++k) {
        DateConditions date;
        if (k < dividends.size()) date.dividend = dividends[k];
        if (windows) {
            date.exercise = lvPdeExerciseAtNode(*windows, timeGrid, k);
            if (date.dividend) date.beforeJump = lvPdeExerciseBeforeJump(*windows, timeGrid[k], k == 0);
        }
        const auto observed = observations.find(k);
        if (observed != observations.end()) date.observed = observed->second;
        const auto paid = cashflows.find(k);
        if (paid != cashflows.end()) date.cashflow = paid->second;
        modifiers[k] = conditionsAtDate(date);
        if (beforeTheJumps && date.dividend) (*beforeTheJumps)[k] = changeBeforeTheJump(date);
    }
    return modifiers;
}

}  // namespace Finance
}  // namespace Zureduzad
