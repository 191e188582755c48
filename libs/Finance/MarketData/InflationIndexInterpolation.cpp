#include "Finance/MarketData/InflationIndexInterpolation.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::gregorian::date;

namespace {
const char* const kInterpolationNames[] = {"UNDEFINED", "CONSTANT", "GERMAN", "JAPAN"};
}  // namespace

std::string InflationInterpolation::toString(Enum e) {
    if (e < UNDEFINED || e > JAPAN) ZUR_THROW("Error in Fancy Enum");
    return kInterpolationNames[e];
}

InflationInterpolation::Enum InflationInterpolation::fromString(const std::string& text) {
    for (std::int32_t i = UNDEFINED; i <= JAPAN; ++i)
        if (text == kInterpolationNames[i]) return static_cast<Enum>(i);
    ZUR_THROW("Error in Fancy Enum" << Utilities::acceptedValues(kInterpolationNames));
}

std::shared_ptr<InflationIndexInterpolation> InflationIndexInterpolation::create(InflationInterpolation::Enum e) {
    switch (e) {
        case InflationInterpolation::CONSTANT: return std::make_shared<InflationInterpolationConstant>();
        case InflationInterpolation::GERMAN: return std::make_shared<InflationInterpolationGermany>();
        case InflationInterpolation::JAPAN: return std::make_shared<InflationInterpolationJapan>();
        default: break;
    }
    ZUR_THROW("No interpolation of type " << InflationInterpolation::toString(e) << "  implemented.");
}

double InflationInterpolationConstant::value(const date& /*d*/, double index, double /*indexNextMonth*/,
                                             double /*indexPreviousMonth*/,
                                             const std::shared_ptr<HolidayCalendar>& /*calendar*/) {
    return index;
}
bool InflationInterpolationConstant::needsIndexPreviousMonth(const date& /*d*/) const { return false; }
bool InflationInterpolationConstant::needsIndexNextMonth(const date& /*d*/) const { return false; }

double InflationInterpolationGermany::value(const date& d, double index, double indexNextMonth,
                                            double /*indexPreviousMonth*/,
                                            const std::shared_ptr<HolidayCalendar>& /*calendar*/) {
    if (d.day() == 1) return index;
    const double length = d.end_of_month().day();
    return index + (d.day() - 1) * (indexNextMonth - index) / length;
}
bool InflationInterpolationGermany::needsIndexPreviousMonth(const date& /*d*/) const { return false; }
bool InflationInterpolationGermany::needsIndexNextMonth(const date& d) const { return d.day() > 1; }

double InflationInterpolationJapan::value(const date& d, double index, double indexNextMonth,
                                          double indexPreviousMonth,
                                          const std::shared_ptr<HolidayCalendar>& /*calendar*/) {
    const int k = d.day();
    if (k == 10) return index;
    if (k > 10) {
        if (indexNextMonth < 0.0) ZUR_THROW("The index of the next month is needed but not set.");
        const date d1(d.year(), d.month(), 11);
        const date next = d1 + boost::gregorian::days(22);
        const date d2(next.year(), next.month(), 10);
        const long dist = (d2 - d1).days();
        ZUR_LOG(DEBUG) << "d: " << boost::gregorian::to_iso_string(d) << "   d2: " << boost::gregorian::to_iso_string(d2)
                       << "  d1: " << boost::gregorian::to_iso_string(d1) << "   dist: " << dist;
        return index + (k - 10) * (indexNextMonth - index) / static_cast<double>(dist);
    }
    if (indexPreviousMonth < 0.0) ZUR_THROW("The index of the previous month is needed but not set.");
    const date previous = date(d.year(), d.month(), 11) - boost::gregorian::days(12);
    const date d2(previous.year(), previous.month(), 11);
    const long dist = (d - d2).days();
    const date d3(d.year(), d.month(), 10);
    const long denom = (d3 - d2).days();
    ZUR_LOG(DEBUG) << "d: " << boost::gregorian::to_iso_string(d) << "   d2: " << boost::gregorian::to_iso_string(d2)
                   << "  d3: " << boost::gregorian::to_iso_string(d3) << "   dist: " << dist
                   << "  distDenom: " << denom;
    return indexPreviousMonth + (index - indexPreviousMonth) * static_cast<double>(dist) / static_cast<double>(denom);
}
bool InflationInterpolationJapan::needsIndexPreviousMonth(const date& d) const { return d.day() < 10; }
bool InflationInterpolationJapan::needsIndexNextMonth(const date& d) const { return d.day() > 10; }

}  // namespace Finance
}  // namespace Zureduzad
