#include "Finance/MarketData/DiscountCurveShifted.h"

#include <cmath>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Utilities/DateText.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Grid::Grid1D;
namespace Interpolation = Numerics::Interpolation;
namespace Extrapolation = Numerics::Extrapolation;

DiscountCurveShifted::DiscountCurveShifted() = default;

DiscountCurveShifted::DiscountCurveShifted(const std::string& objId, const ptime& refDate,
                                           const std::vector<ptime>& dates, const std::vector<double>& discountFactors,
                                           const std::vector<ptime>& shiftDates,
                                           const std::vector<double>& shiftDiscountFactors, DayCounter::Type dc,
                                           Interpolation::InterpolationType interType,
                                           Extrapolation::ExtrapolationType extraType)
    : DiscountCurve(objId, refDate, dates, discountFactors, dc, interType, extraType),
      shiftCurve_(std::make_shared<DiscountCurve>(objId + "_shiftCurve", refDate, shiftDates, shiftDiscountFactors, dc,
                                                  interType, extraType)) {}

DiscountCurveShifted::DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve,
                                           const CurvePtr& shiftCurve) {
    objId_ = objId;
    ZUR_REQUIRE(shiftCurve, "shift curve must be different from NULL");
    if (baseCurve) {
        setShift(shiftCurve, copyBase(*baseCurve));
        return;
    }
    // A factor of 1 at every date, on the shift curve's terms.
    ZUR_REQUIRE(shiftCurve->getDayCounter(),
                "shift curve " << shiftCurve->getObjectId() << " is empty: it was never initialised");
    const ptime& refDate = shiftCurve->getRefDate();
    const ptime end(refDate.date() + boost::gregorian::years(50), refDate.time_of_day());
    validFrom_ = refDate;
    validTo_ = ptime(boost::posix_time::not_a_date_time);
    data_.set({refDate, end}, {1.0, 1.0}, shiftCurve->getDayCounter()->getType(), Interpolation::LINEARLOG,
              Extrapolation::LINEARLOG);
    DiscountCurve::init();
    shiftCurve_ = shiftCurve;
}

DiscountCurveShifted::DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve, double s) {
    ZUR_REQUIRE(baseCurve, "in this constructor baseCurve must not be NULL - use a different constructor");
    objId_ = objId;
    const CurvePtr baseShift = copyBase(*baseCurve);
    setShift(std::make_shared<DiscountCurve>(objId + "_shiftCurve", validFrom_, s, nonPersistent_.dc->getType(),
                                             Interpolation::LINEARLOG, Extrapolation::LINEARLOG),
             baseShift);
}

DiscountCurveShifted::DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve,
                                           const std::vector<Utilities::Period>& periods,
                                           const std::vector<double>& shifts,
                                           Interpolation::InterpolationType interType,
                                           Extrapolation::ExtrapolationType extraType) {
    ZUR_REQUIRE(baseCurve, "base curve must not be NULL");
    objId_ = baseCurve->getObjectId() + "_shifted";
    const CurvePtr baseShift = copyBase(*baseCurve);
    ZUR_ASSERT(periods.size() == shifts.size(), "periods and shifts must have the same size");
    const DayCounter& dc = *nonPersistent_.dc;
    std::vector<ptime> dates;
    std::vector<double> factors;
    dates.reserve(periods.size());
    factors.reserve(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i) {
        dates.push_back(periods[i].calcBoostEndDate(validFrom_));
        factors.push_back(std::exp(-dc.yf(validFrom_, dates.back()) * shifts[i]));
    }
    setShift(std::make_shared<DiscountCurve>(objId + "_shiftCurve", validFrom_, dates, factors, dc.getType(),
                                             interType, extraType),
             baseShift);
}

DiscountCurveShifted::~DiscountCurveShifted() = default;

std::string DiscountCurveShifted::getClassName() const { return "DiscountCurveShifted"; }

DiscountCurveShifted::CurvePtr DiscountCurveShifted::copyBase(const DiscountCurve& base) {
    ZUR_REQUIRE(base.getDayCounter(), "base curve " << base.getObjectId() << " is empty: it was never initialised");
    validFrom_ = base.getRefDate();
    validTo_ = ptime(boost::posix_time::not_a_date_time);
    data_.set(base.getNodeDates(), base.getNodeValues(), base.getDayCounter()->getType(), base.getInterpolationType(),
              base.getExtrapolationType());
    DiscountCurve::init();
    const auto* shifted = dynamic_cast<const DiscountCurveShifted*>(&base);
    return shifted ? shifted->shiftCurve_ : CurvePtr();
}

void DiscountCurveShifted::setShift(const CurvePtr& shift, const CurvePtr& baseShift) {
    if (!baseShift) {
        shiftCurve_ = shift;
        return;
    }
    // Both shifts apply: their product, as a curve evaluated from the reference
    // date. Its own nodes are those of the shift that starts at the reference date.
    const bool newShiftFirst = shift->getRefDate() == validFrom_ || baseShift->getRefDate() != validFrom_;
    shiftCurve_ = newShiftFirst ? std::make_shared<DiscountCurveShifted>(shift->getObjectId(), shift, baseShift)
                                : std::make_shared<DiscountCurveShifted>(shift->getObjectId(), baseShift, shift);
}

const DiscountCurve& DiscountCurveShifted::shift() const {
    if (!shiftCurve_) ZUR_THROW("DiscountCurveShifted " << objId_ << " has no shift curve");
    return *shiftCurve_;
}

// ---- evaluation at the reference date ----

double DiscountCurveShifted::valueImpl(const ptime& calcDate, const ptime& date) const {
    const double own = DiscountCurve::valueImpl(calcDate, date);
    return own * shift().value(calcDate, date);
}

void DiscountCurveShifted::valueImpl(std::vector<double>& result, const ptime& calcDate,
                                     const std::vector<ptime>& dates) const {
    DiscountCurve::valueImpl(result, calcDate, dates);
    std::vector<double> factors;
    shift().value(factors, calcDate, dates);
    for (std::size_t i = 0; i < result.size(); ++i) result[i] *= factors[i];
}

double DiscountCurveShifted::valueImpl(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                       double t) const {
    const double own = ownValue(calcDate, dayCounter, t);
    return own * shift().value(calcDate, dayCounter, t);
}

void DiscountCurveShifted::valueImpl(std::vector<double>& result, const ptime& calcDate,
                                     const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    ZUR_ASSERT(calcDate == validFrom_, "given refdate must equal refdate of curve");
    std::vector<double> factors;
    shift().value(factors, calcDate, dayCounter, grid);
    ownValue(result, calcDate, dayCounter, grid);
    for (std::size_t i = 0; i < result.size(); ++i) result[i] *= factors[i];
}

double DiscountCurveShifted::ownValue(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                      double t) const {
    ZUR_ASSERT(calcDate == validFrom_, "given refdate must equal refdate of curve");
    // Same convention, a missing day counter or an empty curve: the discount
    // curve's own rule (or its error) applies without a second shift.
    if (!dayCounter || !nonPersistent_.dc || dayCounter->getType() == nonPersistent_.dc->getType())
        return DiscountCurve::valueImpl(calcDate, dayCounter, t);
    return DiscountCurve::valueImpl(validFrom_, dayCounter->date(validFrom_, t));
}

void DiscountCurveShifted::ownValue(std::vector<double>& result, const ptime& calcDate,
                                    const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& grid) const {
    if (!dayCounter || !nonPersistent_.dc || dayCounter->getType() == nonPersistent_.dc->getType()) {
        DiscountCurve::valueImpl(result, calcDate, dayCounter, grid);
        return;
    }
    std::vector<ptime> dates;
    dayCounter->date(dates, validFrom_, grid.getGridPoints());
    DiscountCurve::valueImpl(result, validFrom_, dates);
}

void DiscountCurveShifted::init() { DiscountCurve::init(); }

// ---- derivative and short rate of the product ----

namespace {

// The slope of a curve that may itself be shifted.
double slopeOf(const DiscountCurve& curve, const ptime& calcDate, const ptime& date) {
    if (const auto* shifted = dynamic_cast<const DiscountCurveShifted*>(&curve))
        return shifted->valueDerivative(calcDate, date);
    return curve.valueDerivative(calcDate, date);
}

}  // namespace

double DiscountCurveShifted::valueDerivative(const ptime& calcDate, const ptime& date) const {
    const double ownSlope = DiscountCurve::valueDerivative(calcDate, date);
    const DiscountCurve& s = shift();
    ZUR_REQUIRE(s.getRefDate() == validFrom_ && s.getDayCounter() &&
                    s.getDayCounter()->getType() == nonPersistent_.dc->getType(),
                "DiscountCurveShifted " << objId_ << ": the derivative needs a shift curve with the reference date "
                                        << Utilities::dateText(validFrom_) << " and the day counter " << data_.dcType);
    return ownSlope * s.value(calcDate, date) + DiscountCurve::valueImpl(calcDate, date) * slopeOf(s, calcDate, date);
}

double DiscountCurveShifted::forwardShortRate(const ptime& calcDate, const ptime& date) const {
    ZUR_ASSERT(calcDate == validFrom_, "given calcdate must equal refdate of curve");
    return -valueDerivative(calcDate, date) / value(calcDate, date);
}

// ---- spread ----

double DiscountCurveShifted::zeroRateSpread(const ptime& calcDate, const ptime& date) const {
    return shift().zeroRate(calcDate, date);
}

void DiscountCurveShifted::zeroRateSpread(std::vector<double>& result, const ptime& calcDate,
                                          const std::vector<ptime>& dates) const {
    shift().zeroRate(result, calcDate, dates);
}

double DiscountCurveShifted::zeroRateSpread(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                            double t) const {
    return shift().zeroRate(calcDate, dayCounter, t);
}

void DiscountCurveShifted::zeroRateSpread(std::vector<double>& result, const ptime& calcDate,
                                          const std::shared_ptr<const DayCounter>& dayCounter,
                                          const Grid1D& grid) const {
    shift().zeroRate(result, calcDate, dayCounter, grid);
}

}  // namespace Finance
}  // namespace Zureduzad
