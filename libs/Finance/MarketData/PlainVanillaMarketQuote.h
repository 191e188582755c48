// One quoted vanilla option as a flat record: the quote table's reference
// date, call or put, exercise style, strike, expiry, bid and ask prices and
// their implied volatilities (-1.0 where none is given).
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Finance {

struct PlainVanillaMarketQuote {
    // Dates not-a-date-time, a European call, -1.0 in every number.
    PlainVanillaMarketQuote();

    boost::posix_time::ptime refDate;
    bool isCall;
    bool isEuropean;
    double strike;
    boost::posix_time::ptime expiry;
    double bid;
    double ask;
    double bidIV;
    double askIV;
};

}  // namespace Finance
}  // namespace Zureduzad
