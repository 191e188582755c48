// Grids of LocalVolPdePricer: the time grid with a node on every event, the
// log-spot and spot grids around the spot and the payoff's kinks, and the
// index sub-grid of the price spline.
#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/LocalVolParameters.h"
#include "Finance/Specification/BarrierDefinition.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::PdeTimeNodes;
using Numerics::Grid::GridGenerator1D;
using Numerics::Grid::TargetGridPoint;

static_assert(LocalVolPdePricer::kMaxGridVolatility * LocalVolPdePricer::kMaxGridVolatility ==
                  LocalVolParameters::kMaxLocalVariance,
              "the grid spans the largest local variance the engine takes");

namespace {

typedef LocalVolPdePricer::Grid1D LvPdeGrid;

// The number of nodes the generator gives for n wanted nodes with two
// critical points apart (a spot and a strike, say): every spot grid of that
// nominal size gets this many, so that the matrices of one pricing fit the
// next whatever its spot, strike or volatility.
std::size_t lvPdeSpotNodeCount(unsigned int n) {
    thread_local std::map<unsigned int, std::size_t> counts;
    const auto found = counts.find(n);
    if (found != counts.end()) return found->second;
    std::vector<TargetGridPoint> targets(4);
    targets[0].location = -1.0;
    targets[0].factor = 0.0;
    targets[1].location = 1.0;
    targets[1].factor = 0.0;
    for (std::size_t i = 2; i < 4; ++i) {
        targets[i].location = 0.25 * static_cast<double>(i - 2);
        targets[i].width = 0.2;
        targets[i].base = 0.1;
    }
    LvPdeGrid grid;
    GridGenerator1D::generate(grid, targets, n, GridGenerator1D::BOTH_SIDES);
    if (counts.size() > 64) counts.clear();
    counts[n] = grid.size();
    return grid.size();
}

// The generator's grid for the targets with exactly lvPdeSpotNodeCount(n)
// nodes: generated with a base count scaled until it gives no more, then the
// widest cells halved until the count is reached. Targets so many that even
// the coarsest base gives more keep the generator's grid.
void lvPdeGenerateSpotGrid(LvPdeGrid& grid, const std::vector<TargetGridPoint>& targets, unsigned int n) {
    const std::size_t count = lvPdeSpotNodeCount(n);
    auto generate = [&](unsigned int k) {
        std::vector<TargetGridPoint> t(targets);
        GridGenerator1D::generate(grid, t, k, GridGenerator1D::BOTH_SIDES);
        return grid.size();
    };
    std::size_t size = generate(n);
    if (size == count) return;
    unsigned int k = n;
    // Fewer nodes than wanted: one proportional step up, kept when it fits.
    if (size < count) {
        const unsigned int up = static_cast<unsigned int>(
            std::floor(static_cast<double>(k) * static_cast<double>(count) / static_cast<double>(size)));
        if (up > k && generate(up) <= count) k = up;
        size = generate(k);
    }
    for (int attempt = 0; attempt < 16 && size > count && k > 4; ++attempt) {
        const double scaled = std::floor(static_cast<double>(k) * static_cast<double>(count) / static_cast<double>(size));
        k = std::max(4u, std::min(k - 1, static_cast<unsigned int>(scaled)));
        size = generate(k);
    }
    if (size > count) return;
    std::vector<double> x(grid.getGridPoints());
    while (x.size() < count) {
        std::size_t widest = 0;
        for (std::size_t i = 1; i + 1 < x.size(); ++i)
            if (x[i + 1] - x[i] > x[widest + 1] - x[widest]) widest = i;
        x.insert(x.begin() + static_cast<std::ptrdiff_t>(widest) + 1, 0.5 * (x[widest] + x[widest + 1]));
    }
    grid = LvPdeGrid(x);
}

// Whether the surface's implied volatility changes with the strike before T:
// a smile, whose local variance may be singular at the valuation date (an
// SSVI smile off the money grows its total variance as sqrt(t) there, so the
// local variance as 1 / sqrt(t)). Flat and term surfaces have none.
bool lvPdeHasSmile(const ptime& valDate, double T, const VolatilitySurface& vol) {
    if (!(T > 0.0) || !std::isfinite(T)) return false;
    const auto& dc = vol.getDayCounter();
    for (double f : {0.125, 0.5, 1.0}) {
        const ptime date = dc->date(valDate, f * T);
        if (!(date > valDate)) continue;
        const double atm = vol.calcImpliedVol(valDate, date, 1.0);
        const double sd = 0.25 * std::sqrt(f * T);
        for (double k : {-2.0, -0.5, 0.5, 2.0}) {
            const double sigma = vol.calcImpliedVol(valDate, date, std::exp(k * sd));
            if (std::fabs(sigma - atm) > 1e-10 * (1.0 + std::fabs(atm))) return true;
        }
    }
    return false;
}

// The grading of the time grid on a smile: t = span g(s) with s the
// generator's variable in [0, 1], g(s) = 2 s^3 up to s = 1/2 and 1.5 s - 0.5
// after (g and g' continuous). Steps grow as s^2 from the valuation date, so
// that a local variance singular as 1 / sqrt(t) there, and changing as fast
// as its own value per unit of t, adds a time error of second order in the
// steps: on uniform steps the first steps' errors add up to one of first
// order. The steps beyond s = 1/2 are 1.5 uniform ones.
double lvPdeGrading(double s) { return s < 0.5 ? 2.0 * s * s * s : 1.5 * s - 0.5; }
double lvPdeGradingSlope(double s) { return s < 0.5 ? 6.0 * s * s : 1.5; }
double lvPdeGradingInverse(double u) { return u < 0.25 ? std::cbrt(0.5 * u) : (u + 0.5) / 1.5; }

// The step a spot-grid target proposes at itself, in units of the grid's
// base step: 0.1 for every point, 0.03 for the spot and the forward after
// the next ex-date on a smile.
constexpr double kLvPdeFinerTargetBase = 0.03;

// The shortest time step of a graded grid, about half a minute: the day
// counters measure times to the whole second, and a step shorter than that
// would leave two time points on one date.
constexpr double kLvPdeShortestGradedStep = 1e-6;

// The generator's grid for the targets (locations in years from 0), graded
// towards 0: the targets are carried into the generator's variable s (their
// bases and widths divided by the grading's slope at them, so that a
// refinement proposes the steps in time it proposes on a uniform grid), the
// grid is generated there with n nodes and carried back. Every target stays
// a node, at its own time exactly.
void lvPdeGenerateGradedTimeGrid(LvPdeGrid& timeGrid, const std::vector<TargetGridPoint>& targets, unsigned int n) {
    double span = 0.0;
    for (const TargetGridPoint& p : targets) span = std::max(span, p.location);
    std::vector<TargetGridPoint> graded(targets);
    for (TargetGridPoint& p : graded) {
        const double s = std::min(1.0, std::max(0.0, lvPdeGradingInverse(p.location / span)));
        const double slope = std::max(lvPdeGradingSlope(s), 1e-6);
        p.location = s;
        // The refinement proposes in s the steps in time it proposes on a
        // uniform grid: the same shortest step (before the expiry, where the
        // implicit steps start) over the same time. Where the graded steps are
        // finer than that anyway (near 0) it has nothing to add.
        p.base /= slope;
        p.width = std::min(1.0, p.width / (span * slope));
        if (!(p.width > 0.0)) p.width = 1.0;
    }
    LvPdeGrid unit;
    GridGenerator1D::generate(unit, graded, n, GridGenerator1D::LEFT_SIDE);
    std::vector<double> events;
    for (const TargetGridPoint& p : targets) events.push_back(p.location);
    std::sort(events.begin(), events.end());
    auto isEvent = [&events](double x) { return std::binary_search(events.begin(), events.end(), x); };
    std::vector<double> t;
    t.reserve(unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i) {
        double x = span * lvPdeGrading(unit[i]);
        // A target carried there and back within rounding is the target.
        const auto above = std::lower_bound(events.begin(), events.end(), x);
        if (above != events.end() && *above - x <= 1e-9 * span) x = *above;
        if (above != events.begin() && x - *(above - 1) <= 1e-9 * span) x = *(above - 1);
        // A point closer to the one before than the shortest step is dropped;
        // an event is kept and the point before it dropped instead, unless
        // that is an event or the start too.
        if (!t.empty() && x - t.back() < kLvPdeShortestGradedStep) {
            if (!isEvent(x)) continue;
            if (t.size() > 1 && !isEvent(t.back())) t.pop_back();
            if (!(x > t.back())) continue;
        }
        t.push_back(x);
    }
    timeGrid = LvPdeGrid(t);
}

// The factor by which the steps before a condition's implicit steps grow
// towards the grid's node below, for the grid's step there (years): 1.5 at
// the default 60 steps a year, nearer 1 on finer grids, at most 2. Steps that
// doubled did not refine with the grid: a day or two before an ex-date on
// which an in-the-money American call is exercised, the step from the
// valuation date was 60 % of the time to the ex-date at every grid up to 240
// steps a year, and gamma and theta kept errors of 1 to 2 % that changed
// sign from one day to the next.
double lvPdeConditionStepGrowth(double gridStep) { return std::min(2.0, 1.0 + 30.0 * gridStep); }

// The times as nodes of the grid: each goes between the nodes around it, or
// takes the place of a node closer to it than the shortest step unless that
// node is an event of the grid (a target location), its start or its end.
void lvPdeInsertNodes(LvPdeGrid& grid, const std::vector<double>& times, const std::vector<double>& events) {
    std::vector<double> t(grid.getGridPoints());
    if (t.size() < 2) return;
    auto isEvent = [&events](double x) {
        return std::any_of(events.begin(), events.end(), [x](double e) { return PdeTimeNodes::sameTime(e, x); });
    };
    for (double x : times) {
        if (!(PdeTimeNodes::after(x, t.front()) && PdeTimeNodes::after(t.back(), x))) continue;
        const auto above = std::lower_bound(t.begin(), t.end(), x);
        if (PdeTimeNodes::sameTime(*above, x) || PdeTimeNodes::sameTime(*(above - 1), x)) continue;
        const auto nearest = (*above - x < x - *(above - 1)) ? above : above - 1;
        const bool fixed = nearest == t.begin() || nearest + 1 == t.end() || isEvent(*nearest);
        if (std::fabs(*nearest - x) < kLvPdeShortestGradedStep && !fixed)
            *nearest = x;
        else
            t.insert(above, x);
    }
    grid = LvPdeGrid(t);
}

// The dates of the barriers observed on one date (start = end), those of
// the products they deliver included.
void lvPdeObservationDates(const BarrierSchedule& barriers, std::vector<ptime>& dates) {
    for (const auto* side : {&barriers.getDownBarriers(), &barriers.getUpBarriers()})
        for (const auto& b : *side) {
            if (!b) continue;
            if (b->getStartDate() == b->getEndDate()) dates.push_back(b->getEndDate());
            const auto& delivered = b->getBarrierPayoff();
            if (delivered && delivered->getBarriers()) lvPdeObservationDates(*delivered->getBarriers(), dates);
        }
}

// The levels of the barriers, those of the products they deliver included.
void lvPdeBarrierLevels(const BarrierSchedule& barriers, std::set<double>& levels) {
    for (const auto* side : {&barriers.getDownBarriers(), &barriers.getUpBarriers()})
        for (const auto& b : *side) {
            if (!b) continue;
            levels.insert(b->getLevel());
            const auto& delivered = b->getBarrierPayoff();
            if (delivered && delivered->getBarriers()) lvPdeBarrierLevels(*delivered->getBarriers(), levels);
        }
}

// A critical spot as a target of the spot grid, and whether it must stay a
// node (the spot, a barrier level) or may merge (a payoff's point).
struct LvPdeSpotTarget {
    TargetGridPoint target;
    bool held;
};

// Two critical spots closer than this fraction of the cells beside them
// share a node: the payoff's mean over that node's cell takes the point
// merged away. As nodes of their own they leave a cell a hair wide (a ramp
// written from 95 to 95 + 1e-9), far too stiff for the scheme, which then
// priced a digital at -3486.
constexpr double kLvPdeMergeFraction = 0.5;

// The index of the first critical spot (ascending) that merges into its
// neighbour on the grid generated for them, or points.size(): of a pair of
// adjacent nodes that are both critical, closer than kLvPdeMergeFraction
// of the wider cell beside them, the upper one merges unless it is held,
// then the lower one unless it is held.
std::size_t lvPdeMergedPoint(const LvPdeGrid& grid, const std::vector<LvPdeSpotTarget>& points) {
    const std::vector<double>& x = grid.getGridPoints();
    const std::size_t n = x.size();
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const double a = points[k].target.location, b = points[k + 1].target.location;
        const std::size_t i = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), a) - x.begin());
        if (i + 1 >= n || x[i] != a || x[i + 1] != b) continue;
        const double left = i > 0 ? x[i] - x[i - 1] : 0.0, right = i + 2 < n ? x[i + 2] - x[i + 1] : 0.0;
        if (!(b - a < kLvPdeMergeFraction * std::max(left, right))) continue;
        if (!points[k + 1].held) return k + 1;
        if (!points[k].held) return k;
    }
    return points.size();
}

// The spot grid of lvPdeGenerateSpotGrid for the grid's ends and the
// critical spots (ascending), the spots too close to another merged away.
void lvPdeGenerateMergedSpotGrid(LvPdeGrid& grid, const std::vector<TargetGridPoint>& ends,
                                 std::vector<LvPdeSpotTarget> points, unsigned int n) {
    std::vector<TargetGridPoint> targets;
    for (;;) {
        targets = ends;
        for (const LvPdeSpotTarget& p : points) targets.push_back(p.target);
        lvPdeGenerateSpotGrid(grid, targets, n);
        const std::size_t merged = lvPdeMergedPoint(grid, points);
        if (merged == points.size()) return;
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(merged));
    }
}

// The half-width in ln S of the spot grid around the spot, checked to leave
// both ends normal numbers.
double lvPdeSpotGridHalfWidth(double spot, double T, double nStdDev, double gridVolatility) {
    const double x0 = std::log(spot);
    const double s = std::sqrt(T);
    // Above the minimum volatility the means of ln S under the pricing and
    // the share measure move apart by sigma^2 T: the grid takes that drift
    // beyond what the minimum's deviations cover, so that a call's upper and
    // a put's lower tail stay nStdDev deviations inside. A total variance so
    // large that this leaves the numbers (e^x) keeps kMaxLogSpotHalfWidth:
    // the values are linear in the spot at either end, as the boundaries
    // take them.
    const double drift =
        0.5 * std::max(0.0, gridVolatility * gridVolatility - LocalVolPdePricer::kMinGridVolatility * LocalVolPdePricer::kMinGridVolatility) * T;
    const double halfWidth = std::min(gridVolatility * nStdDev * s + drift, LocalVolPdePricer::kMaxLogSpotHalfWidth);
    ZUR_REQUIRE(std::isfinite(halfWidth) && halfWidth > 0.0,
                "LocalVolPdePricer::computeLogSpotAndSpotGrid: no spot grid for the volatility "
                    << gridVolatility << ", the expiry " << T << " and " << nStdDev << " standard deviations");
    const double lo = x0 - halfWidth, hi = x0 + halfWidth;
    // The spots are e^x of the nodes: both ends must stay normal numbers.
    ZUR_REQUIRE(lo > std::log(std::numeric_limits<double>::min()) && hi < std::log(std::numeric_limits<double>::max()),
                "LocalVolPdePricer::computeLogSpotAndSpotGrid: the spot "
                    << spot << " and the grid's half-width " << halfWidth
                    << " in ln S put the grid's ends beyond the numbers (e^" << lo << " to e^" << hi
                    << "); a spot from about 1e-80 to 1e80 has a grid");
    return halfWidth;
}

}  // namespace

bool LocalVolPdePricer::hasSmile(const ptime& valDate, const ptime& expiry, const VolatilitySurface& vol) {
    return lvPdeHasSmile(valDate, vol.getDayCounter()->yf(valDate, expiry), vol);
}

void LocalVolPdePricer::computeTimeGrid(Grid1D& timeGrid, const ptime& valDate, const ptime& expiry,
                                        const std::shared_ptr<const BarrierSchedule>& barriers,
                                        const std::shared_ptr<const VolatilitySurface>& vol, int nTimeStepsPerYear,
                                        const std::shared_ptr<const ExerciseSchedule>& exercise,
                                        std::size_t nEulerSteps, double eulerDomain) {
    const auto& dc = vol->getDayCounter();
    auto t = [&](const ptime& d) { return dc->yf(valDate, d); };
    const double T = t(expiry);
    const double w = std::min(0.5, 0.5 * T);
    std::vector<TargetGridPoint> targets;
    auto add = [&](double location, double width, double base, double factor, double exponent) {
        TargetGridPoint p;
        p.location = location;
        p.width = width;
        p.base = base;
        p.factor = factor;
        p.exponent = exponent;
        targets.push_back(p);
    };
    add(0.0, 1.0, 1.0, 0.0, 1.0);
    if (barriers) {
        std::set<ptime> starts, ends;
        barriers->getDates(starts, ends);
        for (const ptime& d : starts)
            if (d > valDate) add(t(d), w, 0.2, 1.0, 1.0);
        for (const ptime& d : ends)
            if (valDate < d && d <= expiry) add(t(d), w, 0.2, 1.0, 1.0);
    }
    // The exercise windows' ends, a delivered product's too: its solve
    // shares this grid.
    for (const ExerciseSchedule* e : exerciseSchedulesOf(barriers.get(), exercise.get())) {
        for (const ptime& d : e->getStartDates())
            if (d >= valDate && d < expiry) add(t(d), 1.0, 1.0, 1.0, 1.0);
        for (const ptime& d : e->getEndDates())
            if (valDate < d && d < expiry) add(t(d), 1.0, 1.0, 1.0, 1.0);
    }
    add(T, T > 1.0 ? 0.25 : 0.25 * T, 0.1, 1.0, 1.0);
    const unsigned int n = T > 1.0 ? static_cast<unsigned int>(nTimeStepsPerYear * T)
                                   : static_cast<unsigned int>(nTimeStepsPerYear);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computeTimeGrid: Compute timegrid with " << targets.size()
                   << " targetpoints and " << n << " nTimePoints";
    // On a smile the grid is graded towards the valuation date (no more
    // nodes, a time error of second order in the steps); elsewhere the local
    // variance is smooth in time and the steps are uniform between events.
    // Every event keeps a node, also one seconds from another.
    std::vector<double> events;
    for (const TargetGridPoint& p : targets) events.push_back(p.location);
    if (lvPdeHasSmile(valDate, T, *vol))
        lvPdeGenerateGradedTimeGrid(timeGrid, targets, n);
    else
        GridGenerator1D::generate(timeGrid, targets, n, GridGenerator1D::LEFT_SIDE);
    PdeTimeNodes::addEndNodes(timeGrid, 0.0, T);
    PdeTimeNodes::addMissingNodes(timeGrid, events);
    // A dividend shifts the solution, smooth as it is, a barrier observed on
    // one date cuts it and a right on one date bends it: each needs a node,
    // not finer steps. Their dates
    // are put into the grid of the other events, so that the steps from the
    // valuation date, where a smile's local variance changes fastest, are
    // those of the grid without them (a grid a day later with the ex-date
    // behind it has the same first steps, and theta's two solves keep their
    // time errors alike).
    const std::vector<double> times = conditionTimes(valDate, expiry, barriers, *vol, exercise);
    if (!times.empty()) insertConditionNodes(timeGrid, times, events, nEulerSteps, eulerDomain, nTimeStepsPerYear);
}

std::vector<double> LocalVolPdePricer::conditionTimes(const ptime& valDate, const ptime& expiry,
                                                      const std::shared_ptr<const BarrierSchedule>& barriers,
                                                      const VolatilitySurface& vol,
                                                      const std::shared_ptr<const ExerciseSchedule>& exercise) {
    std::vector<ptime> conditionDates;
    if (const auto& div = vol.getForwardCurve()->getDIV()) conditionDates = div->getExDates();
    addObservationDates(conditionDates, barriers);
    addExerciseDates(conditionDates, barriers, exercise);
    const auto& dc = vol.getDayCounter();
    std::vector<double> times;
    for (const ptime& d : conditionDates)
        if (valDate < d && d < expiry) times.push_back(dc->yf(valDate, d));
    return times;
}

bool LocalVolPdePricer::addExerciseDates(std::vector<ptime>& dates,
                                         const std::shared_ptr<const BarrierSchedule>& barriers,
                                         const std::shared_ptr<const ExerciseSchedule>& exercise) {
    bool any = false;
    // A window over time changes the exercise in force where it opens and
    // where it ends: the kink its obstacle leaves there is damped by the
    // implicit steps after it (Pde1D), short ones on these nodes.
    for (const ExerciseSchedule* e : exerciseSchedulesOf(barriers.get(), exercise.get()))
        for (std::size_t w = 0; w < e->getStartDates().size() && w < e->getEndDates().size(); ++w) {
            if (e->getStartDates()[w] != e->getEndDates()[w]) dates.push_back(e->getStartDates()[w]);
            dates.push_back(e->getEndDates()[w]);
            any = true;
        }
    return any;
}

bool LocalVolPdePricer::addObservationDates(std::vector<ptime>& dates,
                                            const std::shared_ptr<const BarrierSchedule>& barriers) {
    const std::size_t before = dates.size();
    if (barriers) lvPdeObservationDates(*barriers, dates);
    return dates.size() > before;
}

std::vector<const ExerciseSchedule*> LocalVolPdePricer::exerciseSchedulesOf(const BarrierSchedule* barriers,
                                                                            const ExerciseSchedule* exercise) {
    std::vector<const ExerciseSchedule*> schedules;
    if (exercise) schedules.push_back(exercise);
    if (!barriers) return schedules;
    for (const auto* side : {&barriers->getDownBarriers(), &barriers->getUpBarriers()})
        for (const auto& b : *side) {
            const auto& delivered = b ? b->getBarrierPayoff() : nullptr;
            if (!delivered) continue;
            for (const ExerciseSchedule* e :
                 exerciseSchedulesOf(delivered->getBarriers().get(), delivered->getExerciseSchedule().get()))
                schedules.push_back(e);
        }
    return schedules;
}

namespace {

// The longest damping span, as a share of the grid's step (1 / the steps a
// year): 0.1 day at 60 steps a year, so that minEulerDomainAfterSingularity
// binds from there down. Where the span was 0.1 day on every grid, a right
// ending 5 days out took it at 60 steps a year and shorter spans on finer
// grids, and its price's changes from grid to grid fell 2.5 times, not four.
constexpr double kLvPdeDampingShareOfTheStep = 1.0 / 60.0;

}  // namespace

double LocalVolPdePricer::dampingSpan(double upperBound, std::size_t nEulerSteps, int nTimeStepsPerYear,
                                      double t) {
    // Both shares scale with the grid's step: the span refines as the grid
    // does wherever the condition lies.
    const double step = 1.0 / static_cast<double>(std::max(nTimeStepsPerYear, 1));
    const double share = step * std::min(kDampingShareOfTheTimeToIt * std::max(t, 0.0), kLvPdeDampingShareOfTheStep);
    const double shortest = kLvPdeShortestGradedStep * static_cast<double>(std::max<std::size_t>(nEulerSteps, 1));
    return std::min(upperBound, std::max(share, shortest));
}

double LocalVolPdePricer::dampingSpan(const ptime& valDate, const ptime& expiry,
                                      const std::shared_ptr<const BarrierSchedule>& barriers,
                                      const VolatilitySurface& vol, int nTimeStepsPerYear,
                                      const std::shared_ptr<const ExerciseSchedule>& exercise, std::size_t nEulerSteps,
                                      double upperBound) {
    double span = upperBound;
    for (double t : conditionTimes(valDate, expiry, barriers, vol, exercise))
        span = std::min(span, dampingSpan(upperBound, nEulerSteps, nTimeStepsPerYear, t));
    return span;
}

void LocalVolPdePricer::insertConditionNodes(Grid1D& timeGrid, const std::vector<double>& times,
                                             const std::vector<double>& events, std::size_t nEulerSteps,
                                             double upperBound, int nTimeStepsPerYear) {
    std::vector<double> nodes;
    for (double tc : times) {
        const double eulerDomain = dampingSpan(upperBound, nEulerSteps, nTimeStepsPerYear, tc);
        // The implicit steps that follow a jump (backwards in time) take the
        // shortest span they may, in steps of their own, so that their
        // first-order error stays as small as the jump's place allows.
        for (std::size_t j = nEulerSteps; j > 0; --j) {
            const double before = tc - eulerDomain * static_cast<double>(j) / static_cast<double>(nEulerSteps);
            if (before > kLvPdeShortestGradedStep) nodes.push_back(before);
        }
        nodes.push_back(tc);
        // Before them, steps growing from theirs up to the grid's node
        // below: Crank-Nicolson steps of the grid's length right after
        // the implicit ones would take the kink a jump leaves (at a
        // barrier's image, say) with half its error undamped. The steps
        // grow by lvPdeConditionStepGrowth of the grid's step there, so
        // that they refine with the grid. A condition with at most two of
        // the grid's nodes before it takes them back to the valuation date,
        // where the greeks are read: the grid's first steps, a large part
        // of the time to it, put gamma and theta of an in-the-money American
        // call 1 to 2 % off on the days before an ex-date, by turns up and
        // down.
        const auto below = std::lower_bound(timeGrid.begin(), timeGrid.end(), tc - eulerDomain);
        const double gridStep =
            below == timeGrid.end() ? tc : *below - (below == timeGrid.begin() ? 0.0 : *(below - 1));
        const double node = below - timeGrid.begin() <= 3 ? 0.0 : *(below - 1);
        const double growth = lvPdeConditionStepGrowth(gridStep);
        for (double step = eulerDomain, span = 2.0 * eulerDomain;
             eulerDomain > 0.0 && tc - span - node > 0.5 * growth * step; step *= growth, span += step)
            nodes.push_back(tc - span);
    }
    // The conditions' own times are kept as the events are: two ex-dates
    // seconds apart keep a node each (the later one's nodes took the place
    // of the earlier one's, whose dividend then found no node).
    std::vector<double> kept(events);
    kept.insert(kept.end(), times.begin(), times.end());
    lvPdeInsertNodes(timeGrid, nodes, kept);
}

void LocalVolPdePricer::computeLogSpotAndSpotGrid(Grid1D& logSpotGrid, Grid1D& spotGrid, double spot,
                                                  const std::shared_ptr<const BarrierSchedule>& barriers,
                                                  const std::shared_ptr<const PayoffStructure>& payoff, double T,
                                                  double nStdDev, double nStdDevLimit, std::size_t nSpotSteps,
                                                  double gridVolatility, const std::vector<double>& moreNodes,
                                                  bool smile, const std::vector<double>& exerciseKinks) {
    const double x0 = std::log(spot);
    const double s = std::sqrt(T);
    // The engine caps the local variance: no wider spread to span.
    gridVolatility = std::min(gridVolatility, kMaxGridVolatility);
    const double halfWidth = lvPdeSpotGridHalfWidth(spot, T, nStdDev, gridVolatility);
    const double lo = x0 - halfWidth, hi = x0 + halfWidth;
    std::vector<TargetGridPoint> targets(2);
    targets[0].location = lo;
    targets[0].factor = 0.0;
    targets[1].location = hi;
    targets[1].factor = 0.0;
    // The spot, the barrier levels (their conditions need nodes of their
    // own), the spots moreNodes and the exercise kinks are held; the
    // payoffs' points may merge.
    std::set<double> critical, held{spot};
    for (double p : payoff->getPayoffSpots())
        if (p > 0.0) critical.insert(p);
    if (barriers) {
        barriers->getCriticalSpotPoints(critical);
        lvPdeBarrierLevels(*barriers, held);
    }
    for (const std::vector<double>* more : {&moreNodes, &exerciseKinks})
        for (double p : *more)
            if (p > 0.0 && std::isfinite(p)) held.insert(p);
    critical.insert(held.begin(), held.end());
    // On a smile the local volatility just after the valuation date is
    // singular around the spot, over a width of sigma sqrt(t) (1 % after a
    // day), and again around the forward just after an ex-date: the nodes
    // there stand closer. The error of those first days is what two solves
    // that start at different places (theta's base solve at the spot, its
    // later one past an ex-date at the forward there) do not share; at the
    // generator's usual refinement it was 3 to 5 % of a day's change of a
    // five-year option.
    std::set<double> finer;
    if (smile) {
        finer.insert(spot);
        for (double p : moreNodes) finer.insert(p);
    }
    // The band grows with a grid wider than it, so that every critical spot
    // on the grid is a node.
    const double band = std::max(nStdDevLimit * s * std::max(1.0, gridVolatility), halfWidth);
    const double bandLo = x0 - band, bandHi = x0 + band;
    std::vector<LvPdeSpotTarget> points;
    for (double p : critical) {
        if (!(p > 0.0)) continue;
        const double x = std::log(p);
        if (x < bandLo || x > bandHi) continue;
        TargetGridPoint target;
        target.location = x;
        target.width = 0.1 * (hi - lo);
        target.base = finer.count(p) > 0 ? kLvPdeFinerTargetBase : 0.1;
        target.factor = 1.0;
        target.exponent = 1.0;
        points.push_back(LvPdeSpotTarget{target, held.count(p) > 0});
    }
    ZUR_LOG(DEBUG) << "Generating spotgrid, nTargetPoints: " << targets.size() + points.size()
                   << ", nSpotSteps: " << nSpotSteps;
    lvPdeGenerateMergedSpotGrid(logSpotGrid, targets, points, static_cast<unsigned int>(nSpotSteps));
    std::vector<double> spots(logSpotGrid.getGridPoints());
    for (double& x : spots) x = std::exp(x);
    spotGrid = Grid1D(spots);
}

std::vector<double> LocalVolPdePricer::exerciseKinkSpots(const ExerciseSchedule& exercise, bool crossingsOnly) {
    std::vector<double> spots, shares, amounts;
    for (const auto& payoff : exercise.getPayoffs()) {
        if (!payoff) continue;
        const OptionType::Type type = OptionType::fromString(payoff->getOptionType());
        if (type == OptionType::LongStock || type == OptionType::ShortStock)
            shares.push_back(payoff->value(1.0) - payoff->value(0.0));
        else if (type == OptionType::Rebate || type == OptionType::ShortRebate)
            amounts.push_back(payoff->value(0.0));
        else if (!crossingsOnly)
            for (double p : payoff->getPayoffSpots())
                if (p > 0.0) spots.push_back(p);
    }
    for (double ratio : shares)
        for (double amount : amounts)
            if (ratio != 0.0) spots.push_back(amount / ratio);
    return spots;
}

std::vector<double> LocalVolPdePricer::exerciseKinkSpots(const BarrierSchedule* barriers,
                                                         const ExerciseSchedule* exercise, bool crossingsOnly) {
    std::vector<double> spots;
    for (const ExerciseSchedule* e : exerciseSchedulesOf(barriers, exercise)) {
        const std::vector<double> kinks = exerciseKinkSpots(*e, crossingsOnly);
        spots.insert(spots.end(), kinks.begin(), kinks.end());
    }
    return spots;
}

namespace {

// Whether a value of row 0 stands at a right's bound there.
bool lvPdeAtBound(double v, double bound) { return std::fabs(v - bound) <= 1e-12 * std::max(1.0, std::fabs(v)); }

// The cells of row 0 v where one node is left as the solve found it and the
// other stands at the bound of a right exercised at the valuation instant
// alone (in force there, not over the step after it): today's exercise
// boundary between them. A node at the holder's floor and one at the
// issuer's cap (the share and the call price above the call price) are both
// exercised: no boundary between them.
std::vector<LocalVolPdePricer::ValuationDateKinks::Cell> lvPdeExerciseBoundaryCells(
    const LocalVolPdePricer::ExerciseRights& rights, const LocalVolPdePricer::ExerciseRights& over, const double* v,
    std::size_t n) {
    const bool floorToday = rights.holder && !over.holder, capToday = rights.issuer && !over.issuer;
    std::vector<LocalVolPdePricer::ValuationDateKinks::Cell> cells;
    if (!floorToday && !capToday) return cells;
    auto state = [&](std::size_t j) {
        if (rights.holder && lvPdeAtBound(v[j], rights.floor[j])) return 1;
        if (rights.issuer && lvPdeAtBound(v[j], rights.cap[j])) return -1;
        return 0;
    };
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const int a = state(j), b = state(j + 1);
        if ((a == 0) == (b == 0)) continue;
        const int sign = a != 0 ? a : b;
        if ((sign > 0 && floorToday) || (sign < 0 && capToday))
            cells.push_back(LocalVolPdePricer::ValuationDateKinks::Cell{j, sign});
    }
    return cells;
}

}  // namespace

LocalVolPdePricer::ValuationDateKinks LocalVolPdePricer::valuationDateKinks(const ExerciseSchedule& exercise,
                                                                            const ptime& valDate,
                                                                            const DayCounter& dayCounter,
                                                                            const Grid1D& logSpotGrid,
                                                                            const Grid1D& spotGrid,
                                                                            const Matrix& surface) {
    ValuationDateKinks kinks;
    const std::vector<double>& x = logSpotGrid.getGridPoints();
    if (x.empty() || surface.size1() == 0 || surface.size2() != x.size()) return kinks;
    const ExerciseWindows windows = exerciseWindowsOf(exercise, valDate, dayCounter, spotGrid);
    const ExerciseRights rights = exerciseRightsAt(windows, 0.0);
    if (!rights.holder && !rights.issuer) return kinks;
    for (double p : exerciseKinkSpots(exercise)) {
        if (!(p > 0.0 && std::isfinite(p))) continue;
        const double xp = std::log(p);
        const std::size_t above = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), xp) - x.begin());
        std::size_t j = above;
        if (j == x.size() || (j > 0 && xp - x[j - 1] < x[j] - xp)) j = j - 1;
        if (!(std::fabs(x[j] - xp) <= 1e-12 * std::max(1.0, std::fabs(xp)))) continue;
        // A right binds where it sets the value: V = max(floor, min(V, cap)).
        const double v = surface(0, j);
        const bool binds =
            (rights.holder && lvPdeAtBound(v, rights.floor[j])) || (rights.issuer && lvPdeAtBound(v, rights.cap[j]));
        if (binds && std::find(kinks.nodes.begin(), kinks.nodes.end(), j) == kinks.nodes.end()) kinks.nodes.push_back(j);
    }
    kinks.cells = lvPdeExerciseBoundaryCells(rights, exerciseRightsAt(windows, 0.0, false, RightsAt::StepAfter),
                                             &surface.data()[0], x.size());
    return kinks;
}

namespace {

// The shortest distance in ln S over which a moved grid passes from a point
// held in place to the points moving with the spot, in units of the move:
// the cells in between stretch or shrink by at most about 15 %.
constexpr double kLvPdeHoldWidthPerMove = 10.0;
// The narrowest such passage, whatever the move: 5 % in the spot.
constexpr double kLvPdeMinHoldWidth = 0.05;

// A point held in place: its position in ln S, the core around it whose
// nodes stay where they are, and the width beyond the core over which the
// nodes pass to the full move.
struct LvPdeHeldPoint {
    double x, core, width;
};

// The share of the move a node at x takes beside a held point: 0 within the
// core, 1 from core + width on, (1 - (1 - u^2)^2) between, u = (|x - xk| -
// core) / width (smooth, its slope at most 1.54 / width).
double lvPdeMovedShare(double x, const LvPdeHeldPoint& held) {
    const double u = (std::fabs(x - held.x) - held.core) / held.width;
    if (!(u > 0.0)) return 0.0;
    if (!(u < 1.0)) return 1.0;
    const double v = 1.0 - u * u;
    return 1.0 - v * v;
}

}  // namespace

bool LocalVolPdePricer::moveLogSpotGrid(Grid1D& movedLog, Grid1D& movedSpot, const Grid1D& logSpotGrid, double spot,
                                        double movedTo, const std::vector<double>& kinks,
                                        const std::vector<double>& levels) {
    const std::vector<double>& x = logSpotGrid.getGridPoints();
    if (x.size() < 2 || !(spot > 0.0) || !(movedTo > 0.0)) return false;
    const double shift = std::log(movedTo / spot), x0 = std::log(spot);
    const double ell = std::max(kLvPdeMinHoldWidth, kLvPdeHoldWidthPerMove * std::fabs(shift));
    std::vector<LvPdeHeldPoint> held;
    auto inside = [&](double xk) { return x.front() < xk && xk < x.back(); };
    for (double k : kinks) {
        if (!(k > 0.0)) continue;
        const double xk = std::log(k);
        if (inside(xk) && std::fabs(xk - x0) >= 2.0 * ell) held.push_back(LvPdeHeldPoint{xk, 0.0, ell});
    }
    for (double level : levels) {
        if (!(level > 0.0)) continue;
        const double xk = std::log(level), d = std::fabs(xk - x0);
        if (!inside(xk)) continue;
        // A level must stay a node: held over the room there is, and no
        // moved grid where that would fold the cells.
        const double width = std::min(ell, d);
        if (width < 0.31 * kLvPdeHoldWidthPerMove * std::fabs(shift)) return false;
        // The cells next to the level keep their size, halfway to the spot
        // less half the passage: a barrier's value is steepest there, and
        // cells stretched beside it (the passage starting at the level) gave
        // the bumped solves errors of their own there, a down-and-out
        // call's gamma on a smile 2.5 % off a fine grid's and changing by
        // 2.3 % of itself from one day to the next.
        held.push_back(LvPdeHeldPoint{xk, 0.5 * (d - width), width});
    }
    std::vector<double> y(x), s(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        double share = 1.0;
        for (const LvPdeHeldPoint& h : held) share *= lvPdeMovedShare(x[i], h);
        y[i] = x[i] + shift * share;
        s[i] = std::exp(y[i]);
    }
    movedLog = Grid1D(y);
    movedSpot = Grid1D(s);
    return true;
}

double LocalVolPdePricer::computeGridVolatility(const ptime& valDate, double T, const VolatilitySurface& vol,
                                                const std::vector<double>& strikes, double nStdDev) {
    double sigma = kMinGridVolatility;
    if (!(T > 0.0) || !std::isfinite(T)) return sigma;
    const auto& dc = vol.getDayCounter();
    // A wider grid reaches further strikes: look again until it stops growing.
    for (int pass = 0; pass < 4; ++pass) {
        double largest = sigma;
        for (double f : {0.125, 0.25, 0.5, 0.75, 1.0}) {
            const ptime date = dc->date(valDate, f * T);
            if (!(date > valDate)) continue;
            const double sd = sigma * std::sqrt(f * T);
            for (int k = -4; k <= 4; ++k) {
                const double s = vol.calcImpliedVol(valDate, date, std::exp(0.5 * k * sd)) * std::sqrt(f);
                if (std::isfinite(s)) largest = std::max(largest, s);
            }
        }
        // The local variance the engine takes is capped, and so the spread.
        largest = std::min(largest, kMaxGridVolatility);
        if (!(largest > sigma * (1.0 + 1e-9))) break;
        sigma = largest;
    }
    return std::max(sigma, strikeGridVolatility(valDate, T, vol, strikes, nStdDev * sigma * std::sqrt(T)));
}

double LocalVolPdePricer::strikeGridVolatility(const ptime& valDate, double T, const VolatilitySurface& vol,
                                               const std::vector<double>& strikes, double halfWidth) {
    double sigma = 0.0;
    const ptime expiry = vol.getDayCounter()->date(valDate, T);
    if (strikes.empty() || !(expiry > valDate)) return sigma;
    const auto& fwd = vol.getForwardCurve();
    const double F = fwd->value(valDate, expiry), D = fwd->discountedFutureCashDivs(valDate, expiry);
    for (double K : strikes) {
        // The surface's strike is the x-strike (K - D) / (F - D).
        const double x = (K - D) / (F - D);
        if (!(x > 0.0) || !(std::fabs(std::log(x)) < halfWidth)) continue;
        const double s = vol.calcImpliedVol(valDate, expiry, x);
        if (std::isfinite(s)) sigma = std::max(sigma, std::min(s, kMaxGridVolatility));
    }
    return sigma;
}

void LocalVolPdePricer::createUniformIndexSubGrid(std::vector<std::size_t>& indices, double lower, double upper,
                                                  std::size_t n, const Grid1D& spotGrid) {
    std::size_t iLow = spotGrid.getLeftIndex(lower, 0);
    if (iLow >= spotGrid.size()) iLow = 0;
    std::size_t iHigh = spotGrid.getLeftIndex(upper, 0);
    // An upper level below the first node names no node: take the first.
    if (iHigh >= spotGrid.size()) iHigh = 0;
    indices.resize(n);
    if (n <= 1) ZUR_THROW("Can only create subgrid with at least two points.");
    indices[0] = iLow;
    indices[n - 1] = iHigh;
    getUniformSubIndizes(0, n - 1, indices);
}

void LocalVolPdePricer::getUniformSubIndizes(std::size_t lo, std::size_t hi, std::vector<std::size_t>& indices) {
    if (lo + 1 >= hi) return;
    const std::size_t mid = (lo + hi) / 2;
    indices[mid] = (indices[lo] + indices[hi]) / 2;
    getUniformSubIndizes(lo, mid, indices);
    getUniformSubIndizes(mid, hi, indices);
}

}  // namespace Finance
}  // namespace Zureduzad
