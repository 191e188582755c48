// A European swaption that a short-rate model is fitted to, resolved from the
// conventions of a swap index: its plain terms (expiry, side, strike,
// floating tenor, swap length) and the schedule of the underlying swap as
// fixed coupons by payment date and floating accrual periods. Prices are
// quoted through a normal (Bachelier) volatility; the implied normal
// volatility of a price is searched between minVola_ and maxVola_.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/map.hpp>

#include "Finance/Definition/Period.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class CalibrationSwaption {
public:
    typedef std::map<boost::posix_time::ptime, double> FixedCashflows;
    typedef std::map<boost::posix_time::ptime, boost::posix_time::ptime> FloatPeriods;

    // Archive constructor: no expiry, zero tenors, empty schedule.
    CalibrationSwaption();
    CalibrationSwaption(const boost::posix_time::ptime& expiry, bool payer, double swapRate,
                        const Utilities::Period& floatFreq, const Utilities::Period& swapLength,
                        const FixedCashflows& fixedCashflows, const FloatPeriods& floatPeriods);

    // The swaption expiring swaptionExpiry after the calendar date of
    // valuationDate (moved past the index's holidays) on a swap of
    // swapLength that starts on the expiry date, on the index's conventions,
    // struck at swapRate.
    static std::shared_ptr<CalibrationSwaption> createSwaption(const boost::posix_time::ptime& valuationDate,
                                                               const SwapIndex& swapIndex, bool payer,
                                                               const Utilities::Period& swaptionExpiry,
                                                               const Utilities::Period& swapLength, double swapRate);

    // Price per unit notional for the normal volatility vola, with the
    // forward swap rate and annuity of swapCurve (whose index conventions
    // define the underlying swap). The side is that of `payer`, not payer_.
    double calcPrice(const boost::posix_time::ptime& valuationDate, bool payer, double vola,
                     const std::shared_ptr<const DiscountCurve>& discountCurve,
                     std::shared_ptr<const SwapCurve>& swapCurve) const;
    // The normal volatility in [minVola_, maxVola_] whose price is `price`. A
    // price outside what the bracket spans gives the nearer end, and a WARNING
    // record says so.
    double calcImpliedVola(const boost::posix_time::ptime& valuationDate, bool payer, double price,
                           const std::shared_ptr<const DiscountCurve>& discountCurve,
                           std::shared_ptr<const SwapCurve>& swapCurve) const;
    // The same, telling through outOfBracket whether the price lay outside
    // the bracket and the end was returned.
    double calcImpliedVola(const boost::posix_time::ptime& valuationDate, bool payer, double price,
                           const std::shared_ptr<const DiscountCurve>& discountCurve,
                           std::shared_ptr<const SwapCurve>& swapCurve, bool& outOfBracket) const;

    // The end of the underlying swap: the end of its last floating period
    // (the expiry without floating periods).
    boost::posix_time::ptime getSwapEndDate() const;

    // A tenor as text, its non-zero parts in the order years, months, days
    // ("6M", "1Y6M", "0D" for a zero tenor).
    static std::string tenorText(const Utilities::Period& tenor);

    boost::posix_time::ptime expiry_;
    bool payer_;
    double swapRate_;
    Utilities::Period floatFreq_;
    Utilities::Period swapLength_;
    FixedCashflows fixedCashflows_;
    FloatPeriods floatPeriods_;
    // Bracket of the implied-volatility search; fixed, not persisted.
    double minVola_;
    double maxVola_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(expiry_), CEREAL_NVP(payer_), CEREAL_NVP(swapRate_), CEREAL_NVP(floatFreq_),
           CEREAL_NVP(swapLength_), CEREAL_NVP(fixedCashflows_), CEREAL_NVP(floatPeriods_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CalibrationSwaption, 0)
