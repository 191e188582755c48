#include "Finance/MarketData/DiscountCurve.h"

#include <cmath>
#include <iomanip>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/GlobalSettings.h"
#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Grid::Grid1D;
using Utilities::DataTable;
namespace Interpolation = Numerics::Interpolation;
namespace Extrapolation = Numerics::Extrapolation;

namespace {

const char* const kDate = "DATE";
const char* const kDf = "DF";

// Year fractions of one vector form, in a buffer of the calling thread that is
// reused from call to call.
std::vector<double>& yearFractionBuffer() {
    static thread_local std::vector<double> buffer;
    return buffer;
}

}  // namespace

// ---- Data ----

DiscountCurve::Data::Data() : data("DataTable_DEFAULT") {}

DiscountCurve::Data::Data(const std::vector<ptime>& dates, const std::vector<double>& discountFactors,
                          DayCounter::Type dc, Interpolation::InterpolationType interType,
                          Extrapolation::ExtrapolationType extraType)
    : data("DataTable_DEFAULT") {
    set(dates, discountFactors, dc, interType, extraType);
}

void DiscountCurve::Data::set(const std::vector<ptime>& dates, const std::vector<double>& discountFactors,
                              DayCounter::Type dc, Interpolation::InterpolationType interType,
                              Extrapolation::ExtrapolationType extraType) {
    DataTable table("DISCOUNT_FACTOR_TABLE");
    table.addColumn(kDate, DataTable::DATE);
    table.addColumn(kDf, DataTable::DOUBLE);
    table[kDate].dateV = dates;
    table[kDf].dV = discountFactors;
    const std::string dcName = DayCounter::toString(dc);
    const std::string intName = Interpolation::toString(interType);
    const std::string exName = Extrapolation::toString(extraType);
    data = std::move(table);
    dcType = dcName;
    intType = intName;
    exType = exName;
}

// ---- NonPersistent ----

void DiscountCurve::NonPersistent::init(const Data& d, const ptime& refDate) {
    try {
        const DataTable::Column& dateColumn = d.data[kDate];
        const DataTable::Column& dfColumn = d.data[kDf];
        if (dateColumn.type != DataTable::DATE) ZUR_THROW("DATE has wrong datatype.");
        if (dfColumn.type != DataTable::DOUBLE) ZUR_THROW("DF has wrong datatype.");
        std::vector<double> values = dfColumn.dV;
        auto counter = std::make_shared<const DayCounter>(d.dcType);
        std::vector<double> t;
        counter->yf(t, refDate, dateColumn.dateV);
        if (dateColumn.dateV.empty() || dateColumn.dateV.front() != refDate) {
            t.insert(t.begin(), 0.0);
            values.insert(values.begin(), 1.0);
        }
        const Grid1D grid(t);
        const Interpolation::InterpolationType type = Interpolation::fromString(d.intType);
        auto built =
            Interpolation::Interpolation1D_Factory::create(type, grid, values, Extrapolation::fromString(d.exType));
        // The Hagan interpolation integrates forward rates from time 0 and so
        // starts at 1: a first node at the reference date with another factor
        // scales the whole curve.
        const double newScale = type == Interpolation::HAGAN_DF ? values.front() : 1.0;
        interp = std::move(built);
        scale = newScale;
        act365 = counter->getType() == DayCounter::Act365Fixed;
        dc = std::move(counter);
    } catch (const std::runtime_error& e) {
        ZUR_THROW("Error initializing DiscountCurve from given data: " << e.what());
    }
}

// ---- construction ----

DiscountCurve::DiscountCurve() = default;

DiscountCurve::DiscountCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                             const std::vector<double>& discountFactors, DayCounter::Type dc,
                             Interpolation::InterpolationType interType, Extrapolation::ExtrapolationType extraType)
    : BaseDatedCurve(objId, refDate), data_(dates, discountFactors, dc, interType, extraType) {
    init();
}

DiscountCurve::DiscountCurve(const std::string& objId, const ptime& refDate, double rate, DayCounter::Type dc,
                             Interpolation::InterpolationType interType, Extrapolation::ExtrapolationType extraType)
    : BaseDatedCurve(objId, refDate) {
    nonPersistent_.dc = std::make_shared<const DayCounter>(dc);
    // Same month 50 years on; the last day of a month stays the last day.
    const ptime end(refDate.date() + boost::gregorian::years(50), refDate.time_of_day());
    const double T = nonPersistent_.dc->yf(refDate, end);
    data_.set({refDate, end}, {1.0, std::exp(-rate * T)}, dc, interType, extraType);
    init();
}

DiscountCurve::~DiscountCurve() = default;

std::string DiscountCurve::getClassName() const { return "DiscountCurve"; }

Utilities::ObjectType::Enum DiscountCurve::getObjectType() const { return Utilities::ObjectType::DISCOUNT_CURVE; }

void DiscountCurve::init() {
    const std::vector<ptime>& dates = data_.data[kDate].dateV;
    if (dates.empty())
        ZUR_THROW("Dates must not be empty. DiscountCurve " << objId_
                                                            << " has no node: give it node dates from its reference date "
                                                               "on, each with its discount factor");
    const Interpolation::InterpolationType interType = Interpolation::fromString(data_.intType);
    if (interType == Interpolation::HAGAN) ZUR_THROW("Interpolationtype HAGAN not possible for DiscountCurve. Use HAGAN_DF!");
    if (interType == Interpolation::HAGAN_DF) {
        const Extrapolation::ExtrapolationType extraType = Extrapolation::fromString(data_.exType);
        if (extraType != Extrapolation::NONE && extraType != Extrapolation::CONSTANT_DF)
            ZUR_THROW("Extrapolationtype must be NONE or CONSTANT_DF for Interpolationtype HAGAN_DF");
    }
    const DataTable::Column& dfColumn = data_.data[kDf];
    if (dates.size() != dfColumn.size())
        ZUR_THROW("Number of dates and discountfactors must be the same. DiscountCurve "
                  << objId_ << " has " << dates.size() << " node dates and " << dfColumn.size()
                  << " discount factors: give one discount factor per node date, in the same order");
    // A reference date or node that is not a date-time has no year fraction.
    if (validFrom_.is_special()) ZUR_THROW("Reference date " << validFrom_ << " of DiscountCurve " << objId_ << " is not a date-time");
    for (const ptime& d : dates)
        if (d.is_special()) ZUR_THROW("Node date " << d << " of DiscountCurve " << objId_ << " is not a date-time");
    if (dates.front() < validFrom_)
        ZUR_THROW("First date must be >= refdate: " << dates.front() << " < " << validFrom_ << ". DiscountCurve "
                                                    << objId_ << " has its first node on " << dates.front()
                                                    << ", before its reference date " << validFrom_
                                                    << ": give node dates on or after the reference date, or date "
                                                       "the curve on or before its first node");
    for (std::size_t i = 1; i < dates.size(); ++i)
        if (dates[i - 1] >= dates[i])
            ZUR_THROW("Dates must be sorted: " << dates[i - 1] << " >= " << dates[i] << ". DiscountCurve " << objId_
                                               << " has node " << i << " on " << dates[i - 1] << " and node " << i + 1
                                               << " on " << dates[i]
                                               << ": give the node dates in increasing order, each date once, with "
                                                  "the discount factors in the same order");
    // Nothing is put in front of a node at the reference date: one such node
    // alone is a one-point curve, which without extrapolation has no value
    // after the reference date and would fail at the first pricing.
    if (dates.size() == 1 && dates.front() == validFrom_ &&
        Extrapolation::fromString(data_.exType) == Extrapolation::NONE)
        ZUR_THROW("DiscountCurve " << objId_ << " has a single node, at its reference date " << validFrom_
                                   << ", and extrapolation NONE: it gives no discount factor after that date; add a "
                                      "node after the reference date or choose an extrapolation");
    if (dfColumn.type == DataTable::DOUBLE) {
        // A factor at or below 0 is no discount factor, whatever the
        // interpolation between the nodes.
        for (std::size_t i = 0; i < dfColumn.dV.size(); ++i) {
            const double v = dfColumn.dV[i];
            if (!std::isfinite(v) || !(v > 0.0))
                ZUR_THROW("Discount factor " << v << " at " << dates[i]
                                             << (std::isfinite(v) ? " must be positive for interpolation " + data_.intType
                                                                  : std::string(" is not a finite number"))
                                             << ". DiscountCurve " << objId_ << " has it at node " << i + 1
                                             << ": give every node a discount factor above 0, exp(-r t) for the "
                                                "zero rate r over the t years from the reference date");
        }
        // Money at the reference date is worth itself: a factor other than 1
        // there would scale every price discounted on the curve. Rounding of
        // a stored or computed 1 is let through.
        const double first = dfColumn.dV.front();
        if (dates.front() == validFrom_ && !(std::fabs(first - 1.0) <= 1e-12))
            ZUR_THROW("DiscountCurve " << objId_ << ": the discount factor at the reference date " << validFrom_
                                       << " must be 1, is " << std::setprecision(15) << first);
    }
    nonPersistent_.init(data_, validFrom_);
}

void DiscountCurve::scaleValues(std::vector<double>& values) const {
    const double s = nonPersistent_.scale;
    if (s != 1.0)
        for (double& v : values) v *= s;
}

void DiscountCurve::raiseNotInitialised() const {
    ZUR_THROW("DiscountCurve " << objId_ << " is empty: it was never initialised");
}

// ---- evaluation at the reference date ----

double DiscountCurve::yearFraction(const ptime& date) const {
    return nonPersistent_.act365 ? DayCounter::yf_Act365Fixed(validFrom_, date) : nonPersistent_.dc->yf(validFrom_, date);
}

namespace {

// What the interpolation cannot give (a date beyond the last node of a curve
// without extrapolation) is told naming the curve, its last node and the
// date asked for, then the interpolation's own words.
template <class Compute>
auto discountCurveValue(const DiscountCurve& curve, const ptime& asked, Compute compute) -> decltype(compute()) {
    try {
        return compute();
    } catch (const std::runtime_error& e) {
        const std::vector<ptime>& nodes = curve.getNodeDates();
        ZUR_THROW("DiscountCurve " << curve.getObjectId() << " (nodes up to "
                                   << (nodes.empty() ? std::string("none") : isoMessageText(nodes.back()))
                                   << ") gives no discount factor for " << isoMessageText(asked)
                                   << "; extend the curve or give it an extrapolation: " << e.what());
    }
}

}  // namespace

double DiscountCurve::valueImpl(const ptime& calcDate, const ptime& date) const {
    ZUR_ASSERT(calcDate == validFrom_, "given calcdate must equal refdate of curve");
    const Interpolation::Interpolation1D& f = interp();
    return discountCurveValue(*this, date,
                              [&] { return f.compute(yearFraction(date)) * nonPersistent_.scale; });
}

void DiscountCurve::valueImpl(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    ZUR_ASSERT(calcDate == validFrom_, "given refdate must equal refdate of curve");
    const Interpolation::Interpolation1D& f = interp();
    std::vector<double>& t = yearFractionBuffer();
    t.resize(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) t[i] = yearFraction(dates[i]);
    Grid1D::check(t);
    discountCurveValue(*this, dates.empty() ? validFrom_ : dates.back(), [&] { f.compute(result, t); });
    scaleValues(result);
}

double DiscountCurve::valueImpl(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                double t) const {
    ZUR_ASSERT(calcDate == validFrom_, "given refdate must equal refdate of curve");
    ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
    const Interpolation::Interpolation1D& f = interp();
    if (dayCounter->getType() == nonPersistent_.dc->getType()) return f.compute(t) * nonPersistent_.scale;
    return valueImpl(validFrom_, dayCounter->date(validFrom_, t));
}

void DiscountCurve::valueImpl(std::vector<double>& result, const ptime& calcDate,
                              const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    ZUR_ASSERT(calcDate == validFrom_, "given refdate must equal refdate of curve");
    ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
    const Interpolation::Interpolation1D& f = interp();
    if (dayCounter->getType() == nonPersistent_.dc->getType()) {
        f.compute(result, grid);
        scaleValues(result);
        return;
    }
    std::vector<ptime> dates;
    dayCounter->date(dates, validFrom_, grid.getGridPoints());
    valueImpl(result, validFrom_, dates);
}

// ---- evaluation from a calculation date ----

namespace {

DiscountCurveTimeShiftType::Type shiftRule() {
    const DiscountCurveTimeShiftType::Type rule = GlobalSettings::discountCurveTimeShiftType.getType();
    if (rule == DiscountCurveTimeShiftType::NONE) ZUR_THROW("shiftType==NONE and calcDate!=refDate");
    if (rule != DiscountCurveTimeShiftType::StickyFwdConsistent && rule != DiscountCurveTimeShiftType::StickyTimeToMaturity)
        ZUR_THROW("Should never be reached");
    return rule;
}

// What the errors of a calculation date before the curve's own date add: the
// curve, both dates and what to do.
std::string beforeRefDateAdvice(const std::string& objId, const ptime& calcDate, const ptime& refDate) {
    return " DiscountCurve '" + objId + "' is dated " + isoMessageText(refDate) + ", after the calculation date " +
           isoMessageText(calcDate) + ": value it on or after " + isoMessageText(refDate) +
           ", or use a curve dated on or before the calculation date";
}

void requireCalcDate(const ptime& calcDate) {
    ZUR_REQUIRE(!calcDate.is_special() || calcDate.is_neg_infinity(),
                "calcDate " << calcDate << " is not a date-time");
}

}  // namespace

double DiscountCurve::value(const ptime& calcDate, const ptime& date) const {
    if (calcDate == validFrom_) return valueImpl(calcDate, date);
    if (calcDate < validFrom_ || calcDate.is_neg_infinity())
        ZUR_THROW("calcDate (" << isoMessageText(calcDate) << ") < refDate (" << isoMessageText(validFrom_)
                               << ") not possible!" << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    requireCalcDate(calcDate);
    if (shiftRule() == DiscountCurveTimeShiftType::StickyFwdConsistent)
        return valueImpl(validFrom_, date) / valueImpl(validFrom_, calcDate);
    const DayCounter& dc = *nonPersistent_.dc;
    return valueImpl(validFrom_, dc.date(validFrom_, dc.yf(calcDate, date)));
}

void DiscountCurve::value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    if (calcDate == validFrom_) {
        valueImpl(result, calcDate, dates);
        return;
    }
    ZUR_ASSERT(!(calcDate < validFrom_) && !calcDate.is_neg_infinity(),
               "calcDate<refDate not possible!" << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    requireCalcDate(calcDate);
    if (shiftRule() == DiscountCurveTimeShiftType::StickyFwdConsistent) {
        const double a = valueImpl(validFrom_, calcDate);
        valueImpl(result, validFrom_, dates);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            ZUR_ASSERT(!(dates[i] < calcDate),
                       "first date " << calcDate << " must be less or equal to the second date" << dates[i]);
            result[i] /= a;
        }
        return;
    }
    const DayCounter& dc = *nonPersistent_.dc;
    std::vector<double> t;
    dc.yf(t, calcDate, dates);
    std::vector<ptime> moved;
    dc.date(moved, validFrom_, t);
    valueImpl(result, validFrom_, moved);
}

double DiscountCurve::value(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter, double t) const {
    if (calcDate == validFrom_) return valueImpl(calcDate, dayCounter, t);
    ZUR_ASSERT(!(calcDate < validFrom_) && !calcDate.is_neg_infinity(),
               "calcDate<refDate not possible!" << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    requireCalcDate(calcDate);
    if (shiftRule() == DiscountCurveTimeShiftType::StickyFwdConsistent) {
        ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
        return valueImpl(validFrom_, dayCounter->date(calcDate, t)) / valueImpl(validFrom_, calcDate);
    }
    return valueImpl(validFrom_, dayCounter, t);
}

void DiscountCurve::value(std::vector<double>& result, const ptime& calcDate,
                          const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    if (calcDate == validFrom_) {
        valueImpl(result, calcDate, dayCounter, grid);
        return;
    }
    ZUR_ASSERT(!(calcDate < validFrom_) && !calcDate.is_neg_infinity(),
               "calcDate<refDate not possible!" << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    requireCalcDate(calcDate);
    if (shiftRule() == DiscountCurveTimeShiftType::StickyFwdConsistent) {
        ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
        const double a = valueImpl(validFrom_, calcDate);
        std::vector<ptime> dates;
        dayCounter->date(dates, calcDate, grid.getGridPoints());
        valueImpl(result, validFrom_, dates);
        for (double& v : result) v /= a;
        return;
    }
    valueImpl(result, validFrom_, dayCounter, grid);
}

// ---- zero rates, forward factors, derivative ----

double DiscountCurve::zeroRate(const ptime& calcDate, const ptime& date) const {
    interp();
    const double t = nonPersistent_.dc->yf(calcDate, date);
    if (t == 0.0) return 0.0;
    return -std::log(value(calcDate, date)) / t;
}

void DiscountCurve::zeroRate(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    interp();
    std::vector<double> t;
    nonPersistent_.dc->yf(t, calcDate, dates);
    value(result, calcDate, dates);
    for (std::size_t i = 0; i < t.size(); ++i) result[i] = t[i] == 0.0 ? 0.0 : -std::log(result[i]) / t[i];
}

double DiscountCurve::zeroRate(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                               double t) const {
    ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
    return zeroRate(calcDate, dayCounter->date(calcDate, t));
}

void DiscountCurve::zeroRate(std::vector<double>& result, const ptime& calcDate,
                             const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    ZUR_REQUIRE(dayCounter, "DiscountCurve " << objId_ << ": the day counter must not be empty");
    std::vector<ptime> dates;
    dayCounter->date(dates, calcDate, grid.getGridPoints());
    zeroRate(result, calcDate, dates);
}

double DiscountCurve::valueFwd(const ptime& valDate, const ptime& d1, const ptime& d2) const {
    ZUR_ASSERT(!(d2 < d1), "first date " << isoMessageText(d1) << " must be less or equal to the second date " << isoMessageText(d2));
    const double a = value(valDate, d1);
    return value(valDate, d2) / a;
}

void DiscountCurve::valueFwd(std::vector<double>& df, const ptime& valDate, const ptime& d1,
                             const std::vector<ptime>& d2) const {
    const double a = value(valDate, d1);
    value(df, valDate, d2);
    for (std::size_t i = 0; i < d2.size(); ++i) {
        ZUR_ASSERT(!(d2[i] < d1), "first date " << d1 << " must be less or equal to the second date" << d2[i]);
        df[i] /= a;
    }
}

double DiscountCurve::valueDerivative(const ptime& calcDate, const ptime& date) const {
    ZUR_ASSERT(calcDate == validFrom_, "given calcdate must equal refdate of curve");
    const Interpolation::Interpolation1D& f = interp();
    return f.computeDerivative(yearFraction(date)) * nonPersistent_.scale;
}

double DiscountCurve::forwardShortRate(const ptime& calcDate, const ptime& date) const {
    ZUR_ASSERT(calcDate == validFrom_, "given calcdate must equal refdate of curve");
    return -valueDerivative(calcDate, date) / value(calcDate, date);
}

// ---- accessors ----

const std::vector<ptime>& DiscountCurve::getNodeDates() const { return data_.data[kDate].dateV; }

const std::vector<double>& DiscountCurve::getNodeValues() const { return data_.data[kDf].dV; }

Interpolation::InterpolationType DiscountCurve::getInterpolationType() const {
    return Interpolation::fromString(data_.intType);
}

Extrapolation::ExtrapolationType DiscountCurve::getExtrapolationType() const {
    return Extrapolation::fromString(data_.exType);
}

std::shared_ptr<const DataTable> DiscountCurve::getDataTable() const {
    interp();
    auto table = std::make_shared<DataTable>("DISCOUNT_CURVE_" + objId_);
    const std::vector<ptime>& dates = getNodeDates();
    const std::vector<double>& dfs = getNodeValues();
    std::vector<double> rates(dfs.size(), 0.0);
    for (std::size_t i = 1; i < rates.size(); ++i)
        rates[i] = -std::log(dfs[i]) / nonPersistent_.dc->yf(validFrom_, dates[i]);
    table->addColumn(kDate, dates);
    table->addColumn(kDf, dfs);
    table->addColumn("RATE", rates);
    return table;
}

}  // namespace Finance
}  // namespace Zureduzad
