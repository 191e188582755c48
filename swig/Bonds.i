// Bonds and their coupons: coupon descriptions, fixed, floating, amortising,
// callable, inflation-linked and convertible bonds. Levels, currencies, day
// counters, coupon frequencies and roll conventions cross as texts; coupon
// dates and rates, floating periods and call schedules as plain lists.
%{
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CallableBondSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"
#include "Finance/Specification/InflationLinkedBondSpecification.h"
#include "Utilities/Exception.h"

namespace {

namespace ZF = Zureduzad::Finance;

// Fixed coupons paired by position; every date needs a rate.
ZF::BondSpecification::FixedCoupons bonds_fixedCoupons(const std::vector<ptime>& dates,
                                                       const std::vector<double>& rates) {
    if (rates.size() < dates.size())
        ZUR_THROW("BondSpecification: " << rates.size() << " fixed coupons for " << dates.size()
                                        << " fixed coupon dates, one coupon per date needed!");
    ZF::BondSpecification::FixedCoupons coupons;
    for (std::size_t i = 0; i < dates.size(); ++i) coupons.emplace_back(dates[i], rates[i]);
    return coupons;
}

// The schedule forms' coupon schedule from issue date to expiry; parses the
// frequency code, then the roll convention, and checks the dates, naming the
// bond `id`.
ZF::ScheduleSpecification bonds_schedule(const std::string& id, const ptime& issueDate, const ptime& expiry,
                                         const std::string& couponFreq, const std::string& rollConvention) {
    const Zureduzad::Utilities::Period period(Zureduzad::Utilities::Period::fromString(couponFreq));
    const ZF::RollConvention roll(ZF::RollConvention::fromString(rollConvention));
    return ZF::BondSpecification::forwardSchedule(id, issueDate, expiry, period, roll);
}

ZF::BondSpecification* bonds_explicit(const std::string& id, const std::string& issuer, const std::string& secLvl,
                                      const std::string& curr, const ptime& expiry, const ptime& issueDate,
                                      double notional, const std::string& dc,
                                      const std::vector<ptime>& fixedCouponDates,
                                      const std::vector<double>& fixedCoupons,
                                      const std::string& floatingRateUnderlying,
                                      const std::vector<ptime>& floatingPeriods, const std::vector<double>& spreads,
                                      const std::string& holidays, const std::vector<double>& amortizationFactors) {
    const ZF::SecuritizationLevel level(ZF::SecuritizationLevel::fromString(secLvl));
    const ZF::Currency currency(curr);
    const auto coupons = bonds_fixedCoupons(fixedCouponDates, fixedCoupons);
    const auto dayCounter = ZF::DayCounter::fromString(dc);
    return new ZF::BondSpecification(id, issuer, level, currency, expiry, issueDate, notional, dayCounter, coupons,
                                     floatingRateUnderlying, floatingPeriods, spreads, {}, {}, holidays, 0, 0, {},
                                     amortizationFactors);
}

}  // namespace
%}

%shared_ptr(Zureduzad::Finance::BondSpecification)
%shared_ptr(Zureduzad::Finance::CallableBondSpecification)
%shared_ptr(Zureduzad::Finance::InflationLinkedBondSpecification)
%shared_ptr(Zureduzad::Finance::ConvertibleBondSpecification)

// The two records of a convertible are plain values; Python names them after
// the class that nests them.
%{
typedef Zureduzad::Finance::ConvertibleBondSpecification::Conversion ConvertibleBondSpecification_Conversion;
typedef Zureduzad::Finance::ConvertibleBondSpecification::CallPut ConvertibleBondSpecification_CallPut;
%}
class ConvertibleBondSpecification_Conversion {
public:
    ConvertibleBondSpecification_Conversion(bool reverse, double ratio, const ptime& start, const ptime& end);
};
class ConvertibleBondSpecification_CallPut {
public:
    ConvertibleBondSpecification_CallPut(bool call, double strike, const ptime& start, const ptime& end);
};
%template(vectorConversion) std::vector<ConvertibleBondSpecification_Conversion>;
%template(vectorCallPut) std::vector<ConvertibleBondSpecification_CallPut>;

namespace Zureduzad {
namespace Finance {

%nodefaultctor CouponDescription;
class CouponDescription {
public:
    bool isFixedCoupon() const;
    const std::string& getFixingUdl() const;
    ptime getPaymentDate() const;
    ptime getFixingDate() const;
    double getCashflowFixedCoupon() const;
    double getCashflowSpread() const;
    double getCashflowFloatCoupon(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& fwdCurve,
                                  double lastFixing) const;
    ptime getAccrualStart() const;
    ptime getAccruelEnd() const;
    double getAccrualPeriod() const;
    ptime getFloatingStart() const;
    ptime getFloatingEnd() const;
    double getFloatingCap() const;
    double getFloatingFloor() const;
    double getFixedCoupon() const;
};
%extend CouponDescription {
    CouponDescription(const ptime& accrualStart, const ptime& accrualEnd, const ptime& paymentDate,
                      const std::string& dc, double anualizedFixedCoupon, const ptime& fixingDate = ptime(),
                      const ptime& floatingPeriodStart = ptime(), const ptime& floatingPeriodEnd = ptime(),
                      double floatingSpread = 0.0, double floatingRateCap = 1e10, double floatingRateFloor = -1e10,
                      const std::string& floatingFixingUdl = "") {
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::CouponDescription(accrualStart, accrualEnd, paymentDate, dayCounter,
                                                         anualizedFixedCoupon, fixingDate, floatingPeriodStart,
                                                         floatingPeriodEnd, floatingSpread, floatingRateCap,
                                                         floatingRateFloor, floatingFixingUdl);
    }
}

}  // namespace Finance
}  // namespace Zureduzad

// Coupons are copied into the list and into a bond; a schedule read back
// comes as a tuple of coupon proxies.
%template(vectorCouponDescription) std::vector<Zureduzad::Finance::CouponDescription>;

namespace Zureduzad {
namespace Finance {

%nodefaultctor BondSpecification;
class BondSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
    std::vector<Zureduzad::Finance::CouponDescription> getCouponSchedule() const;
    double getNotional() const;
    bool hasFloat() const;
    const std::string& getFloatingRateUnderlying() const;
};
%extend BondSpecification {
    // Explicit fixed coupons (paired by position with their rates) and floating periods.
    BondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                      const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                      const std::string& dc, const std::vector<ptime>& fixedCouponDates,
                      const std::vector<double>& fixedCoupons, const std::string& floatingRateUnderlying,
                      const std::vector<ptime>& floatingPeriods, const std::vector<double>& spreads,
                      const std::string& holidays = "") {
        return bonds_explicit(id, issuer, secLvl, curr, expiry, issueDate, notional, dc, fixedCouponDates,
                              fixedCoupons, floatingRateUnderlying, floatingPeriods, spreads, holidays, {});
    }
    // Amortising: the first notional is the bond's, each coupon's factor its
    // notional over the first.
    BondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                      const std::string& curr, const ptime& expiry, const ptime& issueDate,
                      const std::vector<double>& notional, const std::string& dc,
                      const std::vector<ptime>& fixedCouponDates, const std::vector<double>& fixedCoupons,
                      const std::string& floatingRateUnderlying, const std::vector<ptime>& floatingPeriods,
                      const std::vector<double>& spreads, const std::string& holidays = "") {
        if (notional.empty()) ZUR_THROW("BondSpecification: the list of notionals must not be empty!");
        std::vector<double> factors;
        for (double n : notional) factors.push_back(n / notional.front());
        return bonds_explicit(id, issuer, secLvl, curr, expiry, issueDate, notional.front(), dc, fixedCouponDates,
                              fixedCoupons, floatingRateUnderlying, floatingPeriods, spreads, holidays, factors);
    }
    // Fixed coupons on the forward schedule from issue date to expiry.
    BondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                      const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                      const std::string& dc, const std::string& couponFreq, double coupon,
                      const std::string& rollConvention = "Following", const std::string& holidays = "") {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto schedule = bonds_schedule(id, issueDate, expiry, couponFreq, rollConvention);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::BondSpecification(id, issuer, level, currency, expiry, issueDate, notional,
                                                         coupon, schedule, dayCounter, holidays, 0, 0, {});
    }
    // Floating coupons on the same schedule, fixed at each period start, unbounded.
    BondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                      const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                      const std::string& dc, const std::string& couponFreq, const std::string& floatingRateUnderlying,
                      double spread, const std::string& rollConvention = "Following",
                      const std::string& holidays = "") {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto schedule = bonds_schedule(id, issueDate, expiry, couponFreq, rollConvention);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::BondSpecification(id, issuer, level, currency, expiry, issueDate, notional,
                                                         dayCounter, schedule, floatingRateUnderlying, spread, 1e10,
                                                         -1e10, holidays, 0, 0, {});
    }
}

%nodefaultctor CallableBondSpecification;
class CallableBondSpecification : public BondSpecification {
public:
    virtual std::string getClassName() const;
};
%extend CallableBondSpecification {
    // Calls without prices are at par (1 per unit of notional).
    CallableBondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                              const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                              const std::string& dc, const std::vector<ptime>& fixedCouponDates,
                              const std::vector<double>& fixedCoupons, const std::string& floatingRateUnderlying,
                              const std::vector<ptime>& floatingPeriods, const std::vector<ptime>& callDates,
                              const std::vector<double>& callPrices, const std::vector<double>& spreads,
                              const std::vector<double>& floatingRateCaps,
                              const std::vector<double>& floatingRateFloors, const std::string& holidays = "") {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto coupons = bonds_fixedCoupons(fixedCouponDates, fixedCoupons);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::CallableBondSpecification(
            id, issuer, level, currency, expiry, issueDate, notional, dayCounter, coupons, floatingRateUnderlying,
            floatingPeriods, callDates, callPrices, spreads, floatingRateCaps, floatingRateFloors, holidays);
    }
    // Callable at par on every coupon payment date.
    CallableBondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                              const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                              const std::string& dc, const std::string& couponFreq, double coupon,
                              const std::string& rollConvention = "Following", const std::string& holidays = "") {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto schedule = bonds_schedule(id, issueDate, expiry, couponFreq, rollConvention);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::CallableBondSpecification(id, issuer, level, currency, expiry, issueDate,
                                                                 notional, dayCounter, schedule.tenor_, coupon,
                                                                 schedule.rollConvention_, holidays);
    }
    // Callable at par on every fixing date before expiry.
    CallableBondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                              const std::string& curr, const ptime& expiry, const ptime& issueDate, double notional,
                              const std::string& dc, const std::string& couponFreq,
                              const std::string& floatingRateUnderlying, double spread, double floatingRateCap,
                              double floatingRateFloor, const std::string& rollConvention = "Following",
                              const std::string& holidays = "") {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto schedule = bonds_schedule(id, issueDate, expiry, couponFreq, rollConvention);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::CallableBondSpecification(
            id, issuer, level, currency, expiry, issueDate, notional, dayCounter, schedule.tenor_,
            floatingRateUnderlying, spread, floatingRateCap, floatingRateFloor, schedule.rollConvention_, holidays);
    }
}

%nodefaultctor InflationLinkedBondSpecification;
class InflationLinkedBondSpecification : public BondSpecification {
public:
    virtual std::string getClassName() const;
    unsigned int getInflationLag() const;
    const std::string& getInflationInterpolation() const;
    const std::string& getInflationIndex() const;
    ptime getReferenceInflationIndexDate() const;
    bool getDeflationProtection() const;
};
%extend InflationLinkedBondSpecification {
    InflationLinkedBondSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                                     const std::string& curr, const ptime& issueDate, const ptime& expiry,
                                     double notional,
                                     const std::vector<Zureduzad::Finance::CouponDescription>& coupons,
                                     unsigned int inflationLag, const std::string& inflationInterpolation,
                                     const std::string& inflationIndex, bool deflationProtection = false,
                                     const ptime& referenceInflationIndexDate = ptime(), int exSettle = 0,
                                     int tradeSettle = 0) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::InflationLinkedBondSpecification(
            id, issuer, level, currency, issueDate, expiry, notional, coupons, inflationLag, inflationInterpolation,
            inflationIndex, deflationProtection, referenceInflationIndexDate, exSettle, tradeSettle, {});
    }
}

%nodefaultctor ConvertibleBondSpecification;
class ConvertibleBondSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};
%extend ConvertibleBondSpecification {
    ConvertibleBondSpecification(const std::string& id, const std::string& udlId,
                                 const std::shared_ptr<const Zureduzad::Finance::BondSpecification>& bondSpecification,
                                 const std::vector<ConvertibleBondSpecification_Conversion>& conversions,
                                 const std::vector<ConvertibleBondSpecification_CallPut>& callsPuts) {
        return new Zureduzad::Finance::ConvertibleBondSpecification(id, udlId, bondSpecification, conversions,
                                                                    callsPuts);
    }
    // The barrier restatement of the bond's own cash flows (None: no forward
    // curve, which a floating-rate bond needs).
    std::shared_ptr<Zureduzad::Finance::BarrierSpecification> convertToBarrierSpecification() const {
        return std::const_pointer_cast<Zureduzad::Finance::BarrierSpecification>(
            $self->convertToBarrierSpecification(nullptr, 0.0));
    }
    std::shared_ptr<Zureduzad::Finance::BarrierSpecification> convertToBarrierSpecification(
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& fwdCurve, double fixedRate = 0.) const {
        return std::const_pointer_cast<Zureduzad::Finance::BarrierSpecification>(
            $self->convertToBarrierSpecification(fwdCurve, fixedRate));
    }
}

}  // namespace Finance
}  // namespace Zureduzad
