// Expected values of a monthly price index, one per month (held at the month
// end), read on a given day under a daily interpolation convention.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/InflationIndexInterpolation.h"

namespace Zureduzad {
namespace Finance {

class InflationIndexForwardCurve : public DatedCurve {
public:
    // Archive target only.
    InflationIndexForwardCurve();
    // Each date is moved to the end of its month (two dates in one month are
    // refused); the convention name must be one of InflationInterpolation and
    // the index levels positive finite numbers.
    InflationIndexForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
                               const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values,
                               const std::string& inflationInterp = "UNDEFINED");
    ~InflationIndexForwardCurve() override;

    std::string getClassName() const override;

    // The last day of the month at 23:59:59.
    static boost::posix_time::ptime getEOM(const boost::posix_time::ptime& dateTime);
    static std::vector<boost::posix_time::ptime> getEOM(const std::vector<boost::posix_time::ptime>& dateTimes);

    // The index on the day of date under the named convention; refDate must
    // be the curve's reference date.
    double value(const boost::posix_time::ptime& refDate, const boost::posix_time::ptime& date,
                 const std::string& inflationInterp) const;
    // The same under the curve's stored convention.
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& dates) const override;
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dc, const Numerics::Grid::Grid1D& grid) const override;

    std::string getInterpolationMethod() const { return inflationInterp_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("DatedCurve", cereal::base_class<DatedCurve>(this)), CEREAL_NVP(inflationInterp_));
        if (Archive::is_loading::value) checkCurve();
    }

protected:
    // Raises unless inflationInterp_ names an InflationInterpolation and every
    // index level is a positive finite number (a price index of 0 or below
    // prices an inflation-linked bond at 0 or below). Made and read.
    void checkCurve() const;

    std::string inflationInterp_;
};

}  // namespace Finance
}  // namespace Zureduzad
