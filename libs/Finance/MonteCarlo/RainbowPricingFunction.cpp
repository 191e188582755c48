#include "Finance/MonteCarlo/RainbowPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/Specification/FixingView.h"
#include "Utilities/Exception.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// What the paths hold, counted in 8-byte values (a path's flags and lists
// included), so that a refusal names the values and not the paths, in the
// heap blocks that hold them.
Utilities::MemoryLimit::Need rainbowValuesOf(const std::vector<Utilities::MemoryLimit::Blocks>& blocks,
                                             const std::string& what) {
    double bytes = 0.0;
    for (const auto& b : blocks) bytes += b.count * b.bytes;
    Utilities::MemoryLimit::Need need{bytes / sizeof(double), sizeof(double), what};
    need.blocks = blocks;
    return need;
}

// Sets m to `rows` copies of row; a plain loop, since a copy call per row
// would cost more than the row's few words.
void rainbowRepeatRow(Utilities::matrixBool& m, std::size_t rows, const Utilities::vectorBool& row) {
    m = Utilities::matrixBool(0, row.nBits_);
    m.nRows_ = rows;
    const std::size_t width = row.words_.size();
    if (width == 1) {
        m.words_.assign(rows, row.words_[0]);
        return;
    }
    m.words_.resize(rows * width);
    std::uint64_t* out = m.words_.data();
    const std::uint64_t* in = row.words_.data();
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t w = 0; w < width; ++w) out[r * width + w] = in[w];
}

// The underlying a process is for: its first state's name without the
// spot prefix it carries (the name as it stands when it is no spot's).
std::string rainbowProcessName(const std::vector<std::string>& description) {
    if (description.empty()) return std::string();
    const std::string& first = description.front();
    const UnderlyingNames::StateName read = UnderlyingNames::readStateName(first);
    return read.kind == UnderlyingNames::StateKind::Spot ? read.underlying : first;
}

// The position of each underlying id's process among the scenario's
// processes, met by name whatever order the scenario lists them in.
std::map<std::string, std::size_t> rainbowProcessesByName(const RainbowSpecification& s,
                                                          const std::vector<std::vector<std::string> >& descriptions) {
    static const UnderlyingNames::Role role{"RainbowPricingFunction", "process", "processes",
                                            "the processes are for"};
    std::vector<std::string> ids, names;
    for (const auto& id : s.getUdlIds()) ids.push_back(id.first);
    for (const auto& d : descriptions) names.push_back(rainbowProcessName(d));
    const std::vector<std::size_t> at = UnderlyingNames::positionsOf(
        ids, names, role, s.getObjectId(),
        " (each process named by its first state, '" + UnderlyingNames::spotStateName("") + "' and the id)", false);
    std::map<std::string, std::size_t> processOf;
    for (std::size_t k = 0; k < ids.size(); ++k) processOf[ids[k]] = at[k];
    return processOf;
}

// The total underlying that barrier b watches.
const RainbowUnderlyingSpec& rainbowWatchedUnderlying(const RainbowSpecification& s, std::size_t b) {
    const RainbowBarrierSpec& bar = *s.barriers_[b];
    ZUR_REQUIRE(bar.tUdlId_ < s.udls_.size() && s.udls_[bar.tUdlId_],
                "Error barrier " << b << " watches total underlying " << bar.tUdlId_ << " of " << s.udls_.size());
    return *s.udls_[bar.tUdlId_];
}

// The barriers a path still watches from the valuation date on: active ones
// and those an activation can switch on, less those a hit seen by the
// valuation switched off.
std::vector<bool> rainbowWatchedBarriers(const RainbowSpecification& s, const boost::posix_time::ptime& valDate) {
    const std::size_t n = s.barriers_.size();
    std::vector<bool> watched(n), off(n);
    for (std::size_t b = 0; b < n; ++b) watched[b] = watched[b] || s.barriers_[b]->isActive_;
    for (const auto& bar : s.barriers_) {
        const bool hit = FixingView::hitInWindow(bar->wasHitAt_, bar->startDate_) &&
                         FixingView::sees(bar->wasHitAt_, valDate);
        for (const auto& link : bar->barrierActivations_) {
            if (link.first >= n) continue;
            if (link.second) watched[link.first] = true;
            if (hit && !link.second) off[link.first] = true;
        }
    }
    for (std::size_t b = 0; b < n; ++b) watched[b] = watched[b] && !off[b];
    return watched;
}

// A window watched continuously that began on a day before the valuation day
// and is not decided by a hit is decided by the rows of its past days: without
// one the paths would take its past as not hit.
void rainbowRequirePastWindowsObserved(const RainbowSpecification& s, const boost::posix_time::ptime& valDate) {
    const std::vector<bool> watched = rainbowWatchedBarriers(s, valDate);
    FixingView::Dates rowDates;
    for (std::size_t b = 0; b < s.barriers_.size(); ++b) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        // A band holding no level above 0 is hit by no level of an equity or
        // index basket (a European payoff's window with the levels 0 and 0).
        if (!watched[b] || !bar.watchedContinuously() || !(bar.upperLevel_ > 0.0)) continue;
        if (FixingView::hitInWindow(bar.wasHitAt_, bar.startDate_) && FixingView::sees(bar.wasHitAt_, valDate))
            continue;
        const RainbowUnderlyingSpec& u = rainbowWatchedUnderlying(s, b);
        rowDates.clear();
        for (const auto& spot : u.pastFixingSpots_) rowDates.push_back(spot.first);
        FixingView::requireWindowObserved(s.getObjectId() + ": barrier " + std::to_string(b), bar.startDate_,
                                          bar.endDate_, u.basket_, rowDates, valDate);
    }
}

// A barrier observed before the valuation date and not recorded as hit is
// decided by the fixing of its total underlying on that date: without one the
// observation would count as missed on a guess; a window watched continuously
// needs rows of its past days. Products whose last payment is behind the
// valuation date are left to the caller; a product past its expiry that still
// owes a payment needs the fixings that decide it.
void rainbowRequirePastObservationFixings(const RainbowSpecification& s, const boost::posix_time::ptime& valDate) {
    if (s.isExpiredAt(valDate)) return;
    std::vector<boost::posix_time::ptime> past;
    for (std::size_t b = 0; b < s.barriers_.size(); ++b) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        if (FixingView::hitInWindow(bar.wasHitAt_, bar.startDate_)) continue;
        past.clear();
        if (bar.startDate_ == bar.endDate_ && FixingView::isPast(bar.endDate_, valDate)) past.push_back(bar.endDate_);
        for (const auto& o : bar.observationDates_)
            if (FixingView::isPast(o, valDate)) past.push_back(o);
        if (past.empty()) continue;
        const RainbowUnderlyingSpec& u = rainbowWatchedUnderlying(s, b);
        // The fixing days, sorted: a barrier observed daily has as many
        // fixings as past dates.
        std::vector<boost::gregorian::date> fixedDays;
        fixedDays.reserve(u.pastFixingSpots_.size());
        for (const auto& spot : u.pastFixingSpots_) fixedDays.push_back(spot.first.date());
        std::sort(fixedDays.begin(), fixedDays.end());
        for (const auto& date : past)
            if (!std::binary_search(fixedDays.begin(), fixedDays.end(), date.date()))
                FixingView::requireFixing(s.getObjectId(), date, u.basket_, valDate);
    }
    rainbowRequirePastWindowsObserved(s, valDate);
}

// The members' levels that the valuation sees must be above 0.
void rainbowCheckFixingLevels(const RainbowSpecification& s, const boost::posix_time::ptime& valDate) {
    for (const auto& u : s.udls_) {
        if (!u) continue;
        for (const auto& row : u->pastFixingSpots_)
            for (std::size_t j = 0; j < row.second.size() && j < u->basket_.size(); ++j)
                FixingView::checkLevel(u->basket_[j], row.first, row.second[j], valDate);
    }
}

// The fixings of the members of u on the calendar day of the valuation date,
// in basket order; empty when that day has none. Rows of other days, later
// ones included, are not read here.
std::vector<double> rainbowValuationDaySpots(const RainbowUnderlyingSpec& u, const boost::posix_time::ptime& valDate) {
    if (valDate.is_special()) return {};
    const std::vector<double>* row = RainbowUnderlyingSpec::rowOfDay(u.pastFixingSpots_, valDate);
    if (!row) return {};
    const std::size_t n = u.basket_.size();
    const std::string day = boost::gregorian::to_iso_extended_string(valDate.date());
    ZUR_REQUIRE(row->size() >= n,
                "Error the fixings of " << day << " hold " << row->size() << " spots for a basket of " << n);
    for (std::size_t j = 0; j < n; ++j)
        ZUR_REQUIRE(std::isfinite((*row)[j]), "Error the fixing of " << u.basket_[j] << " on " << day << " is "
                                                                     << (*row)[j] << ", not a finite number");
    return std::vector<double>(row->begin(), row->begin() + static_cast<long>(n));
}

// The most of the barriers' distinct level ranges that hold one level. Equal
// ranges count once: they are the alternatives of one event (a memory chain
// keeps one of them active; a path that missed coupons holds more, and such
// paths are few).
std::size_t rainbowMostOverlappingRanges(const std::vector<const RainbowBarrierSpec*>& barriers) {
    std::set<std::pair<double, double> > ranges;
    for (const RainbowBarrierSpec* b : barriers) ranges.emplace(b->lowerLevel_, b->upperLevel_);
    std::size_t most = 0;
    for (const auto& a : ranges) {
        std::size_t holding = 0;
        for (const auto& b : ranges) holding += b.first <= a.first && a.first <= b.second ? 1 : 0;
        most = std::max(most, holding);
    }
    return most;
}

}  // namespace

const std::vector<RainbowPricingFunction::CashFlow>& RainbowPricingFunction::pathCashflows(std::size_t path) const {
    static const std::vector<CashFlow> none;
    return path < pathCashflows_.size() ? pathCashflows_[path] : none;
}

RainbowPricingFunction::RainbowPricingFunction(const boost::posix_time::ptime& valDate,
                                               const std::shared_ptr<const DayCounter>& dayCounter,
                                               const std::shared_ptr<const RainbowSpecification>& spec,
                                               const std::shared_ptr<const DiscountCurve>& discountCurve,
                                               const std::shared_ptr<const RainbowPricingFunction>& baseFunction,
                                               double maxDelta,
                                               const std::vector<boost::posix_time::ptime>& cashflowDates)
    : PricingFunction(valDate, dayCounter),
      spec_(spec),
      barrierHits_(0, 0),
      activeBarriers_(0, 0),
      baseFunction_(baseFunction),
      discountCurve_(discountCurve),
      rng_(1),
      maxDelta_(maxDelta) {
    ZUR_REQUIRE(spec_, "Error the rainbow specification is empty");
    ZUR_REQUIRE(dayCounter_, "Error the day counter is empty");
    const RainbowSpecification& s = *spec_;
    for (const auto& d : cashflowDates) {
        cashflowDates_.push_back(d);
        if (!(d < s.getExpiry())) break;
    }

    // The simulation times: the valuation date and every future date the
    // product needs. Cash-flow dates before the valuation date only slice.
    std::set<boost::posix_time::ptime> dates;
    dates.insert(valDate_);
    for (const auto& d : cashflowDates_)
        if (!(d < valDate_)) dates.insert(d);
    for (const auto& b : s.barriers_) {
        ZUR_REQUIRE(b, "Error barrier specification is empty");
        if (b->startDate_ > valDate_) dates.insert(b->startDate_);
        if (b->endDate_ > valDate_) dates.insert(b->endDate_);
        if (!b->payDate_.is_not_a_date_time() && b->payDate_ > valDate_) dates.insert(b->payDate_);
        for (const auto& o : b->observationDates_)
            if (o > valDate_) dates.insert(o);
    }
    for (const auto& u : s.udls_) {
        ZUR_REQUIRE(u, "Error underlying specification is empty");
        for (const auto& d : u->fixingDates_)
            if (d > valDate_) dates.insert(d);
        for (const auto& d : u->referenceDates_)
            if (d > valDate_) dates.insert(d);
    }
    for (const auto& d : dates) simTimes_.push_back(dayCounter_->yf(valDate_, d));

    // A scenario's function prices its base function's product on the same
    // date: the base has checked the past observations already.
    if (!baseFunction_ || baseFunction_->spec_ != spec_ || baseFunction_->valDate_ != valDate_) {
        rainbowCheckFixingLevels(s, valDate_);
        rainbowRequirePastObservationFixings(s, valDate_);
    }

    const std::size_t barrierCount = s.barriers_.size();
    pastHits_ = Utilities::vectorBool(barrierCount);
    for (std::size_t b = 0; b < barrierCount; ++b) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        const auto& w = bar.wasHitAt_;
        const bool payLater = !bar.payDate_.is_not_a_date_time() && !(bar.payDate_ < valDate_);
        if (FixingView::isPast(w, valDate_) && FixingView::hitInWindow(w, bar.startDate_)) {
            pastHits_.set(b);
            if (payLater && bar.pastCashFlow_ != 0.0) knownCashflows_.emplace_back(bar.payDate_, bar.pastCashFlow_);
        } else if (!FixingView::hitInWindow(w, bar.startDate_)) {
            if (bar.endDate_ < valDate_ && payLater && bar.pastCashFlow_ != 0.0)
                knownCashflows_.emplace_back(bar.payDate_, bar.pastCashFlow_);
        }
    }
}

RainbowPricingFunction::~RainbowPricingFunction() = default;

std::size_t RainbowPricingFunction::nodeOf_(const boost::posix_time::ptime& date) const {
    const double t = dayCounter_->yf(valDate_, date);
    // The last node not above t (within the tolerance), which must lie at t.
    const std::size_t above =
        static_cast<std::size_t>(std::upper_bound(timeGrid_.begin(), timeGrid_.end(), t + 1e-10) - timeGrid_.begin());
    if (above == 0 || std::fabs(timeGrid_[above - 1] - t) > 1e-10) return notOnGrid;
    return above - 1;
}

void RainbowPricingFunction::initialize(const Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                                        const std::vector<std::size_t>& stateOffsets,
                                        const std::vector<std::vector<std::string> >& descriptions,
                                        const std::vector<std::size_t>& threadRanges) {
    const std::size_t paths = takeGrid_(state, timeGrid, stateOffsets, descriptions, threadRanges);
    const std::vector<CashFlow> known = knownFlowsOnTheGrid_(paths);
    makeAggregators_(timeGrid, stateOffsets, descriptions, paths);
    locateBarriers_();
    buildSchedule_();
    const Utilities::MemoryLimit::Need values = rainbowValuesOf(valueBlocks_(paths, known.size()), valuesNeed_(paths));
    Utilities::MemoryLimit::require(values);
    // Per-path lists only once some path keeps a cash flow for later: a
    // product that pays everything when it books it never needs them.
    if (!known.empty()) pathCashflows_.assign(paths, known);
    makeCashflowSlices_(paths);
    const bool draws = makePathValues_(paths);
    setStartActivity_(paths);
    takeLogUniforms_(draws, paths);
    discountFactors_.assign(timeGrid_.size(), 1.0);
    if (discountCurve_) discountCurve_->value(discountFactors_, valDate_, discountCurve_->getDayCounter(), timeGrid);
    setValuationDayStates_(state, paths);
    lastIndex_ = -1;
    const std::size_t factorSize = spec_->udls_.empty() ? 0 : spec_->udls_.front()->basket_.size();
    Matrix identity(factorSize, factorSize, 0.0);
    for (std::size_t k = 0; k < factorSize; ++k) identity(k, k) = 1.0;
    updateFwd(state, 0, identity);
    valuationDayStates_.clear();
}

std::size_t RainbowPricingFunction::takeGrid_(const Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                                              const std::vector<std::size_t>& stateOffsets,
                                              const std::vector<std::vector<std::string> >& descriptions,
                                              const std::vector<std::size_t>& threadRanges) {
    timeGrid_.assign(timeGrid.size(), 0.0);
    for (std::size_t k = 0; k < timeGrid.size(); ++k) timeGrid_[k] = timeGrid[k];
    threadRanges_ = threadRanges;
    if (threadRanges_.size() < 2) ZUR_THROW("Error number of threads < 1");
    numberOfThreads_ = threadRanges_.size() - 1;
    numberOfSimulations_ = threadRanges_.back();
    const std::size_t paths = threadRanges_.back();
    ZUR_REQUIRE(state.size1() == paths,
                "Error the state holds " << state.size1() << " paths, the thread ranges " << paths);
    ZUR_REQUIRE(stateOffsets.size() == descriptions.size(),
                "Error " << stateOffsets.size() << " state offsets for " << descriptions.size() << " processes");
    return paths;
}

std::vector<RainbowPricingFunction::CashFlow> RainbowPricingFunction::knownFlowsOnTheGrid_(std::size_t paths) {
    // Cash flows known before the valuation date, booked on every path.
    std::vector<CashFlow> known;
    for (const auto& k : knownCashflows_) {
        const std::size_t node = nodeOf_(k.first);
        if (node == notOnGrid) ZUR_THROW("Error could not find future cash flow date in time grid");
        known.push_back(CashFlow{0, static_cast<std::uint64_t>(node), k.second});
    }
    pathCashflows_.clear();
    dueAt_.assign(timeGrid_.size(), 0);
    for (const CashFlow& c : known)
        if (c.payIndex < dueAt_.size()) dueAt_[c.payIndex] += paths;
    return known;
}

void RainbowPricingFunction::makeAggregators_(const Numerics::Grid::Grid1D& timeGrid,
                                              const std::vector<std::size_t>& stateOffsets,
                                              const std::vector<std::vector<std::string> >& descriptions,
                                              std::size_t paths) {
    const RainbowSpecification& s = *spec_;
    const std::map<std::string, std::size_t> processOf = rainbowProcessesByName(s, descriptions);
    const std::size_t udlCount = s.udls_.size();
    // The aggregators keep their values per path from their making on:
    // checked before they are made, the other values below.
    const Utilities::MemoryLimit::Need aggregates = rainbowValuesOf(aggregateBlocks_(paths), aggregatesNeed_(paths));
    if (aggregates.count > 0.0) Utilities::MemoryLimit::require(aggregates);
    aggregators_.clear();
    udlStateOffsets_.assign(udlCount, {});
    udlDescriptions_.assign(udlCount, {});
    for (std::size_t u = 0; u < udlCount; ++u) {
        for (const auto& id : s.udls_[u]->basket_) {
            const auto found = processOf.find(id);
            if (found == processOf.end()) ZUR_THROW("Cannot find basket constituent " << id);
            udlStateOffsets_[u].push_back(stateOffsets[found->second]);
            udlDescriptions_[u].push_back(descriptions[found->second]);
        }
        aggregators_.push_back(RainbowUnderlyingAggregatorFactory::create(
            s.udls_[u], valDate_, *dayCounter_, udlDescriptions_[u], udlStateOffsets_[u], timeGrid, threadRanges_));
    }
}

void RainbowPricingFunction::makeCashflowSlices_(std::size_t paths) {
    // Slices of the paid cash flows by date.
    cashflowBuckets_.clear();
    cashflowSlices_.reset();
    if (!cashflowDates_.empty()) {
        std::vector<double> sliceTimes;
        for (const auto& d : cashflowDates_) sliceTimes.push_back(dayCounter_->yf(valDate_, d));
        std::size_t slice = 0;
        for (const double t : timeGrid_) {
            if (!(t < sliceTimes[slice])) ++slice;
            slice = std::min(slice, sliceTimes.size() - 1);
            cashflowBuckets_.push_back(slice);
        }
        cashflowSlices_ = std::make_shared<CashflowSlices>();
        cashflowSlices_->cashflowSlices.assign(cashflowDates_.size(), std::vector<double>(paths, 0.0));
    }
}

bool RainbowPricingFunction::makePathValues_(std::size_t paths) {
    const std::size_t udlCount = spec_->udls_.size();
    // Extremes and variates only where some barrier can be reached by them.
    const bool draws = std::find(drawsAt_.begin(), drawsAt_.end(), 1) != drawsAt_.end();
    // Swapped in rather than assigned, which would copy every number.
    Matrix(udlCount, paths, 0.0).swap(udlValues_);
    (draws ? Matrix(udlCount, paths, 0.0) : Matrix()).swap(udlMins_);
    (draws ? Matrix(udlCount, paths, 0.0) : Matrix()).swap(udlMaxs_);
    results_.assign(paths, 0.0);
    return draws;
}

void RainbowPricingFunction::setStartActivity_(std::size_t paths) {
    const RainbowSpecification& s = *spec_;
    const std::size_t barrierCount = s.barriers_.size();
    // Activity at the valuation date: the barriers' own flags, then the
    // links of the past hits in the order of their dates. A hit recorded at
    // or after the valuation date is no past hit: the paths decide it (on the
    // valuation day's fixing when there is one), its links and its payment
    // alike.
    Utilities::vectorBool active(barrierCount);
    for (std::size_t b = 0; b < barrierCount; ++b)
        if (s.barriers_[b]->isActive_) active.set(b);
    std::vector<std::pair<boost::posix_time::ptime, std::size_t> > hits;
    for (std::size_t b = 0; b < barrierCount; ++b)
        if (pastHits_.test(b)) hits.emplace_back(s.barriers_[b]->wasHitAt_, b);
    std::sort(hits.begin(), hits.end());
    for (const auto& h : hits) {
        if (!active.test(h.second)) continue;
        for (const auto& link : s.barriers_[h.second]->barrierActivations_) {
            ZUR_REQUIRE(link.first < barrierCount,
                        "Error barrier " << h.second << " links to barrier " << link.first << " of " << barrierCount);
            if (link.second)
                active.set(link.first);
            else
                active.reset(link.first);
        }
    }
    rainbowRepeatRow(activeBarriers_, paths, active);
    rainbowRepeatRow(barrierHits_, paths, pastHits_);
}

void RainbowPricingFunction::takeLogUniforms_(bool draws, std::size_t paths) {
    if (!draws) {
        ownLogUniforms_.clear();
        logUniforms_ = &ownLogUniforms_;
    } else if (baseFunction_) {
        ZUR_REQUIRE(baseFunction_->logUniforms_->size() == paths,
                    "Error the base function holds " << baseFunction_->logUniforms_->size() << " variates for "
                                                     << paths << " paths; initialise it first");
        logUniforms_ = baseFunction_->logUniforms_;
    } else {
        ownLogUniforms_.assign(paths, 0.0);
        logUniforms_ = &ownLogUniforms_;
    }
}

void RainbowPricingFunction::setValuationDayStates_(const Matrix& state, std::size_t paths) {
    const RainbowSpecification& s = *spec_;
    const std::size_t udlCount = s.udls_.size();
    // The valuation day's fixing decides the observations at the valuation
    // date as any past fixing does: the total underlyings read it at node 0
    // in place of the spots the paths start from.
    valuationDayStates_.assign(udlCount, Matrix());
    for (std::size_t u = 0; u < udlCount; ++u) {
        const std::vector<double> spots = rainbowValuationDaySpots(*s.udls_[u], valDate_);
        if (spots.empty()) continue;
        Matrix day(state);
        for (std::size_t i = 0; i < paths; ++i)
            for (std::size_t j = 0; j < spots.size(); ++j) day(i, udlStateOffsets_[u][j]) = spots[j];
        valuationDayStates_[u].swap(day);
    }
}


std::string RainbowPricingFunction::aggregatesNeed_(std::size_t paths) const {
    return "RainbowPricingFunction: " + spec_->getObjectId() + ": the aggregates of " + std::to_string(paths) +
           " paths (numberOfSimulations) for " + std::to_string(spec_->udls_.size()) + " underlyings";
}

std::string RainbowPricingFunction::valuesNeed_(std::size_t paths) const {
    return "RainbowPricingFunction: " + spec_->getObjectId() + ": the values of " + std::to_string(paths) +
           " paths (numberOfSimulations) for " + std::to_string(spec_->udls_.size()) + " underlyings and " +
           std::to_string(spec_->barriers_.size()) + " barriers";
}

RainbowPricingFunction::RainbowPricingFunction(const RainbowPricingFunction& other, LayoutOnly)
    : PricingFunction(other.valDate_, other.dayCounter_),
      spec_(other.spec_),
      knownCashflows_(other.knownCashflows_),
      barrierHits_(0, 0),
      activeBarriers_(0, 0),
      baseFunction_(other.baseFunction_),
      discountCurve_(other.discountCurve_),
      rng_(1),
      maxDelta_(other.maxDelta_),
      cashflowDates_(other.cashflowDates_) {}

void RainbowPricingFunction::addMemoryNeeds(std::vector<Utilities::MemoryLimit::Need>& needs,
                                            const Numerics::Grid::Grid1D& timeGrid, std::size_t paths) const {
    const Utilities::MemoryLimit::Need aggregates = rainbowValuesOf(aggregateBlocks_(paths), aggregatesNeed_(paths));
    if (aggregates.count > 0.0) needs.push_back(aggregates);
    // The schedule on the grid, laid out on a copy that holds nothing per path.
    RainbowPricingFunction layout(*this, LayoutOnly());
    layout.timeGrid_.assign(timeGrid.begin(), timeGrid.end());
    layout.locateBarriers_();
    layout.buildSchedule_();
    needs.push_back(rainbowValuesOf(layout.valueBlocks_(paths, knownCashflows_.size()), valuesNeed_(paths)));
}

std::vector<Utilities::MemoryLimit::Blocks> RainbowPricingFunction::valueBlocks_(std::size_t paths,
                                                                                std::size_t knownFlows) const {
    const RainbowSpecification& s = *spec_;
    const double n = static_cast<double>(paths), udls = static_cast<double>(s.udls_.size());
    const bool draws = std::find(drawsAt_.begin(), drawsAt_.end(), 1) != drawsAt_.end();
    // Along the paths: the result and the paid cash flows by date (and a
    // variate where a barrier is watched continuously); the underlyings'
    // values (and their extremes) in a matrix each; two rows of barrier
    // flags, one bit per barrier in whole words.
    const double alongPaths = 1.0 + static_cast<double>(cashflowDates_.size()) + (draws && !baseFunction_ ? 1.0 : 0.0);
    const double words = std::ceil(static_cast<double>(s.barriers_.size()) / 64.0);
    std::vector<Utilities::MemoryLimit::Blocks> blocks{{alongPaths, sizeof(double) * n},
                                                       {draws ? 3.0 : 1.0, sizeof(double) * udls * n},
                                                       {2.0, sizeof(std::uint64_t) * words * n}};
    // A list of the cash flows each path keeps for later: those known before
    // the valuation date, on every path, and those booked at a barrier that
    // pays after it, in a block of its own that keeps the room of the most
    // flows the path ever held at once.
    const double list = listBlockBytes_(knownFlows);
    if (list > 0.0) {
        blocks.push_back({1.0, sizeof(std::vector<CashFlow>) * n});
        blocks.push_back({n, list});
    }
    return blocks;
}

double RainbowPricingFunction::listBlockBytes_(std::size_t knownFlows) const {
    const std::size_t pending = mostDeferredFlowsAtOnce_();
    if (knownFlows == 0 && pending == 0) return 0.0;
    // The list starts as large as the known flows and doubles when full.
    std::size_t capacity = std::max<std::size_t>(knownFlows, 1);
    while (capacity < knownFlows + pending) capacity *= 2;
    return Utilities::MemoryLimit::heapBlockBytes(static_cast<double>(capacity * sizeof(CashFlow)));
}

std::vector<Utilities::MemoryLimit::Blocks> RainbowPricingFunction::aggregateBlocks_(std::size_t paths) const {
    // An aggregate over time (with a scratch row from its second date on)
    // and, from a reference date after the valuation date on, a reference
    // per member (in a matrix) or per basket (earlier ones are the same on
    // every path); each row along the paths.
    const double n = static_cast<double>(paths);
    std::vector<Utilities::MemoryLimit::Blocks> blocks;
    for (const auto& u : spec_->udls_) {
        if (u->timeAggType_ != RainbowUnderlyingSpec::TimeAggregationType::None)
            blocks.push_back({std::count_if(u->fixingDates_.begin(), u->fixingDates_.end(),
                                            [this](const boost::posix_time::ptime& d) { return d > valDate_; }) > 1
                                  ? 2.0
                                  : 1.0,
                              sizeof(double) * n});
        const bool ahead = !u->referenceDates_.empty() && u->referenceDates_.back() > valDate_;
        if (!ahead || u->refType_ == RainbowUnderlyingSpec::ReferenceValueType::None) continue;
        if (u->refType_ == RainbowUnderlyingSpec::ReferenceValueType::FwdStartSingle)
            blocks.push_back({1.0, sizeof(double) * n * static_cast<double>(u->basket_.size())});
        else
            blocks.push_back({2.0, sizeof(double) * n});
    }
    return blocks;
}

std::size_t RainbowPricingFunction::mostDeferredFlowsAtOnce_() const {
    // A barrier with a payoff books at most one flow (on a hit or at the end
    // of its window), from its first node on, kept until its pay index: an
    // event at each end, swept in node order. Barriers tested once, at one
    // node, on one underlying and without a payoff for no hit are hit
    // together only where their ranges overlap: an estimate of the flows a
    // path keeps, not a bound.
    const RainbowSpecification& s = *spec_;
    const long nodes = static_cast<long>(timeGrid_.size());
    // (node, barrier + 1) books from node on, (node, -(barrier + 1)) no more.
    std::vector<std::pair<long, long> > events;
    for (std::size_t b = 0; b < payIndices_.size(); ++b) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        // A window open before the valuation date books from node 0 on.
        const long first =
            std::max(0L, observationIndices_[b].empty() ? startIndices_[b] : observationIndices_[b].front());
        if (!(bar.hitPayoff_ || bar.noHitPayoff_) || first >= std::min(nodes, payIndices_[b])) continue;
        const long id = static_cast<long>(b) + 1;
        events.emplace_back(first, id);
        events.emplace_back(payIndices_[b], -id);
    }
    std::sort(events.begin(), events.end());
    using Group = std::vector<const RainbowBarrierSpec*>;
    std::map<std::pair<long, std::size_t>, std::pair<Group, std::size_t> > once;
    std::size_t plain = 0, grouped = 0, most = 0;
    for (std::size_t e = 0; e < events.size();) {
        const long node = events[e].first;
        if (node >= nodes) break;
        for (; e < events.size() && events[e].first == node; ++e) {
            const bool opens = events[e].second > 0;
            const std::size_t b = static_cast<std::size_t>(std::labs(events[e].second) - 1);
            const RainbowBarrierSpec& bar = *s.barriers_[b];
            if (observationIndices_[b].size() != 1 || bar.noHitPayoff_) {
                plain = opens ? plain + 1 : plain - 1;
                continue;
            }
            auto& group = once[{std::max(0L, observationIndices_[b].front()), bar.tUdlId_}];
            if (opens)
                group.first.push_back(&bar);
            else
                group.first.erase(std::find(group.first.begin(), group.first.end(), &bar));
            grouped -= group.second;
            group.second = rainbowMostOverlappingRanges(group.first);
            grouped += group.second;
        }
        most = std::max(most, plain + grouped);
    }
    return most;
}

void RainbowPricingFunction::updateFwd(const Matrix& state, std::size_t timeIndex, const Matrix& cholesky) {
    const long d = static_cast<long>(timeIndex);
    if (lastIndex_ >= d) ZUR_THROW("Error: incorrect order when calling updateFwd() " << lastIndex_ << " " << d);
    ZUR_REQUIRE(timeIndex < timeGrid_.size(),
                "Error grid index " << timeIndex << " beyond the " << timeGrid_.size() << " nodes of the time grid");
    lastIndex_ = d;
    const std::size_t paths = results_.size();
    updateAggregators_(state, timeIndex, cholesky);
    const double f = discountFactors_[timeIndex];
    std::vector<double>* slice =
        cashflowBuckets_.empty() ? nullptr : &cashflowSlices_->cashflowSlices[cashflowBuckets_[timeIndex]];
    // Nothing to test and nothing due: the paths stay as they are.
    if (testedContinuous_[timeIndex].empty() && discreteBarriers_[timeIndex].empty() &&
        windowEndBarriers_[timeIndex].empty() && dueAt_[timeIndex] == 0) {
        if (std::fabs(maxDelta_) > 1e-13 && paths > 0) ZUR_THROW("Error: maxDelta != 0 not yet supported.");
        return;
    }
    for (std::size_t i = 0; i < paths; ++i) {
        testBarriersOfPath_(i, timeIndex, f, slice);
        if (std::fabs(maxDelta_) > 1e-13) ZUR_THROW("Error: maxDelta != 0 not yet supported.");
        payDueFlows_(i, timeIndex, f, slice);
    }
}

void RainbowPricingFunction::updateAggregators_(const Matrix& state, std::size_t timeIndex, const Matrix& cholesky) {
    const long d = static_cast<long>(timeIndex);
    const std::size_t paths = results_.size();
    // The state a total underlying reads at this node: the paths' own, or at
    // the valuation date the one that holds the valuation day's fixings.
    const auto stateOf = [&](std::size_t k) -> const Matrix& {
        return k < valuationDayStates_.size() && valuationDayStates_[k].size1() > 0 ? valuationDayStates_[k] : state;
    };
    for (const std::size_t a : aggregatorUpdates_[timeIndex]) aggregators_[a]->update(stateOf(a), d);

    if (drawsAt_[timeIndex] && !baseFunction_ && paths > 0) {
        for (std::size_t i = 0; i < paths; ++i) {
            const double u = static_cast<double>(rng_()) / 4294967296.0;
            ownLogUniforms_[i] = std::log(1.0 - u);
        }
    }
    // Without paths the value rows are empty: there is no first element to hand out.
    if (paths > 0) {
        const double* logUniforms = logUniforms_->data();
        for (const std::size_t k : bridgeAggregators_[timeIndex])
            aggregators_[k]->computeInclMinMax(&udlValues_(k, 0), &udlMins_(k, 0), &udlMaxs_(k, 0), stateOf(k), d,
                                               logUniforms, cholesky);
        for (const std::size_t k : valueAggregators_[timeIndex])
            aggregators_[k]->computeInclMinMax(&udlValues_(k, 0), nullptr, nullptr, stateOf(k), d, logUniforms,
                                               cholesky);
        for (const std::size_t k : computeAggregators_[timeIndex])
            aggregators_[k]->compute(&udlValues_(k, 0), stateOf(k), d);
    }
}

void RainbowPricingFunction::settle_(std::size_t i, std::size_t timeIndex, double f, std::vector<double>* slice) {
    for (const CashFlow& c : booked_) {
        if ((pathCashflows_.empty() || pathCashflows_[i].empty()) && c.payIndex == timeIndex) {
            const double a = c.amount * f;
            results_[i] += a;
            if (slice) (*slice)[i] += a;
        } else {
            if (pathCashflows_.empty()) pathCashflows_.resize(results_.size());
            pathCashflows_[i].push_back(c);
            if (c.payIndex < dueAt_.size()) ++dueAt_[c.payIndex];
        }
    }
    booked_.clear();
}

void RainbowPricingFunction::testBarriersOfPath_(std::size_t i, std::size_t timeIndex, double f,
                                                 std::vector<double>* slice) {
    const RainbowSpecification& s = *spec_;
    const auto payIndexOf = [&](std::size_t b) {
        return std::max<std::uint64_t>(timeIndex, static_cast<std::uint64_t>(payIndices_[b]));
    };
    for (const std::size_t b : testedContinuous_[timeIndex]) {
        if (!activeBarriers_.test(i, b)) continue;
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        const std::size_t k = bar.tUdlId_;
        if (unreachable_[b]) {
            // The drawn minimum is 1e-10 exactly when the value is not above
            // it, the maximum 1e100 when the value is above that: the
            // extremes' check fails for the same values.
            const double v = udlValues_(k, i);
            if (1e-10 > v + 1e-10 || v > 1e100)
                ZUR_THROW("Error: wrong min / max. " << std::setprecision(20) << (v > 1e100 ? v : 1e-10) << " "
                                                     << v << " " << (v > 1e100 ? 1e100 : v));
            continue;
        }
        const double m = udlMins_(k, i), v = udlValues_(k, i), M = udlMaxs_(k, i);
        if (m > v + 1e-10 || M < v - 1e-10)
            ZUR_THROW("Error: wrong min / max. " << std::setprecision(20) << m << " " << v << " " << M);
        double level = 0.0;
        if (m <= bar.upperLevel_ && bar.upperLevel_ <= M)
            level = bar.upperLevel_;
        else if (m <= bar.lowerLevel_ && bar.lowerLevel_ <= M)
            level = bar.lowerLevel_;
        else
            continue;
        bar.hitAction(activeBarriers_, booked_, i, level, timeIndex, payIndexOf(b));
        settle_(i, timeIndex, f, slice);
        barrierHits_.set(i, b);
        activeBarriers_.reset(i, b);
    }
    for (const std::size_t b : discreteBarriers_[timeIndex]) {
        if (!activeBarriers_.test(i, b)) continue;
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        const double v = udlValues_(bar.tUdlId_, i);
        if (!(bar.lowerLevel_ <= v && v <= bar.upperLevel_)) continue;
        bar.hitAction(activeBarriers_, booked_, i, v, timeIndex, payIndexOf(b));
        settle_(i, timeIndex, f, slice);
        barrierHits_.set(i, b);
        activeBarriers_.reset(i, b);
    }
    for (const std::size_t b : windowEndBarriers_[timeIndex]) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        if (bar.noHitPayoff_ && activeBarriers_.test(i, b) && !barrierHits_.test(i, b)) {
            bar.noHitAction(booked_, udlValues_(bar.tUdlId_, i), timeIndex, payIndexOf(b));
            settle_(i, timeIndex, f, slice);
        }
    }
}

void RainbowPricingFunction::payDueFlows_(std::size_t i, std::size_t timeIndex, double f, std::vector<double>* slice) {
    if (pathCashflows_.empty()) return;
    auto& flows = pathCashflows_[i];
    if (flows.empty()) return;
    std::size_t kept = 0;
    for (std::size_t c = 0; c < flows.size(); ++c) {
        if (flows[c].payIndex == timeIndex) {
            const double a = flows[c].amount * f;
            results_[i] += a;
            if (slice) (*slice)[i] += a;
        } else {
            flows[kept++] = flows[c];
        }
    }
    flows.resize(kept);
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
