// The express-plus on its past fixings: the rows on every total underlying,
// and the observations they decide replayed in date order, as the paths
// would have decided them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// The members' fixings of the day of date, or none.
const std::vector<double>* xpRowOn(const U::PastFixings& rows, const ptime& date) {
    for (const auto& row : rows)
        if (row.first.date() == date.date()) return &row.second;
    return nullptr;
}

// The weighted, ranked basket of the members' levels s, each divided by
// its reference level when the reference is per member.
double xpBasket(const U& u, const std::vector<double>& s, const std::vector<double>* reference) {
    const std::size_t n = u.basket_.size();
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double factor = reference ? 1.0 / ((*reference)[j] * u.underlyingWeights_[j]) : 1.0;
        x[j] = u.underlyingWeights_[j] * u.weightsBeforeSort_[j] * factor * s[j];
    }
    double sum = 0.0;
    if (u.sortIsNeeded_) {
        std::sort(x.begin(), x.end());
        for (std::size_t k = 0; k < n; ++k) sum += u.weightsAfterSort_[k] * x[k];
    } else {
        for (const double v : x) sum += v;
        sum *= n > 0 ? u.weightsAfterSort_[0] : 0.0;
    }
    return sum;
}

// The value of a total underlying of this product on the day of date from
// the rows (no bounds, no offset, at most one reference date, the mean over
// its fixing dates up to date); not a number when a row it needs is missing.
double xpValueOn(const U& u, const ptime& date, const U::PastFixings& rows) {
    const std::vector<double>* reference = nullptr;
    if (!u.referenceDates_.empty() && u.refType_ != U::ReferenceValueType::None) {
        reference = xpRowOn(rows, u.referenceDates_.front());
        if (!reference) return kExpressPlusNoValue;
    }
    const bool single = u.refType_ == U::ReferenceValueType::FwdStartSingle;
    const auto at = [&](const ptime& d) {
        const std::vector<double>* s = xpRowOn(rows, d);
        if (!s) return kExpressPlusNoValue;
        const double value = xpBasket(u, *s, single ? reference : nullptr);
        return reference && !single ? value / xpBasket(u, *reference, nullptr) : value;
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

}  // namespace

void ExpressPlusSpecification::applyPastFixings(Barriers& barriers, Underlyings& underlyings,
                                                const std::shared_ptr<const FixingTable>& fixingTable) const {
    // Every row, its levels checked: the valuation decides which it sees.
    const U::PastFixings rows = U::pastFixingsFromTable(basket_, FixingView(fixingTable, ptime()).table(),
                                                        U::MissingFixingReport::NameMember);
    if (rows.empty()) return;
    for (auto& u : underlyings) u->pastFixingSpots_ = rows;

    // The observations in date order, then in barrier order, as the paths take them.
    std::vector<std::pair<ptime, std::size_t>> events;
    for (std::size_t b = 0; b < barriers.size(); ++b) {
        const auto& bar = *barriers[b];
        for (const auto& o : bar.observationDates_) events.emplace_back(o, b);
        if (bar.observationDates_.empty() && bar.startDate_ == bar.endDate_) events.emplace_back(bar.endDate_, b);
    }
    std::sort(events.begin(), events.end());
    std::vector<bool> active(barriers.size());
    for (std::size_t b = 0; b < barriers.size(); ++b) active[b] = barriers[b]->isActive_;
    for (const auto& event : events) {
        auto& bar = *barriers[event.second];
        const double v = xpValueOn(*underlyings.at(bar.tUdlId_), event.first, rows);
        // From the first observation that no row decides on, the paths decide.
        if (std::isnan(v)) return;
        if (!active[event.second] || !(bar.lowerLevel_ <= v && v <= bar.upperLevel_)) continue;
        bar.wasHitAt_ = event.first;
        bar.pastCashFlow_ = bar.hitPayoff_ ? bar.hitPayoff_->eval1(v) : 0.0;
        for (const auto& link : bar.barrierActivations_) active.at(link.first) = link.second;
        active[event.second] = false;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
