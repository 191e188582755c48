// Interest-rate products: swap legs, swaps, basis swaps, deposits and futures.
// Currencies, securitisation levels and day counters cross as texts.
%{
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"
#include "Finance/Specification/InterestRateFutureSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/RateConventions.h"

namespace {

Zureduzad::Finance::SecuritizationLevel rates_level(const std::string& text) {
    return Zureduzad::Finance::SecuritizationLevel::fromString(text);
}

}  // namespace
%}

// The future's securitisation level crosses as an opaque object.
namespace Zureduzad {
namespace Finance {
%nodefaultctor SecuritizationLevel;
class SecuritizationLevel {};
}  // namespace Finance
}  // namespace Zureduzad

%shared_ptr(Zureduzad::Finance::IrSwapLegSpecification)
%shared_ptr(Zureduzad::Finance::IrFixedLegSpecification)
%shared_ptr(Zureduzad::Finance::IrFloatLegSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateSwapSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateBasisSwapSpecification)
%shared_ptr(Zureduzad::Finance::DepositSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateFutureSpecification)

namespace Zureduzad {
namespace Finance {

%nodefaultctor IrSwapLegSpecification;
class IrSwapLegSpecification {};
%extend IrSwapLegSpecification {
    // The leg type by name: "FIXED", "FLOAT" or "OIS".
    std::string getType() const { return Zureduzad::Finance::IrLegType::toString($self->getType()); }
}

%nodefaultctor IrFixedLegSpecification;
class IrFixedLegSpecification : public IrSwapLegSpecification {};
%extend IrFixedLegSpecification {
    IrFixedLegSpecification(double rate, const std::vector<double>& notionals, const std::vector<ptime>& startDates,
                            const std::vector<ptime>& endDates, const std::vector<ptime>& payDates,
                            const std::string& cur, const std::string& dc) {
        const Zureduzad::Finance::Currency currency(cur);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::IrFixedLegSpecification(rate, Zureduzad::Finance::RateConventions::notionalFromAmounts(notionals), startDates,
                                                               endDates, payDates, currency, dayCounter);
    }
}

%nodefaultctor IrFloatLegSpecification;
class IrFloatLegSpecification : public IrSwapLegSpecification {};
%extend IrFloatLegSpecification {
    // The rate runs over the accrual period, on the accrual day counter; no fixing id.
    IrFloatLegSpecification(const std::vector<double>& notionals, const std::vector<ptime>& resetDates,
                            const std::vector<ptime>& startDates, const std::vector<ptime>& endDates,
                            const std::vector<ptime>& payDates, const std::string& cur, const std::string& udlId,
                            const std::string& dc, double spread = 0.0) {
        const auto notional = Zureduzad::Finance::RateConventions::notionalFromAmounts(notionals);
        const Zureduzad::Finance::Currency currency(cur);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::IrFloatLegSpecification(notional, resetDates, startDates, endDates, startDates,
                                                               endDates, payDates, currency, udlId, "", dayCounter,
                                                               dayCounter, spread);
    }
}

%nodefaultctor InterestRateSwapSpecification;
class InterestRateSwapSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
    std::shared_ptr<const Zureduzad::Finance::IrSwapLegSpecification> getPayLeg() const;
    std::shared_ptr<const Zureduzad::Finance::IrSwapLegSpecification> getReceiveLeg() const;
};
%extend InterestRateSwapSpecification {
    InterestRateSwapSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                                  const std::string& curr, const ptime& expiry,
                                  const std::shared_ptr<const Zureduzad::Finance::IrSwapLegSpecification>& payLeg,
                                  const std::shared_ptr<const Zureduzad::Finance::IrSwapLegSpecification>& receiveLeg,
                                  const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const auto level = rates_level(secLvl);
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::InterestRateSwapSpecification(id, issuer, level, currency, expiry, payLeg,
                                                                     receiveLeg, holidays, exSettle, tradeSettle);
    }
}

// A proxy of BaseSpecification only: the swap's pay and receive accessors
// do not apply to three legs.
%nodefaultctor InterestRateBasisSwapSpecification;
class InterestRateBasisSwapSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};
%extend InterestRateBasisSwapSpecification {
    InterestRateBasisSwapSpecification(
        const std::string& id, const std::string& issuer, const std::string& secLvl, const std::string& curr,
        const ptime& expiry, const std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification>& payLeg,
        const std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification>& receiveLeg,
        const std::shared_ptr<const Zureduzad::Finance::IrFixedLegSpecification>& spreadLeg,
        const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const auto level = rates_level(secLvl);
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::InterestRateBasisSwapSpecification(
            id, issuer, level, currency, expiry, payLeg, receiveLeg, spreadLeg, holidays, exSettle, tradeSettle);
    }
}

%nodefaultctor DepositSpecification;
class DepositSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};
%extend DepositSpecification {
    DepositSpecification(const std::string& id, const std::string& issuer, const std::string& secLvlStr,
                         const std::string& currStr, const ptime& issueDate, const ptime& startDate,
                         const ptime& expiry, double notional, double rate, const std::string& dc,
                         const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const auto level = rates_level(secLvlStr);
        const Zureduzad::Finance::Currency currency(currStr);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::DepositSpecification(id, issuer, level, currency, issueDate, startDate, expiry,
                                                            notional, rate, dayCounter, holidays, exSettle,
                                                            tradeSettle);
    }
}

%nodefaultctor InterestRateFutureSpecification;
class InterestRateFutureSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};
%extend InterestRateFutureSpecification {
    InterestRateFutureSpecification(const std::string& id, const std::string& issuer,
                                    const Zureduzad::Finance::SecuritizationLevel& secLvlStr,
                                    const Zureduzad::Finance::Currency& currStr, const std::string& udlId,
                                    const ptime& expiry, double notional, const ptime& startDate,
                                    const ptime& endDate, const std::string& dc, const std::string& holidays = "",
                                    int exSettle = 0, int tradeSettle = 0) {
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::InterestRateFutureSpecification(id, issuer, secLvlStr, currStr, udlId, expiry,
                                                                       notional, startDate, endDate, dayCounter,
                                                                       holidays, exSettle, tradeSettle);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
