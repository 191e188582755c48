#include "Finance/MarketData/DatedCurve.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Grid::Grid1D;
namespace Interpolation = Numerics::Interpolation;
namespace Extrapolation = Numerics::Extrapolation;

void DatedCurve::NonPersistent::init(const std::string& curveId, const ptime& refDate, const Data& data) {
    if (data.dates.size() != data.values.size())
        ZUR_THROW("Number of dates and number of values must be the same. DatedCurve "
                  << curveId << " has " << data.dates.size() << " node dates and " << data.values.size()
                  << " values: give one value per node date, in the same order");
    // A one-point curve without extrapolation has a value at its node only and
    // would fail at the first query at another date.
    if (data.dates.size() == 1 && Extrapolation::fromString(data.extrapolation) == Extrapolation::NONE)
        ZUR_THROW("DatedCurve " << curveId << " has a single node, at " << data.dates.front()
                                << ", and extrapolation NONE: it gives no value at any other date; add a node or "
                                   "choose an extrapolation");
    auto dc = std::make_shared<const DayCounter>(data.dayCounter);
    std::vector<double> t;
    dc->yf(t, refDate, data.dates);
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!(t[i - 1] < t[i]))
            ZUR_THROW("Error: gridpoints are not monotonically increasing: "
                      << t[i - 1] << " " << t[i] << " at position " << i << ". DatedCurve " << curveId << " has node "
                      << i << " on " << data.dates[i - 1] << " and node " << i + 1 << " on " << data.dates[i] << " ("
                      << data.dayCounter << " year fractions from its reference date " << refDate
                      << "): give the node dates in increasing order, each date once, with the values in the same "
                         "order");
    const Grid1D grid(t);
    auto built = Interpolation::Interpolation1D_Factory::create(Interpolation::fromString(data.interpolation), grid,
                                                                data.values, Extrapolation::fromString(data.extrapolation));
    interp = std::move(built);
    curveDc = std::move(dc);
}

DatedCurve::DatedCurve() = default;

DatedCurve::DatedCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                       const std::vector<double>& values, const std::shared_ptr<const DayCounter>& dc,
                       const Interpolation::InterpolationType& interpolation,
                       const Extrapolation::ExtrapolationType& extrapolation)
    : BaseDatedCurve(objId, refDate) {
    ZUR_REQUIRE(dc, "DatedCurve " << objId << ": the day counter must not be empty");
    data_.dates = dates;
    data_.values = values;
    data_.dayCounter = DayCounter::toString(dc->getType());
    data_.interpolation = Interpolation::toString(interpolation);
    data_.extrapolation = Extrapolation::toString(extrapolation);
    nonPersistent_.init(objId_, validFrom_, data_);
}

DatedCurve::~DatedCurve() = default;

std::string DatedCurve::getClassName() const { return "DatedCurve"; }

Utilities::ObjectType::Enum DatedCurve::getObjectType() const { return Utilities::ObjectType::RECOVERY_CURVE; }

const Interpolation::Interpolation1D& DatedCurve::interp() const {
    if (!nonPersistent_.interp) ZUR_THROW("DatedCurve " << objId_ << " is empty: it was never initialised");
    return *nonPersistent_.interp;
}

void DatedCurve::requireCalcDate(const ptime& calcDate, const char* which) const {
    ZUR_ASSERT(calcDate == validFrom_,
               objId_ << ": given " << which << " must equal refdate of curve: the " << getClassName() << " "
                      << objId_ << " is dated " << boost::posix_time::to_simple_string(validFrom_)
                      << " and is read on that date only, not on " << boost::posix_time::to_simple_string(calcDate)
                      << "; give a curve dated " << boost::posix_time::to_simple_string(calcDate)
                      << " (the valuation date, its time of day included), then price again");
}

double DatedCurve::value(const ptime& calcDate, const ptime& date) const {
    requireCalcDate(calcDate, "calcdate");
    const Interpolation::Interpolation1D& f = interp();
    return f.compute(nonPersistent_.curveDc->yf(validFrom_, date));
}

void DatedCurve::value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    // Checked as the single-date form is: the curve is not moved in time.
    requireCalcDate(calcDate, "calcdate");
    const Interpolation::Interpolation1D& f = interp();
    std::vector<double> t;
    nonPersistent_.curveDc->yf(t, validFrom_, dates);
    f.compute(result, Grid1D(t));
}

double DatedCurve::value(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dc, double t) const {
    requireCalcDate(calcDate, "refdate");
    ZUR_REQUIRE(dc, "DatedCurve " << objId_ << ": the day counter must not be empty");
    const Interpolation::Interpolation1D& f = interp();
    if (dc->getType() == nonPersistent_.curveDc->getType()) return f.compute(t);
    return value(validFrom_, dc->date(validFrom_, t));
}

void DatedCurve::value(std::vector<double>& result, const ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                       const Grid1D& grid) const {
    requireCalcDate(calcDate, "refdate");
    ZUR_REQUIRE(dc, "DatedCurve " << objId_ << ": the day counter must not be empty");
    const Interpolation::Interpolation1D& f = interp();
    if (dc->getType() == nonPersistent_.curveDc->getType()) {
        f.compute(result, grid);
        return;
    }
    std::vector<ptime> dates;
    dc->date(dates, validFrom_, grid.getGridPoints());
    value(result, validFrom_, dates);
}

Interpolation::InterpolationType DatedCurve::getInterpolationType() const {
    return Interpolation::fromString(data_.interpolation);
}

Extrapolation::ExtrapolationType DatedCurve::getExtrapolationType() const {
    return Extrapolation::fromString(data_.extrapolation);
}

}  // namespace Finance
}  // namespace Zureduzad
