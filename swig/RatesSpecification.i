// Interest-rate products: swap legs, swaps, basis swaps, deposits, futures,
// caps and swaptions. Currencies, securitisation levels, day counters and
// option types cross as texts. Swaps, swaptions and caps can also be built
// from views of instrument tables (DataTable columns of text).
%{
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/CapSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "Utilities/DataTableView.h"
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

%shared_ptr(Zureduzad::Utilities::DataTableView)
%shared_ptr(Zureduzad::Finance::CapSpecification)
%shared_ptr(Zureduzad::Finance::SwaptionSpecification)
%shared_ptr(Zureduzad::Finance::IrSwapLegSpecification)
%shared_ptr(Zureduzad::Finance::IrFixedLegSpecification)
%shared_ptr(Zureduzad::Finance::IrFloatLegSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateSwapSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateBasisSwapSpecification)
%shared_ptr(Zureduzad::Finance::DepositSpecification)
%shared_ptr(Zureduzad::Finance::InterestRateFutureSpecification)

// The rows of a table that a table constructor reads: all of them, or the
// given rows in the given order.
namespace Zureduzad {
namespace Utilities {
%nodefaultctor DataTableView;
class DataTableView {
public:
    DataTableView(std::shared_ptr<const Zureduzad::Utilities::DataTable> table);
    size_t nRows() const;
    size_t nColumns() const;
};
%extend DataTableView {
    DataTableView(const std::shared_ptr<const Zureduzad::Utilities::DataTable>& table, const std::vector<int>& rows) {
        Zureduzad::Utilities::DataTableView::RowList rowList;
        for (const int row : rows) {
            ZUR_REQUIRE(row >= 0, "Row " << row << " lies outside the table");
            rowList.push_back(static_cast<std::uint64_t>(row));
        }
        return new Zureduzad::Utilities::DataTableView(table, rowList);
    }
}
}  // namespace Utilities
}  // namespace Zureduzad

namespace Zureduzad {
namespace Finance {

%nodefaultctor IrSwapLegSpecification;
class IrSwapLegSpecification {
public:
    // Id of the rate underlying; empty for a fixed leg.
    virtual std::string getUdlId() const;
};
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
    // From the specification table and the seven leg tables (None: absent).
    InterestRateSwapSpecification(
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& specification,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& legs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& fixedLegs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& floatLegs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& periods,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& fifth,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionals,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionalSchedules) {
        return new Zureduzad::Finance::InterestRateSwapSpecification(specification, legs, fixedLegs, floatLegs,
                                                                     periods, fifth, notionals, notionalSchedules);
    }
}

// Built from tables only.
%nodefaultctor SwaptionSpecification;
class SwaptionSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};
%extend SwaptionSpecification {
    SwaptionSpecification(
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& specification,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& swaption,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& swaptionPayments,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& exercises,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& legs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& fixedLegs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& floatLegs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& periods,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& fifth,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionals,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionalSchedules) {
        return new Zureduzad::Finance::SwaptionSpecification(specification, swaption, swaptionPayments, exercises,
                                                             legs, fixedLegs, floatLegs, periods, fifth, notionals,
                                                             notionalSchedules);
    }
}

// A cap or floor on a floating leg. Persisted only inside the cap pricer's
// data: saving it through BaseSpecification fails as an unregistered type.
%nodefaultctor CapSpecification;
class CapSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
    uint64_t getNumCaplets() const;
    double getStrike() const;
    const std::string& getOptionType() const;
    bool isLongPosition() const;
};
%extend CapSpecification {
    // optionType: "Call" (cap) or "Put" (floor), in any letter case.
    CapSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                     const std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification>& underlyingLeg,
                     const std::string& optionType, double strike, const std::string& holidays = "",
                     int exSettle = 0, int tradeSettle = 0, bool longPosition = true) {
        const auto level = rates_level(secLvl);
        const auto type = Zureduzad::Finance::OptionType::fromString(optionType);
        return new Zureduzad::Finance::CapSpecification(id, issuer, level, underlyingLeg, type, strike, holidays,
                                                        exSettle, tradeSettle, longPosition);
    }
    CapSpecification(
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& specification,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& legs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& floatLegs,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& periods,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& fifth,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& optionData,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionals,
        const std::shared_ptr<const Zureduzad::Utilities::DataTableView>& notionalSchedules) {
        return new Zureduzad::Finance::CapSpecification(specification, legs, floatLegs, periods, fifth, optionData,
                                                        notionals, notionalSchedules);
    }
}

// A proxy of BaseSpecification: the swap's pay and receive accessors do
// not apply to three legs, so the basis swap names its own. The legs come
// in the order of the C++ constructor, the received floating leg first, and
// may be passed by name.
%nodefaultctor InterestRateBasisSwapSpecification;
%feature("kwargs") InterestRateBasisSwapSpecification::InterestRateBasisSwapSpecification;
class InterestRateBasisSwapSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
    std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification> getPayLeg() const;
    std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification> getReceiveLeg() const;
    std::shared_ptr<const Zureduzad::Finance::IrFixedLegSpecification> getSpreadLeg() const;
};
%extend InterestRateBasisSwapSpecification {
    InterestRateBasisSwapSpecification(
        const std::string& id, const std::string& issuer, const std::string& secLvl, const std::string& curr,
        const ptime& expiry, const std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification>& receiveLeg,
        const std::shared_ptr<const Zureduzad::Finance::IrFloatLegSpecification>& payLeg,
        const std::shared_ptr<const Zureduzad::Finance::IrFixedLegSpecification>& spreadLeg,
        const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const auto level = rates_level(secLvl);
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::InterestRateBasisSwapSpecification(
            id, issuer, level, currency, expiry, receiveLeg, payLeg, spreadLeg, holidays, exSettle, tradeSettle);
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
                                    const std::string& secLvlStr, const Zureduzad::Finance::Currency& currStr, const std::string& udlId,
                                    const ptime& expiry, double notional, const ptime& startDate,
                                    const ptime& endDate, const std::string& dc, const std::string& holidays = "",
                                    int exSettle = 0, int tradeSettle = 0) {
        // The level crosses as its text ("NONE", "SENIOR_SECURED", ...), the one form Python can make.
        const auto level = rates_level(secLvlStr);
        const auto dayCounter = Zureduzad::Finance::DayCounter::fromString(dc);
        return new Zureduzad::Finance::InterestRateFutureSpecification(id, issuer, level, currStr, udlId, expiry,
                                                                       notional, startDate, endDate, dayCounter,
                                                                       holidays, exSettle, tradeSettle);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
