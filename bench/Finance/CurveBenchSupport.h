// The market data the curve benchmarks share.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"

namespace TessrinBench {

inline const boost::posix_time::ptime kRef(boost::gregorian::date(2024, 1, 2));

// 30 nodes from one month to 40 years, log-linear in the discount factor, with
// the zero rate level + 1% * sqrt(t).
inline Zureduzad::Finance::DiscountCurve thirtyNodeCurve(const std::string& id, double level) {
    std::vector<boost::posix_time::ptime> dates;
    std::vector<double> dfs;
    const int months[] = {1,  2,  3,  6,  9,  12, 18, 24, 36, 48,  60,  72,  84,  96,  108,
                          120, 144, 168, 180, 204, 240, 264, 300, 324, 360, 384, 408, 432, 456, 480};
    for (int m : months) {
        const boost::posix_time::ptime d(kRef.date() + boost::gregorian::months(m));
        const double t = (d - kRef).hours() / (24.0 * 365.0);
        dates.push_back(d);
        dfs.push_back(std::exp(-(level + 0.01 * std::sqrt(t)) * t));
    }
    return Zureduzad::Finance::DiscountCurve(id, kRef, dates, dfs, Zureduzad::Finance::DayCounter::Act365Fixed);
}

}  // namespace TessrinBench
