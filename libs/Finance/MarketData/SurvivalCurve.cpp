#include "Finance/MarketData/SurvivalCurve.h"

#include <cmath>
#include <stdexcept>

#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Utilities/DateText.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Grid::Grid1D;
using Utilities::DataTable;

namespace {

const char* const kDateColumn = "DATE";
const char* const kHr = "HR";
// The cumulative hazard is laid out to at least this many years.
const double kMinHorizon = 50.0;

// Default probabilities p_i at year fractions t_i into the piecewise-constant
// hazard rates with exp(-H(t_i)) = 1 - p_i; a first node at t = 0 keeps its value.
std::vector<double> hazardRatesFromDefaultProbabilities(const ptime& refDate, const std::vector<ptime>& dates,
                                                        const std::vector<double>& p) {
    if (dates.size() != p.size()) ZUR_THROW("Number of dates and hazard rates must be the same");
    const DayCounter dc(DayCounter::Act365Fixed);
    std::vector<double> h(p);
    double cumulated = 0.0;
    double tPrevious = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // 1 - p must be a probability of survival above 0.
        if (!(p[i] < 1.0) || !(p[i] >= 0.0))
            ZUR_THROW("Default probability " << p[i] << " at " << isoMessageText(dates[i]) << " must be in [0, 1)");
        // A falling probability of default would bring a negative hazard rate
        // and survival probabilities that rise. Unsorted dates are left to init.
        if (i > 0 && dates[i - 1] < dates[i] && p[i] < p[i - 1])
            ZUR_THROW("Default probability " << p[i] << " at " << isoMessageText(dates[i])
                                             << " must not be below the one before, " << p[i - 1] << " at "
                                             << isoMessageText(dates[i - 1]));
        const double t = dc.yf(refDate, dates[i]);
        if (i == 0) {
            if (t > 0.0) {
                h[0] = -std::log1p(-p[0]) / t;
                cumulated = h[0] * t;
            }
        } else {
            h[i] = (-std::log1p(-p[i]) - cumulated) / (t - tPrevious);
            cumulated += h[i] * (t - tPrevious);
        }
        tPrevious = t;
    }
    return h;
}

}  // namespace

SurvivalCurve::Data::Data() : data("DataTable_DEFAULT") {}

SurvivalCurve::Data::Data(const std::vector<ptime>& dates, const std::vector<double>& values, DayCounter::Type type)
    : data("DataTable_DEFAULT") {
    set(dates, values, type);
}

void SurvivalCurve::Data::set(const std::vector<ptime>& dates, const std::vector<double>& values,
                              DayCounter::Type type) {
    DataTable table("HAZARD_RATE_TABLE");
    table.addColumn(kDateColumn, DataTable::DATE);
    table.addColumn(kHr, DataTable::DOUBLE);
    table[kDateColumn].dateV = dates;
    table[kHr].dV = values;
    data = std::move(table);
    dcType = DayCounter::toString(type);
}

void SurvivalCurve::NonPersistent::init(const Data& d, const ptime& refDate) {
    try {
        if (d.data[kDateColumn].type != DataTable::DATE) ZUR_THROW(kDateColumn << " has wrong datatype.");
        if (d.data[kHr].type != DataTable::DOUBLE) ZUR_THROW(kHr << " has wrong datatype.");
        const std::vector<ptime>& dates = d.data[kDateColumn].dateV;
        std::vector<double> r = d.data[kHr].dV;
        for (double v : r)
            if (!std::isfinite(v)) ZUR_THROW("Hazard rates must be finite numbers");
        // A negative rate lets the survival probability rise, above 1 at the start.
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] < 0.0)
                ZUR_THROW("Hazard rate " << r[i] << " at " << isoMessageText(dates[i]) << " must not be negative");
        auto newDc = std::make_shared<const DayCounter>(d.dcType);
        std::vector<double> t;
        newDc->yf(t, refDate, dates);
        if (refDate != dates.front()) {
            t.insert(t.begin(), 0.0);
            r.insert(r.begin(), 0.0);
        }
        if (t.back() < kMinHorizon) {
            t.push_back(kMinHorizon);
            r.push_back(r.back());
        }
        std::vector<double> h(t.size(), 0.0);
        for (std::size_t i = 1; i < t.size(); ++i) h[i] = h[i - 1] + (t[i] - t[i - 1]) * r[i];
        auto newInterp = std::make_shared<Numerics::Interpolation::InterpolationLinear1D>(
            Grid1D(t), h, Numerics::Extrapolation::NONE);
        dc = std::move(newDc);
        interp = std::move(newInterp);
    } catch (const std::runtime_error& e) {
        ZUR_THROW("Error initializing SurvivalCurve from given data: " << e.what());
    }
}

SurvivalCurve::SurvivalCurve() = default;

SurvivalCurve::SurvivalCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                             const std::vector<double>& values, bool isHazard)
    : BaseDatedCurve(objId, refDate),
      data_(dates, isHazard ? values : hazardRatesFromDefaultProbabilities(refDate, dates, values),
            DayCounter::Act365Fixed) {
    init();
}

SurvivalCurve::~SurvivalCurve() = default;

std::string SurvivalCurve::getClassName() const { return "SurvivalCurve"; }

Utilities::ObjectType::Enum SurvivalCurve::getObjectType() const { return Utilities::ObjectType::SURVIVAL_CURVE; }

void SurvivalCurve::init() {
    const std::vector<ptime>& dates = data_.data[kDateColumn].dateV;
    if (dates.empty()) ZUR_THROW("Dates must not be empty");
    if (dates.size() != data_.data[kHr].dV.size()) ZUR_THROW("Number of dates and hazard rates must be the same");
    if (dates.front() < validFrom_) ZUR_THROW("First date must be >= refdate: " << Utilities::dateText(dates.front()) << " < " << Utilities::dateText(validFrom_));
    for (std::size_t i = 1; i < dates.size(); ++i)
        if (!(dates[i - 1] < dates[i]))
            ZUR_THROW("Dates must be sorted: " << Utilities::dateText(dates[i - 1]) << " >= "
                                               << Utilities::dateText(dates[i]) << ". SurvivalCurve " << objId_
                                               << " has node " << i << " on " << Utilities::dateText(dates[i - 1])
                                               << " and node " << i + 1 << " on " << Utilities::dateText(dates[i])
                                               << ": give the node dates in increasing order, each date once, with "
                                                  "the hazard rates in the same order");
    nonPersistent_.init(data_, validFrom_);
}

const Numerics::Interpolation::Interpolation1D& SurvivalCurve::interp() const {
    if (!nonPersistent_.interp) ZUR_THROW("SurvivalCurve " << objId_ << " is empty: it was never initialised");
    return *nonPersistent_.interp;
}

double SurvivalCurve::survivalAt(double t) const {
    const Numerics::Interpolation::Interpolation1D& f = interp();
    // Before the reference date the hazard would run backwards and S exceed 1.
    if (!(t >= 0.0)) ZUR_THROW("SurvivalCurve " << objId_ << ": time " << t << " must not be negative");
    return std::exp(-f.compute(t));
}

double SurvivalCurve::value(const ptime& calcDate, const ptime& date) const {
    if (calcDate < validFrom_)
        ZUR_THROW("Calculation date " << isoMessageText(calcDate) << " is not equal or after the curves reference date "
                                      << isoMessageText(validFrom_));
    if (date < calcDate)
        ZUR_THROW("SurvivalCurve " << objId_ << ": date " << isoMessageText(date) << " is before the calculation date "
                                   << isoMessageText(calcDate));
    if (validFrom_ < calcDate) return value(validFrom_, calcDate, date);
    interp();
    return survivalAt(nonPersistent_.dc->yf(validFrom_, date));
}

void SurvivalCurve::value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const {
    result.resize(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) result[i] = value(calcDate, dates[i]);
}

double SurvivalCurve::value(const ptime& /*calcDate*/, const std::shared_ptr<const DayCounter>& dc, double t) const {
    ZUR_REQUIRE(dc, "SurvivalCurve " << objId_ << ": the day counter must not be empty");
    interp();
    if (dc->getType() == nonPersistent_.dc->getType()) return survivalAt(t);
    if (!(t >= 0.0)) ZUR_THROW("SurvivalCurve " << objId_ << ": time " << t << " must not be negative");
    return value(validFrom_, dc->date(validFrom_, t));
}

void SurvivalCurve::value(std::vector<double>& result, const ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                          const Grid1D& grid) const {
    const std::vector<double>& points = grid.getGridPoints();
    result.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) result[i] = value(calcDate, dc, points[i]);
}

double SurvivalCurve::value(const ptime& calcDate, const ptime& start, const ptime& end) const {
    // Survival back in time would be a ratio above 1.
    if (end < start)
        ZUR_THROW("SurvivalCurve " << objId_ << ": end date " << isoMessageText(end) << " is before the start date "
                                   << isoMessageText(start));
    return value(calcDate, end) / value(calcDate, start);
}

std::vector<ptime> SurvivalCurve::getNodeDates() const { return data_.data[kDateColumn].dateV; }

std::vector<double> SurvivalCurve::getNodeValues() const { return data_.data[kHr].dV; }

}  // namespace Finance
}  // namespace Zureduzad
