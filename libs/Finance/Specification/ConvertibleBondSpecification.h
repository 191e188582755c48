// A bond that can be exchanged for shares of an equity underlying during
// conversion windows, with optional call and put windows. It shares its bond
// and is restated as a single-underlying barrier product for the equity
// pricers: bond cash flows before expiry become rebates, the cash flow at
// expiry the final payoff, the rights exercise windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/BondSpecification.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurve;

class ConvertibleBondSpecification : public BaseSpecification {
public:
    // Exchange of the bond for ratio shares during [start, end]; a reverse
    // conversion delivers the shares the other way.
    struct Conversion {
        Conversion() = default;
        Conversion(bool reverse_, double ratio_, const boost::posix_time::ptime& start_,
                   const boost::posix_time::ptime& end_)
            : ratio(ratio_), reverse(reverse_), start(start_), end(end_) {}
        double ratio = 0.0;
        bool reverse = false;
        boost::posix_time::ptime start;
        boost::posix_time::ptime end;
    };
    // Issuer call (true) or holder put (false) at strike during [start, end].
    struct CallPut {
        CallPut() = default;
        CallPut(bool call_, double strike_, const boost::posix_time::ptime& start_,
                const boost::posix_time::ptime& end_)
            : call(call_), strike(strike_), start(start_), end(end_) {}
        bool call = false;
        double strike = 0.0;
        boost::posix_time::ptime start;
        boost::posix_time::ptime end;
    };

    // Takes expiry, issuer, currency, level, holidays and settlement lags from
    // the bond (which must be given); product type "OTHER", one underlying id.
    ConvertibleBondSpecification(const std::string& id, const std::string& udlId,
                                 const std::shared_ptr<const BondSpecification>& bondSpecification,
                                 const std::vector<Conversion>& conversions, const std::vector<CallPut>& callsPuts);

    std::string getClassName() const override { return "ConvertibleBondSpecification"; }

    const std::shared_ptr<const BondSpecification>& getBondSpecification() const { return bondSpecification_; }
    const std::vector<Conversion>& getConversions() const { return conversions_; }
    const std::vector<CallPut>& getCallsPuts() const { return callsPuts_; }

    // The barrier restatement of the bond's cash flows after its issue date
    // (coupons, floating ones projected on fwdCurve with fixedRate for a
    // coupon fixed before the issue date, amortisations and the redemption).
    // A floating-rate bond needs fwdCurve.
    std::shared_ptr<const BarrierSpecification> convertToBarrierSpecification(
        const std::shared_ptr<const DiscountCurve>& fwdCurve = nullptr, double fixedRate = 0.0) const;

    // The barrier restatement from given cash flows (amounts in currency, paired
    // with dates): amounts on one date are added; the sum at expiry is the
    // final payoff, every other date a rebate barrier on that day; conversions
    // (LongStock, or ShortStock when reverse) and then calls (ShortRebate) and
    // puts (Rebate) become exercise windows. Product type "BARRIER_OTHER".
    std::shared_ptr<const BarrierSpecification> restateAsBarrierSpecification(
        const std::vector<double>& amounts, const std::vector<boost::posix_time::ptime>& dates) const;

private:
    std::shared_ptr<const BondSpecification> bondSpecification_;
    std::vector<Conversion> conversions_;
    std::vector<CallPut> callsPuts_;
};

}  // namespace Finance
}  // namespace Zureduzad
