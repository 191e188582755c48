// The express-plus on its past fixings: the rows on every total underlying,
// and the observations they decide replayed in date order, as the paths
// would have decided them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Finance/Specification/ExpressPlusSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/FixingView.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;
using U = RainbowUnderlyingSpec;
const double kExpressPlusNoValue = std::numeric_limits<double>::quiet_NaN();

// The value of a total underlying of this product on the day of date from
// the rows (at most one reference date, the mean over its fixing dates up to
// date), by the basket arithmetic the paths use; not a number when a row it
// needs is missing.
double xpValueOn(const U& u, const ptime& date, const U::PastFixings& rows) {
    const std::size_t n = u.basket_.size();
    const std::vector<double>* reference = nullptr;
    if (!u.referenceDates_.empty() && u.refType_ != U::ReferenceValueType::None) {
        reference = U::rowOfDay(rows, u.referenceDates_.front());
        if (!reference) return kExpressPlusNoValue;
    }
    const bool single = u.refType_ == U::ReferenceValueType::FwdStartSingle;
    // Per member the reciprocal of its weighted reference level, as the
    // paths take it on the reference date.
    const std::vector<double> ones(n, 1.0);
    std::vector<double> factors(ones), work(n);
    if (reference && single)
        for (std::size_t j = 0; j < n; ++j) factors[j] = 1.0 / ((*reference)[j] * u.underlyingWeights_[j]);
    const auto basketOf = [&](const std::vector<double>& levels, const std::vector<double>& f) {
        return u.basketValue([&levels](std::size_t j) { return levels[j]; }, f.data(), work.data());
    };
    const auto at = [&](const ptime& d) {
        const std::vector<double>* s = U::rowOfDay(rows, d);
        if (!s) return kExpressPlusNoValue;
        const double value = basketOf(*s, factors);
        return reference && !single ? value / basketOf(*reference, ones) : value;
    };
    if (u.timeAggType_ != U::TimeAggregationType::Mean || u.fixingDates_.empty()) return at(date);
    double sum = 0.0;
    std::size_t count = 0;
    for (const auto& d : u.fixingDates_) {
        if (date.date() < d.date()) continue;
        sum += at(d);
        ++count;
    }
    return count ? sum / static_cast<double>(count) : kExpressPlusNoValue;
}

// The observations of the barriers in date order, then in barrier order, as
// the paths take them. A window watched continuously is observed by the rows
// of its days: a row in its band is a hit at the row's date.
std::vector<std::pair<ptime, std::size_t>> xpObservations(const ExpressPlusSpecification::Barriers& barriers,
                                                          const U::PastFixings& rows) {
    std::vector<std::pair<ptime, std::size_t>> events;
    for (std::size_t b = 0; b < barriers.size(); ++b) {
        const auto& bar = *barriers[b];
        for (const auto& o : bar.observationDates_) events.emplace_back(o, b);
        if (!bar.observationDates_.empty()) continue;
        if (bar.startDate_ == bar.endDate_) {
            events.emplace_back(bar.endDate_, b);
            continue;
        }
        for (const auto& row : rows)
            if (!(row.first.date() < bar.startDate_.date()) && !(bar.endDate_.date() < row.first.date()))
                events.emplace_back(row.first, b);
    }
    std::sort(events.begin(), events.end());
    return events;
}

}  // namespace

std::vector<bool> ExpressPlusSpecification::applyPastFixings(Barriers& barriers, Underlyings& underlyings,
                                                             const U::PastFixings& rows) const {
    std::vector<bool> active(barriers.size());
    for (std::size_t b = 0; b < barriers.size(); ++b) active[b] = barriers[b]->isActive_;
    if (!rows.empty()) {
        for (auto& u : underlyings) u->pastFixingSpots_ = rows;
        for (const auto& event : xpObservations(barriers, rows)) {
            auto& bar = *barriers[event.second];
            const double v = xpValueOn(*underlyings.at(bar.tUdlId_), event.first, rows);
            // From the first observation that no row decides on, the paths decide.
            if (std::isnan(v)) break;
            if (!active[event.second] || !(bar.lowerLevel_ <= v && v <= bar.upperLevel_)) continue;
            bar.wasHitAt_ = event.first;
            bar.pastCashFlow_ = bar.hitPayoff_ ? bar.hitPayoff_->eval1(v) : 0.0;
            for (const auto& link : bar.barrierActivations_) active.at(link.first) = link.second;
            active[event.second] = false;
        }
    }
    std::vector<bool> watched(active);
    for (std::size_t b = 0; b < barriers.size(); ++b)
        if (active[b])
            for (const auto& link : barriers[b]->barrierActivations_)
                if (link.second) watched.at(link.first) = true;
    return watched;
}

void ExpressPlusSpecification::requirePastWindowsObserved(const Barriers& barriers, const std::vector<bool>& watched,
                                                          const U::PastFixings& rows,
                                                          const ptime& valuationDate) const {
    // Each trigger is a pair of barriers (above the upper level, below the
    // lower one) over one window.
    const auto check = [&](std::uint64_t upper, std::uint64_t lower, const std::string& name) {
        if (watched[upper] || watched[lower])
            requirePastWindowObserved(*barriers[upper], *barriers[lower], name, rows, valuationDate);
    };
    for (std::uint64_t i = 0; i < nPeriods_; ++i) {
        const std::uint64_t c = getIdxCpnBarriers(i), r = getIdxRedBarriers(i);
        check(c + idxCpnUpper_, c + idxCpnLower_, "the coupon trigger of period " + std::to_string(i));
        check(r + idxRedUpper_, r + idxRedLower_, "the redemption trigger of period " + std::to_string(i));
    }
    if (plus_) check(getIdxPlusBarrier() + idxPlusUpper_, getIdxPlusBarrier() + idxPlusLower_, "the plus trigger");
}

void ExpressPlusSpecification::requirePastWindowObserved(const RainbowBarrierSpec& upper,
                                                         const RainbowBarrierSpec& lower, const std::string& name,
                                                         const U::PastFixings& rows,
                                                         const ptime& valuationDate) const {
    if (!upper.watchedContinuously()) return;
    // A hit at any time up to the valuation date decides the window.
    if (!upper.wasHitAt_.is_not_a_date_time() || !lower.wasHitAt_.is_not_a_date_time()) return;
    FixingView::Dates rowDates;
    for (const auto& row : rows) rowDates.push_back(row.first);
    FixingView::requireWindowObserved(getClassName() + " " + objId_ + ": " + name, upper.startDate_, upper.endDate_,
                                      basket_, rowDates, valuationDate);
}

}  // namespace Finance
}  // namespace Zureduzad
