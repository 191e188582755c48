// Daily conventions for a monthly published price index: the value that
// applies on a day from the index of the day's reference month and, where the
// convention needs them, those of the neighbouring months.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>

namespace Zureduzad {
namespace Finance {

class HolidayCalendar;

class InflationInterpolation {
public:
    enum Enum : std::int32_t { UNDEFINED = 0, CONSTANT = 1, GERMAN = 2, JAPAN = 3 };
    // Exact names; anything else raises "Error in Fancy Enum".
    static std::string toString(Enum e);
    static Enum fromString(const std::string& text);
};

class InflationIndexInterpolation {
public:
    // A new convention; raises for UNDEFINED, which has none.
    static std::shared_ptr<InflationIndexInterpolation> create(InflationInterpolation::Enum e);

    // An index that was not requested is passed as a negative number.
    virtual double value(const boost::gregorian::date& d, double index, double indexNextMonth,
                         double indexPreviousMonth, const std::shared_ptr<HolidayCalendar>& calendar) = 0;
    virtual bool needsHoliday() const { return false; }
    virtual bool needsIndexPreviousMonth(const boost::gregorian::date& d) const = 0;
    virtual bool needsIndexNextMonth(const boost::gregorian::date& d) const = 0;

protected:
    ~InflationIndexInterpolation() = default;
};

// The month's index on every day.
class InflationInterpolationConstant final : public InflationIndexInterpolation {
public:
    double value(const boost::gregorian::date& d, double index, double indexNextMonth, double indexPreviousMonth,
                 const std::shared_ptr<HolidayCalendar>& calendar) override;
    bool needsIndexPreviousMonth(const boost::gregorian::date& d) const override;
    bool needsIndexNextMonth(const boost::gregorian::date& d) const override;
};

// Linear in the day of the month towards the next month's index.
class InflationInterpolationGermany final : public InflationIndexInterpolation {
public:
    double value(const boost::gregorian::date& d, double index, double indexNextMonth, double indexPreviousMonth,
                 const std::shared_ptr<HolidayCalendar>& calendar) override;
    bool needsIndexPreviousMonth(const boost::gregorian::date& d) const override;
    bool needsIndexNextMonth(const boost::gregorian::date& d) const override;
};

// Linear between the tenth days of neighbouring months (anchored at the 11th
// of the earlier and the 10th of the later month).
class InflationInterpolationJapan final : public InflationIndexInterpolation {
public:
    double value(const boost::gregorian::date& d, double index, double indexNextMonth, double indexPreviousMonth,
                 const std::shared_ptr<HolidayCalendar>& calendar) override;
    bool needsIndexPreviousMonth(const boost::gregorian::date& d) const override;
    bool needsIndexNextMonth(const boost::gregorian::date& d) const override;
};

}  // namespace Finance
}  // namespace Zureduzad
