// The host's source of spots: reference spots by underlying key, FX spots by
// currency pair and spot histories. The library defines no implementation;
// Python hosts derive from it.
#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Finance {

class SpotInterface {
public:
    virtual ~SpotInterface();

    // The observations of the underlying from `from` to `to`, dates and
    // values index-aligned. Raises unless the host provides histories.
    virtual void getTimeSeries(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& values,
                               const std::string& udlKey, const boost::posix_time::ptime& from,
                               const boost::posix_time::ptime& to) const;
    // The spot of the underlying at the time stamp; a negative value means
    // that there is none.
    virtual double getReferenceSpot(const std::string& udlKey, const boost::posix_time::ptime& timeStamp) const = 0;
    // Units of quoteCurr per unit of baseCurr at the time stamp; -1.0 (the
    // default) means that the source has no FX spot for the pair.
    virtual double getReferenceFxSpot(const std::string& baseCurr, const std::string& quoteCurr,
                                      const boost::posix_time::ptime& timeStamp) const;
};

}  // namespace Finance
}  // namespace Zureduzad
