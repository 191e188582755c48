#include "Finance/Calibration/BootstrapQuoteForm.h"

#include <algorithm>
#include <cmath>

#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/ResettingNotionalStructure.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

double powerOf(double value, int power) {
    if (power == 1) return value;
    if (power == -1) return 1.0 / value;
    return std::pow(value, power);
}

}  // namespace

void BootstrapQuoteForm::reset(const ptime& calcDate) {
    calcDate_ = calcDate;
    usable_ = true;
    dates_.clear();
    terms_.clear();
}

std::uint32_t BootstrapQuoteForm::dateIndex(const ptime& date) {
    for (std::size_t i = 0; i < dates_.size(); ++i)
        if (dates_[i] == date) return static_cast<std::uint32_t>(i);
    dates_.push_back(date);
    return static_cast<std::uint32_t>(dates_.size() - 1);
}

void BootstrapQuoteForm::add(bool denominator, double coefficient, std::initializer_list<Discount> factors) {
    if (!usable_) return;
    // The built curve's factors by date, powers of one date added up.
    std::array<Factor, 2 * kMaxFactors> own;
    std::size_t count = 0;
    for (const Discount& d : factors) {
        if (d.curve) {
            coefficient *= powerOf(d.curve->value(calcDate_, d.date), d.power);
            continue;
        }
        const std::uint32_t index = dateIndex(d.date);
        std::size_t j = 0;
        while (j < count && own[j].date != index) ++j;
        if (j == count) {
            if (count == own.size()) {
                refuse();
                return;
            }
            own[count++] = Factor{index, 0};
        }
        own[j].power += d.power;
    }
    // A canonical product: no zero powers, dates in index order.
    const auto end = std::remove_if(own.begin(), own.begin() + count, [](const Factor& f) { return f.power == 0; });
    count = static_cast<std::size_t>(end - own.begin());
    if (count > kMaxFactors) {
        refuse();
        return;
    }
    std::sort(own.begin(), own.begin() + count, [](const Factor& a, const Factor& b) { return a.date < b.date; });
    for (Term& term : terms_) {
        if (term.denominator != denominator || term.count != count) continue;
        if (std::equal(own.begin(), own.begin() + count, term.factors.begin(),
                       [](const Factor& a, const Factor& b) { return a.date == b.date && a.power == b.power; })) {
            term.coefficient += coefficient;
            return;
        }
    }
    Term term{coefficient, denominator, static_cast<std::uint32_t>(count), {}};
    std::copy(own.begin(), own.begin() + count, term.factors.begin());
    terms_.push_back(term);
}

double BootstrapQuoteForm::evaluate(const DiscountCurve& curve) const {
    double numerator = 0.0, denominator = 0.0;
    bool anyDenominator = false;
    for (const Term& term : terms_) {
        double v = term.coefficient;
        for (std::uint32_t j = 0; j < term.count; ++j)
            v *= powerOf(curve.value(calcDate_, dates_[term.factors[j].date]), term.factors[j].power);
        (term.denominator ? denominator : numerator) += v;
        anyDenominator = anyDenominator || term.denominator;
    }
    return numerator / (anyDenominator ? denominator : 1.0);
}

void BootstrapQuoteForm::addSimpleRate(const DiscountCurve* curve, const ptime& start, const ptime& end, double tau) {
    add(false, 1.0 / tau, {{curve, start, 1}, {curve, end, -1}});
    add(false, -1.0 / tau, {});
}

void BootstrapQuoteForm::addExchanges(const IrSwapLegSpecification& leg, std::size_t i, double notional,
                                      const DiscountCurve* discount, double sign, bool denominator) {
    const NotionalStructure& structure = *leg.getNotionalStructure();
    const ptime start = structure.getPayDateStart(i), end = structure.getPayDateEnd(i);
    // An exchange on the calculation date counts as paid, as in the cash-flow tables.
    if (!start.is_special()) {
        if (start < calcDate_) return refuse();
        if (IrSwapLegSpecification::isOwed(start, calcDate_))
            add(denominator, -sign * notional, {{discount, start, 1}});
    }
    if (!end.is_special()) {
        if (end < calcDate_) return refuse();
        if (IrSwapLegSpecification::isOwed(end, calcDate_)) add(denominator, sign * notional, {{discount, end, 1}});
    }
}

void BootstrapQuoteForm::addLeg(const IrSwapLegSpecification& leg, const DiscountCurve* discount,
                                const DiscountCurve* forward, double sign) {
    addLegTerms(leg, discount, forward, sign, false);
}

void BootstrapQuoteForm::addAnnuity(const IrFixedLegSpecification& leg, const DiscountCurve* discount) {
    addLegTerms(leg, discount, nullptr, 1.0, true);
}

void BootstrapQuoteForm::addLegTerms(const IrSwapLegSpecification& leg, const DiscountCurve* discount,
                                     const DiscountCurve* forward, double sign, bool annuity) {
    const std::size_t n = leg.getNumberOfPeriods();
    const auto& structure = leg.getNotionalStructure();
    // What the cash-flow tables would raise on, or project at FX forwards, is repriced in full.
    if (!structure || dynamic_cast<const ResettingNotionalStructure*>(structure.get()) || !leg.getDayCounter() ||
        leg.getEndDates().size() != n || leg.getPayDates().size() != n)
        return refuse();
    const DayCounter& dc = *leg.getDayCounter();
    const auto& starts = leg.getStartDates();
    const auto& ends = leg.getEndDates();
    const auto& pays = leg.getPayDates();
    for (std::size_t i = 0; i < n; ++i)
        if (starts[i] < calcDate_ || ends[i] < calcDate_ || pays[i] < calcDate_) return refuse();

    if (const auto* fixed = dynamic_cast<const IrFixedLegSpecification*>(&leg)) {
        const double rate = annuity ? 1.0 : fixed->getFixedRate();
        for (std::size_t i = 0; i < n; ++i) {
            const double notional = structure->getAmount(i);
            addExchanges(leg, i, notional, discount, sign, annuity);
            if (IrSwapLegSpecification::isOwed(pays[i], calcDate_))
                add(annuity, sign * notional * rate * dc.yf(starts[i], ends[i]), {{discount, pays[i], 1}});
        }
        return;
    }
    if (annuity) return refuse();
    if (const auto* floating = dynamic_cast<const IrFloatLegSpecification*>(&leg)) {
        const auto& resets = floating->getResetDates();
        const auto& rateStarts = floating->getRateStartDates();
        const auto& rateEnds = floating->getRateEndDates();
        if (!floating->getRateDayCounter() || resets.size() != n || rateStarts.size() != n || rateEnds.size() != n)
            return refuse();
        const DayCounter& rateDc = *floating->getRateDayCounter();
        for (std::size_t i = 0; i < n; ++i) {
            if (resets[i] < calcDate_ || rateStarts[i] < calcDate_ || rateEnds[i] < rateStarts[i]) return refuse();
            const double notional = structure->getAmount(i);
            const double yf = dc.yf(starts[i], ends[i]);
            const double ryf = rateDc.yf(rateStarts[i], rateEnds[i]);
            if (!(std::fabs(ryf) > 0.0)) return refuse();
            addExchanges(leg, i, notional, discount, sign, false);
            // N yf ((P(rs) / P(re) - 1) / ryf + s) moved from the accrual end to the payment on the
            // forward curve and discounted there.
            add(false, sign * notional * yf / ryf,
                {{forward, rateStarts[i], 1}, {forward, rateEnds[i], -1}, {forward, ends[i], 1},
                 {forward, pays[i], -1}, {discount, pays[i], 1}});
            add(false, sign * notional * yf * (floating->getSpread() - 1.0 / ryf),
                {{forward, ends[i], 1}, {forward, pays[i], -1}, {discount, pays[i], 1}});
        }
        return;
    }
    const auto* ois = dynamic_cast<const IrOISLegSpecification*>(&leg);
    // Daily rates compound to P(first start) / P(last end) only without a spread.
    if (!ois || ois->getSpread() != 0.0 || !ois->getRateDayCounter()) return refuse();
    const auto& resets = ois->getDailyResetDates();
    const auto& dayStarts = ois->getDailyRateStartDates();
    const auto& dayEnds = ois->getDailyRateEndDates();
    if (resets.size() != n || dayStarts.size() != n || dayEnds.size() != n) return refuse();
    const DayCounter& rateDc = *ois->getRateDayCounter();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t m = resets[i].size();
        if (dayStarts[i].size() != m || dayEnds[i].size() != m) return refuse();
        const double notional = structure->getAmount(i);
        addExchanges(leg, i, notional, discount, sign, false);
        if (m == 0) continue;
        // Each day grows by P(start) / P(end); the days must chain for the product to be one term.
        for (std::size_t j = 0; j < m; ++j) {
            if (resets[i][j] < calcDate_ || dayStarts[i][j] < calcDate_ || !(dayStarts[i][j] < dayEnds[i][j]))
                return refuse();
            if (j > 0 && dayStarts[i][j] != dayEnds[i][j - 1]) return refuse();
            if (!(std::fabs(rateDc.yf(dayStarts[i][j], dayEnds[i][j])) > 0.0)) return refuse();
        }
        const double scale = sign * notional * dc.yf(starts[i], ends[i]) / rateDc.yf(dayStarts[i].front(), dayEnds[i].back());
        add(false, scale, {{forward, dayStarts[i].front(), 1}, {forward, dayEnds[i].back(), -1}, {discount, pays[i], 1}});
        add(false, -scale, {{discount, pays[i], 1}});
    }
}

}  // namespace Finance
}  // namespace Zureduzad
