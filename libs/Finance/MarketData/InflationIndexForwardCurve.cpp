#include "Finance/MarketData/InflationIndexForwardCurve.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// Marks an index that the convention did not ask for.
const double kNotRequested = -1000.0;

}  // namespace

InflationIndexForwardCurve::InflationIndexForwardCurve() = default;

InflationIndexForwardCurve::InflationIndexForwardCurve(const std::string& objId, const ptime& refDate,
                                                       const std::vector<ptime>& dates,
                                                       const std::vector<double>& values,
                                                       const std::string& inflationInterp)
    : DatedCurve(objId, refDate, getEOM(dates), values, std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
                 Numerics::Interpolation::CONSTANT, Numerics::Extrapolation::CONSTANT),
      inflationInterp_(inflationInterp) {
    checkCurve();
}

void InflationIndexForwardCurve::checkCurve() const {
    const std::vector<double> levels = getNodeValues();
    for (std::size_t i = 0; i < levels.size(); ++i)
        ZUR_REQUIRE(levels[i] > 0.0 && std::isfinite(levels[i]),
                    "InflationIndexForwardCurve " << objId_ << ": index level " << i << " is " << levels[i]
                                                  << ", not a positive finite number");
    // UNDEFINED is known: such a curve is read with a convention named at each call.
    for (std::int32_t i = InflationInterpolation::UNDEFINED; i <= InflationInterpolation::JAPAN; ++i)
        if (inflationInterp_ == InflationInterpolation::toString(static_cast<InflationInterpolation::Enum>(i))) return;
    ZUR_THROW("InflationIndexForwardCurve " << objId_ << ": unknown inflation interpolation " << inflationInterp_
                                            << ", allowed values: UNDEFINED, CONSTANT, GERMAN, JAPAN");
}

InflationIndexForwardCurve::~InflationIndexForwardCurve() = default;

std::string InflationIndexForwardCurve::getClassName() const { return "InflationIndexForwardCurve"; }

ptime InflationIndexForwardCurve::getEOM(const ptime& dateTime) {
    if (dateTime.is_special()) ZUR_THROW("InflationIndexForwardCurve: no month end of " << dateTime);
    return ptime(dateTime.date().end_of_month(), boost::posix_time::time_duration(23, 59, 59));
}

std::vector<ptime> InflationIndexForwardCurve::getEOM(const std::vector<ptime>& dateTimes) {
    std::vector<ptime> result;
    result.reserve(dateTimes.size());
    for (const ptime& t : dateTimes) result.push_back(getEOM(t));
    return result;
}

double InflationIndexForwardCurve::value(const ptime& refDate, const ptime& date,
                                         const std::string& inflationInterp) const {
    const std::shared_ptr<InflationIndexInterpolation> conv =
        InflationIndexInterpolation::create(InflationInterpolation::fromString(inflationInterp));
    if (date.is_special()) ZUR_THROW("InflationIndexForwardCurve " << objId_ << ": no index at " << date);
    double index;
    if (date < refDate) {
        if (date.date().year() != refDate.date().year() || date.date().month() != refDate.date().month())
            ZUR_THROW("Date " << isoMessageText(date) << " is before refDate " << isoMessageText(refDate));
        index = DatedCurve::value(refDate, refDate);
    } else {
        index = DatedCurve::value(refDate, date);
    }
    const boost::gregorian::date day = date.date();
    const double next = conv->needsIndexNextMonth(day)
                            ? DatedCurve::value(refDate, getEOM(date) + boost::gregorian::days(1))
                            : kNotRequested;
    const double previous =
        conv->needsIndexPreviousMonth(day)
            ? DatedCurve::value(refDate, ptime(boost::gregorian::date(day.year(), day.month(), 1) - boost::gregorian::days(1)))
            : kNotRequested;
    return conv->value(day, index, next, previous, nullptr);
}

double InflationIndexForwardCurve::value(const ptime& calcDate, const ptime& date) const {
    return value(calcDate, date, inflationInterp_);
}

void InflationIndexForwardCurve::value(std::vector<double>& result, const ptime& calcDate,
                                       const std::vector<ptime>& dates) const {
    DatedCurve::value(result, calcDate, dates);
}

double InflationIndexForwardCurve::value(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                                         double t) const {
    return DatedCurve::value(calcDate, dc, t);
}

void InflationIndexForwardCurve::value(std::vector<double>& result, const ptime& calcDate,
                                       const std::shared_ptr<const DayCounter>& dc,
                                       const Numerics::Grid::Grid1D& grid) const {
    DatedCurve::value(result, calcDate, dc, grid);
}

}  // namespace Finance
}  // namespace Zureduzad
