// The schedule of RainbowPricingFunction on its grid: the nodes of each
// barrier's dates, and per node the barriers to test, the aggregators to
// bring up to date and whose extremes to draw.
#include "Finance/MonteCarlo/RainbowPricingFunction.h"

#include <algorithm>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// Appends value to the list unless it is there already, keeping it ascending.
void rainbowInsertSorted(std::vector<std::size_t>& list, std::size_t value) {
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value) list.insert(at, value);
}

}  // namespace

void RainbowPricingFunction::locateBarriers_() {
    const RainbowSpecification& s = *spec_;
    const std::size_t barrierCount = s.barriers_.size();
    startIndices_.assign(barrierCount, -1);
    endIndices_.assign(barrierCount, -1);
    observationIndices_.assign(barrierCount, {});
    payIndices_.assign(barrierCount, -1);
    for (std::size_t b = 0; b < barrierCount; ++b) {
        const RainbowBarrierSpec& bar = *s.barriers_[b];
        const auto nodeOrRaise = [&](const boost::posix_time::ptime& date, const char* what, const char* gap) {
            const std::size_t node = nodeOf_(date);
            if (node == notOnGrid)
                ZUR_THROW("Error could not find barrrier " << what << " date " << date << gap
                                                           << "in time grid for barrier " << b);
            return static_cast<long>(node);
        };
        if (dayCounter_->yf(valDate_, bar.startDate_) >= 0.0) startIndices_[b] = nodeOrRaise(bar.startDate_, "start", "");
        if (dayCounter_->yf(valDate_, bar.endDate_) >= 0.0) endIndices_[b] = nodeOrRaise(bar.endDate_, "end", "");
        for (const auto& o : bar.observationDates_)
            if (!(o < valDate_)) observationIndices_[b].push_back(nodeOrRaise(o, "observation", " "));
        if (bar.payDate_.is_not_a_date_time() || bar.payDate_ < bar.startDate_)
            payIndices_[b] = 0;
        else if (dayCounter_->yf(valDate_, bar.payDate_) >= 0.0)
            payIndices_[b] = nodeOrRaise(bar.payDate_, "pay", "");
    }
}

void RainbowPricingFunction::buildSchedule_() {
    scheduleBarriers_();
    scheduleDraws_();
    scheduleSkippedValues_();
}

void RainbowPricingFunction::scheduleBarriers_() {
    const RainbowSpecification& s = *spec_;
    const std::size_t nodes = timeGrid_.size();
    aggregatorUpdates_.assign(nodes, {});
    continuousBarriers_.assign(nodes, {});
    minMaxAggregators_.assign(nodes, {});
    discreteBarriers_.assign(nodes, {});
    computeAggregators_.assign(nodes, {});
    windowEndBarriers_.assign(nodes, {});
    for (std::size_t a = 0; a < aggregators_.size(); ++a)
        for (const long t : aggregators_[a]->updateIndices())
            if (t >= 0 && static_cast<std::size_t>(t) < nodes) aggregatorUpdates_[t].push_back(a);

    const std::size_t barrierCount = s.barriers_.size();
    // Whether each aggregator's value has been computed at some node so far.
    std::vector<bool> computed(s.udls_.size(), false);
    for (std::size_t t = 0; t < nodes; ++t) {
        const long lt = static_cast<long>(t);
        for (std::size_t b = 0; b < barrierCount; ++b) {
            const long start = startIndices_[b], end = endIndices_[b];
            if (s.barriers_[b]->observationDates_.empty()) {
                if (lt - 1 >= std::max(start, 0L) && end >= lt)
                    continuousBarriers_[t].push_back(b);
                else if (lt == start || (t == 0 && start <= 0 && end >= 0))
                    discreteBarriers_[t].insert(discreteBarriers_[t].begin(), b);
            } else {
                const auto& obs = observationIndices_[b];
                if (std::find(obs.begin(), obs.end(), lt) != obs.end()) discreteBarriers_[t].push_back(b);
            }
            if (lt == end) windowEndBarriers_[t].push_back(b);
        }
        for (const std::size_t b : continuousBarriers_[t])
            rainbowInsertSorted(minMaxAggregators_[t], s.barriers_[b]->tUdlId_);
        auto& compute = computeAggregators_[t];
        const auto& minMax = minMaxAggregators_[t];
        const auto addCompute = [&](std::size_t b) {
            const std::size_t k = s.barriers_[b]->tUdlId_;
            if (!std::binary_search(minMax.begin(), minMax.end(), k)) rainbowInsertSorted(compute, k);
        };
        for (const std::size_t b : discreteBarriers_[t]) addCompute(b);
        for (const std::size_t k : minMax) computed[k] = true;
        for (const std::size_t k : compute) computed[k] = true;
        // A window that ends with a no-hit payment reads the value its total
        // underlying had when it was last computed; one never computed so far
        // is computed here, so that no payment reads a value that was never set.
        for (const std::size_t b : windowEndBarriers_[t]) {
            const std::size_t k = s.barriers_[b]->tUdlId_;
            if (s.barriers_[b]->noHitPayoff_ && !computed[k]) {
                rainbowInsertSorted(compute, k);
                computed[k] = true;
            }
        }
    }
}

void RainbowPricingFunction::scheduleDraws_() {
    const RainbowSpecification& s = *spec_;
    const std::size_t nodes = timeGrid_.size();
    const std::size_t barrierCount = s.barriers_.size();
    // Continuous barriers that no drawn extreme can reach: a European payoff
    // converted into a window with the levels 0 and 0, for one. Their total
    // underlyings still get their values at every node, with the same checks,
    // but no extremes and no variates.
    unreachable_.assign(barrierCount, 0);
    const auto unreachableLevel = [](double level) { return !(level >= 1e-10 && level <= 1e100); };
    for (std::size_t b = 0; b < barrierCount; ++b)
        unreachable_[b] = unreachableLevel(s.barriers_[b]->lowerLevel_) && unreachableLevel(s.barriers_[b]->upperLevel_);
    bridgeAggregators_.assign(nodes, {});
    valueAggregators_.assign(nodes, {});
    drawsAt_.assign(nodes, 0);
    for (std::size_t t = 0; t < nodes; ++t) {
        std::vector<std::size_t> reached;
        for (const std::size_t b : continuousBarriers_[t])
            if (!unreachable_[b]) rainbowInsertSorted(reached, s.barriers_[b]->tUdlId_);
        for (const std::size_t k : minMaxAggregators_[t])
            (std::binary_search(reached.begin(), reached.end(), k) ? bridgeAggregators_ : valueAggregators_)[t].push_back(k);
        drawsAt_[t] = reached.empty() ? 0 : 1;
    }
}

void RainbowPricingFunction::scheduleSkippedValues_() {
    const RainbowSpecification& s = *spec_;
    const std::size_t nodes = timeGrid_.size();
    // A value-only aggregator at node t is skipped when the next node
    // computes it again without the bridge (which would read it as the start
    // of its step) and nothing at t reads it: no discrete barrier and no
    // window end on it. Its unreachable barriers are then not tested at t.
    testedContinuous_.assign(nodes, {});
    for (std::size_t t = 0; t < nodes; ++t) {
        std::vector<std::size_t> kept;
        for (const std::size_t k : valueAggregators_[t]) {
            bool readAt = t + 1 >= nodes;
            for (const std::size_t b : discreteBarriers_[t]) readAt = readAt || s.barriers_[b]->tUdlId_ == k;
            for (const std::size_t b : windowEndBarriers_[t]) readAt = readAt || s.barriers_[b]->tUdlId_ == k;
            const auto has = [k](const std::vector<std::size_t>& list) {
                return std::find(list.begin(), list.end(), k) != list.end();
            };
            const bool recomputed = !readAt && (has(valueAggregators_[t + 1]) || has(computeAggregators_[t + 1])) &&
                                    !has(bridgeAggregators_[t + 1]);
            if (!recomputed) kept.push_back(k);
        }
        for (const std::size_t b : continuousBarriers_[t])
            if (!unreachable_[b] || std::find(kept.begin(), kept.end(), s.barriers_[b]->tUdlId_) != kept.end())
                testedContinuous_[t].push_back(b);
        valueAggregators_[t] = kept;
    }
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
