#include "Finance/MarketData/ForwardCurve.h"

#include <algorithm>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/ForwardCurveDescription.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using boost::posix_time::to_iso_string;
using Numerics::Grid::Grid1D;

namespace {

typedef std::shared_ptr<const DiscountCurve> CurvePtr;

// Discount factor at t seen from c; 1 for an absent curve.
double df(const CurvePtr& curve, const ptime& c, const ptime& t) { return curve ? curve->value(c, t) : 1.0; }

// Forward discount factor from a to b seen from c; 1 for an absent curve.
double fwdDf(const CurvePtr& curve, const ptime& c, const ptime& a, const ptime& b) {
    return curve ? curve->valueFwd(c, a, b) : 1.0;
}

// Whether the curve's vector form takes dates[first..] seen from c: it
// needs strictly ascending year fractions under the curve's day counter,
// from its reference date and from c. Ascending dates may share one: the
// day counters cut time to whole seconds (ex-dates under a second apart),
// 30/360 ignores the time of day.
bool ascendingForCurve(const DiscountCurve& curve, const ptime& c, const std::vector<ptime>& dates,
                       std::size_t first) {
    const std::shared_ptr<const DayCounter>& dc = curve.getDayCounter();
    const ptime& ref = curve.getRefDate();
    for (std::size_t j = first + 1; j < dates.size(); ++j) {
        if (!(dates[j - 1] < dates[j])) return false;
        if (!dc || dates[j - 1].is_special() || dates[j].is_special()) continue;
        if (!(dc->yf(ref, dates[j - 1]) < dc->yf(ref, dates[j]))) return false;
        if (c != ref && !(dc->yf(c, dates[j - 1]) < dc->yf(c, dates[j]))) return false;
    }
    return true;
}

// Discount factors at dates[first..] seen from c, into out (sized to match);
// ones for an absent curve. Dates the curve's vector form does not take
// (ascendingForCurve) take the scalar form.
void dfs(const CurvePtr& curve, const ptime& c, const std::vector<ptime>& dates, std::size_t first,
         std::vector<double>& out) {
    const std::size_t n = dates.size() - first;
    if (!curve) {
        out.assign(n, 1.0);
        return;
    }
    if (ascendingForCurve(*curve, c, dates, first)) {
        if (first == 0) {
            curve->value(out, c, dates);
        } else {
            const std::vector<ptime> tail(dates.begin() + static_cast<std::ptrdiff_t>(first), dates.end());
            curve->value(out, c, tail);
        }
        return;
    }
    out.resize(n);
    for (std::size_t j = 0; j < n; ++j) out[j] = curve->value(c, dates[first + j]);
}

// Index of the first ex date after t.
std::size_t firstAfter(const std::vector<ptime>& exDates, const ptime& t) {
    return static_cast<std::size_t>(std::upper_bound(exDates.begin(), exDates.end(), t) - exDates.begin());
}

void requireDateTimes(const ptime& calcDate, const ptime& date) {
    ZUR_REQUIRE(!calcDate.is_special() && !date.is_special(),
                "ForwardCurve: calcDate (" << calcDate << ") and date (" << date << ") must be date-times");
}

void requireDayCounter(const std::shared_ptr<const DayCounter>& dayCounter) {
    ZUR_REQUIRE(dayCounter, "ForwardCurve: the day counter must not be empty");
}

// The date of the year fraction t from calcDate, given as `date` (the start
// of the second it stands for). A year fraction stands for the whole second
// the day counter cuts time to: the dividends going ex later within that
// second (under a second apart, which a PDE grid takes at the one node of
// their year fraction) have gone ex at it, so the date is the last of their
// ex-dates.
ptime afterExDatesOfItsSecond(const ptime& date, double t, const ptime& calcDate, const DayCounter& dayCounter,
                              const DividendTable* div) {
    if (!div) return date;
    return div->lastExDateOfItsSecond(calcDate, date, t, dayCounter, ptime(boost::posix_time::pos_infin));
}

// The dates of the grid's year fractions from calcDate under dayCounter, each
// after the ex-dates of its second (never past the next point's date).
std::vector<ptime> gridDates(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                             const Grid1D& grid, const DividendTable* div) {
    requireDayCounter(dayCounter);
    std::vector<ptime> dates;
    dayCounter->date(dates, calcDate, grid.getGridPoints());
    for (std::size_t j = 0; div && j < dates.size(); ++j) {
        const ptime last = afterExDatesOfItsSecond(dates[j], grid[j], calcDate, *dayCounter, div);
        dates[j] = j + 1 < dates.size() && dates[j + 1] < last ? dates[j + 1] : last;
    }
    return dates;
}

}  // namespace

// ---- construction ----

ForwardCurve::ForwardCurve() = default;

ForwardCurve::ForwardCurve(const std::string& objId, const ptime& refDate, double spot, CurvePtr ir, CurvePtr bc,
                           std::shared_ptr<const DividendTable> div, CurvePtr sc, bool skipFutureDividendCheck)
    : BaseDatedCurve(objId, refDate),
      refSpot_(spot),
      ir_(std::move(ir)),
      bc_(std::move(bc)),
      hr_(std::move(sc)),
      div_(std::move(div)) {
    ZUR_REQUIRE(!refDate.is_special(), "Reference date " << refDate << " of a forward curve is not a date-time");
    checkedSpot(spot, "a forward curve");
    init(skipFutureDividendCheck);
}

ForwardCurve::ForwardCurve(const ptime& refDate, double spot, CurvePtr ir, CurvePtr bc,
                           std::shared_ptr<const DividendTable> div, CurvePtr sc, bool skipFutureDividendCheck)
    : ForwardCurve(std::string(), refDate, spot, std::move(ir), std::move(bc), std::move(div), std::move(sc),
                   skipFutureDividendCheck) {}

ForwardCurve::~ForwardCurve() = default;

Utilities::ObjectType::Enum ForwardCurve::getObjectType() const { return Utilities::ObjectType::FORWARD_CURVE; }

void ForwardCurve::init(bool skipFutureDividendCheck) {
    if (objId_.empty()) objId_ = "FwdCurveDummyId_" + to_iso_string(validFrom_);
    for (const CurvePtr* curve : {&ir_, &bc_, &hr_})
        if (*curve && (*curve)->getRefDate() > validFrom_) validFrom_ = (*curve)->getRefDate();
    skipFutureDividendCheck_ = skipFutureDividendCheck;
    if (!div_ || skipFutureDividendCheck) return;
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& cash = div_->getCashDivs();
    double D0 = 0.0;
    for (std::int32_t i = 0; i <= div_->getLastCashDivIndex(); ++i)
        if (exDates[static_cast<std::size_t>(i)] > validFrom_) D0 += cash[static_cast<std::size_t>(i)];
    ZUR_ASSERT(D0 <= 0.3 * refSpot_,
               "sum of future cash dividends D=" << D0 << ", ist greater than 30%*spot (" << 0.3 * refSpot_ << ")!");
}

std::shared_ptr<ForwardCurveDescription> ForwardCurve::getForwardCurveDescription() const {
    ZUR_THROW("Not yet implemented!");
}

// ---- pieces of every evaluation ----

std::string ForwardCurve::uidOf(const std::shared_ptr<const MarketDataObject>& part) {
    return part ? part->getUID() : std::string();
}

double ForwardCurve::checkedSpot(double spot, const char* owner) {
    ZUR_REQUIRE(std::isfinite(spot), "Spot " << spot << " of a forward curve is not a finite number");
    ZUR_REQUIRE(spot >= 0.0, "Spot " << spot << " of " << owner << " must not be negative");
    return spot;
}

double ForwardCurve::spotAt(const ptime& calcDate) const {
    if (calcDate == validFrom_) return refSpot_;
    if (GlobalSettings::discountCurveTimeShiftType.getType() == DiscountCurveTimeShiftType::NONE)
        ZUR_THROW("shiftType==NONE and calcDate!=refDate");
    return value(validFrom_, calcDate);
}

double ForwardCurve::payWeight(const ptime& calcDate, std::size_t i) const {
    const ptime& ex = div_->getExDates()[i];
    if (ex < calcDate) return 1.0;
    const ptime& pay = div_->getPayDates()[i];
    return fwdDf(ir_, calcDate, ex, pay) * fwdDf(hr_, calcDate, ex, pay);
}

double ForwardCurve::growthFactor(const ptime& calcDate, const ptime& T) const {
    ZUR_ASSERT(!(T < calcDate), "calcDate must be <= T");
    ZUR_ASSERT(!(calcDate < validFrom_), "ForwardCurve::value(): calcDate (" << to_iso_string(calcDate)
                                             << ") must be greater or equal to validFrom_ ("
                                             << to_iso_string(validFrom_) << ")");
    requireDateTimes(calcDate, T);
    return 1.0 / df(ir_, calcDate, T) / df(hr_, calcDate, T) * df(bc_, calcDate, T);
}

// ---- forwards ----

double ForwardCurve::value(const ptime& calcDate, const ptime& date) const {
    const ptime& c = calcDate;
    ZUR_ASSERT(!(c < validFrom_), "ForwardCurve::value(): calcDate (" << to_iso_string(c)
                                      << ") must be greater or equal to validFrom_ (" << to_iso_string(validFrom_)
                                      << ")");
    if (date < c)
        ZUR_THROW("ForwardCurve::value(): calcDate (" << to_iso_string(c) << ") must be less or equal to d ("
                                                       << to_iso_string(date) << ")");
    requireDateTimes(c, date);
    const double spot = spotAt(c);
    if (!div_) return 1.0 / df(ir_, c, date) / df(hr_, c, date) * df(bc_, c, date) * spot;

    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<ptime>& payDates = div_->getPayDates();
    const std::vector<double>& cash = div_->getCashDivs();
    const std::vector<double>& yield = div_->getYieldDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    const std::size_t i0 = firstAfter(exDates, c), i1 = firstAfter(exDates, date);

    // Discount factors at the previous date q, so that each forward factor
    // from q to the next date is the quotient valueFwd forms.
    double irQ = df(ir_, c, c), hrQ = df(hr_, c, c), bcQ = df(bc_, c, c);
    double g = 1.0, L = 1.0, S = spot;
    for (std::size_t i = i0; i < i1; ++i) {
        const ptime& e = exDates[i];
        const double irE = df(ir_, c, e), hrE = df(hr_, c, e), bcE = df(bc_, c, e);
        g = g / (irE / irQ) / (hrE / hrQ) * (bcE / bcQ);
        // The pay weight from the factors just read: valueFwd from e to the pay date.
        double w = 1.0;
        if (payDates[i] != e) w = (df(ir_, c, payDates[i]) / irE) * (df(hr_, c, payDates[i]) / hrE);
        const double kappa = tax[i] * w;
        L = L * (1.0 - yield[i] * kappa);
        S = S - kappa * cash[i] / (g * L);
        irQ = irE;
        hrQ = hrE;
        bcQ = bcE;
    }
    g = g / (df(ir_, c, date) / irQ) / (df(hr_, c, date) / hrQ) * (df(bc_, c, date) / bcQ);
    const double F = g * L * S;
    if (F < 0.0) ZUR_THROW("Error fwd is negative ");
    return F;
}

void ForwardCurve::value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    const ptime& c = calcDate;
    const double spot = spotAt(c);
    const std::size_t n = dates.size();
    if (n == 0) {
        result.clear();
        return;
    }
    if (!div_) {
        std::vector<double> L, M, K;
        dfs(ir_, c, dates, 0, L);
        dfs(hr_, c, dates, 0, M);
        dfs(bc_, c, dates, 0, K);
        result.resize(n);
        for (std::size_t j = 0; j < n; ++j) result[j] = 1.0 / L[j] / M[j] * K[j] * spot;
        return;
    }
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& cash = div_->getCashDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    const std::size_t i0 = firstAfter(exDates, c), iEnd = firstAfter(exDates, dates.back());

    std::vector<double> P, Q;
    proportionalGrowthFactor(P, c, dates, 0);
    const std::vector<ptime> exInRange(exDates.begin() + static_cast<std::ptrdiff_t>(i0),
                                       exDates.begin() + static_cast<std::ptrdiff_t>(std::max(i0, iEnd)));
    proportionalGrowthFactor(Q, c, exInRange, 0);

    std::vector<double> out(n);
    double Fprev = spot, Pprev = 1.0;
    std::size_t i = i0;
    for (std::size_t j = 0; j < n; ++j) {
        double F = P[j] / Pprev * Fprev;
        for (; i < iEnd && !(dates[j] < exDates[i]); ++i)
            F = F - P[j] / Q[i - i0] * cash[i] * tax[i] * payWeight(c, i);
        out[j] = F;
        if (F < 0.0) ZUR_THROW("Error fwd is negative ");
        Fprev = F;
        Pprev = P[j];
    }
    result.swap(out);
}

double ForwardCurve::value(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                           double t) const {
    requireDayCounter(dayCounter);
    const ptime date = dayCounter->date(calcDate, t);
    return value(calcDate, afterExDatesOfItsSecond(date, t, calcDate, *dayCounter, div_.get()));
}

void ForwardCurve::value(std::vector<double>& result, const ptime& calcDate,
                         const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    value(result, calcDate, gridDates(calcDate, dayCounter, grid, div_.get()));
}

// ---- growth factors ----

double ForwardCurve::proportionalGrowthFactor(const ptime& calcDate, const ptime& T) const {
    double g = growthFactor(calcDate, T);
    if (!div_) return g;
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& yield = div_->getYieldDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    const std::size_t i1 = firstAfter(exDates, T);
    for (std::size_t i = firstAfter(exDates, calcDate); i < i1; ++i)
        if (yield[i] != 0.0) g = g * (1.0 - yield[i] * tax[i] * payWeight(calcDate, i));
    return g;
}

void ForwardCurve::proportionalGrowthFactor(std::vector<double>& Result, const ptime& calcDate,
                                            const std::vector<ptime>& T, std::size_t startIndex) const {
    Result.resize(T.size());
    if (T.empty() || startIndex >= T.size()) return;
    ZUR_ASSERT(!(T[startIndex] < calcDate), "calcDate must be <= T[0]");
    requireDateTimes(calcDate, T[startIndex]);
    std::vector<double> L, M, K;
    dfs(ir_, calcDate, T, startIndex, L);
    dfs(hr_, calcDate, T, startIndex, M);
    dfs(bc_, calcDate, T, startIndex, K);
    if (!div_) {
        for (std::size_t j = startIndex; j < T.size(); ++j) {
            const std::size_t k = j - startIndex;
            Result[j] = K[k] / (L[k] * M[k]);
        }
        return;
    }
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& yield = div_->getYieldDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    double O = 1.0;
    std::size_t i = firstAfter(exDates, calcDate);
    for (std::size_t j = startIndex; j < T.size(); ++j) {
        for (; i < exDates.size() && !(T[j] < exDates[i]); ++i)
            if (yield[i] != 0.0) O = O * (1.0 - yield[i] * tax[i] * payWeight(calcDate, i));
        const std::size_t k = j - startIndex;
        Result[j] = K[k] * O / (L[k] * M[k]);
    }
}

void ForwardCurve::proportionalGrowthFactor(std::vector<double>& Result, const ptime& calcDate,
                                            const std::shared_ptr<const DayCounter>& dayCounter,
                                            const Grid1D& grid) const {
    proportionalGrowthFactor(Result, calcDate, gridDates(calcDate, dayCounter, grid, div_.get()), 0);
}

// ---- discounted future cash dividends ----

double ForwardCurve::discountedFutureCashDivs(const ptime& calcDate, const ptime& T) const {
    ZUR_ASSERT(!(T < calcDate), "calcDate must be <= T");
    if (!div_ || div_->getLastCashDivIndex() < 0) return 0.0;
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& cash = div_->getCashDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    const std::size_t last = static_cast<std::size_t>(div_->getLastCashDivIndex());
    double D = 0.0, growthToT = 0.0;
    bool haveGrowth = false;
    for (std::size_t i = firstAfter(exDates, T); i <= last; ++i) {
        if (!haveGrowth) {
            growthToT = proportionalGrowthFactor(calcDate, T);
            haveGrowth = true;
        }
        D += cash[i] * tax[i] * payWeight(calcDate, i) * growthToT / proportionalGrowthFactor(calcDate, exDates[i]);
    }
    return D;
}

void ForwardCurve::discountedFutureCashDivs(std::vector<double>& Result, const ptime& calcDate,
                                            const std::vector<ptime>& T) const {
    if (T.empty()) {
        Result.clear();
        return;
    }
    ZUR_ASSERT(!(T[0] < calcDate), "refdate must be <= T");
    const std::size_t n = T.size();
    if (!div_ || div_->getLastCashDivIndex() < 0 || div_->getExDates().empty()) {
        Result.assign(n, 0.0);
        return;
    }
    const std::vector<ptime>& exDates = div_->getExDates();
    const std::vector<double>& cash = div_->getCashDivs();
    const std::vector<double>& tax = div_->getTaxFactors();
    const std::size_t i0 = firstAfter(exDates, calcDate);
    const std::size_t last = static_cast<std::size_t>(div_->getLastCashDivIndex());

    std::vector<double> P, Q;
    proportionalGrowthFactor(P, calcDate, T, 0);
    const std::vector<ptime> exAhead(exDates.begin() + static_cast<std::ptrdiff_t>(std::min(i0, last + 1)),
                                     exDates.begin() + static_cast<std::ptrdiff_t>(last + 1));
    proportionalGrowthFactor(Q, calcDate, exAhead, 0);

    std::vector<double> out(n);
    double s = 0.0;
    std::ptrdiff_t k = static_cast<std::ptrdiff_t>(last);
    for (std::size_t j = n; j-- > 0;) {
        s = s * P[j];
        for (; k >= static_cast<std::ptrdiff_t>(i0) && T[j] < exDates[static_cast<std::size_t>(k)]; --k) {
            const std::size_t i = static_cast<std::size_t>(k);
            s = s + cash[i] * tax[i] * payWeight(calcDate, i) * P[j] / Q[i - i0];
        }
        out[j] = s;
        s = s / P[j];
    }
    Result.swap(out);
}

void ForwardCurve::discountedFutureCashDivs(std::vector<double>& Result, const ptime& calcDate,
                                            const std::shared_ptr<const DayCounter>& dayCounter,
                                            const Grid1D& grid) const {
    discountedFutureCashDivs(Result, calcDate, gridDates(calcDate, dayCounter, grid, div_.get()));
}

double ForwardCurve::SV(const ptime& calcDate, const ptime& d) const { return df(hr_, calcDate, d); }

}  // namespace Finance
}  // namespace Zureduzad
