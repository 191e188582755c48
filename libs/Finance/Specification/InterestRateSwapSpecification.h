// A swap as an ordered list of legs, each marked as paid (true) or received
// (false) by the holder. The legs carry the schedules, notionals and rates; the
// swap answers which leg is paid and which received, which is fixed and which
// floating, which underlyings its floating legs fix on and when.
//
// Its constructor from the swap and leg tables lives in
// SwapTableConstructors.cpp; the other members in
// InterestRateSwapSpecification.cpp.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapSpecification : public BaseSpecification {
public:
    typedef std::shared_ptr<const IrSwapLegSpecification> LegPtr;
    typedef std::pair<bool, LegPtr> Leg;
    typedef std::vector<Leg> Legs;
    typedef std::shared_ptr<const Utilities::DataTableView> TablePtr;

    // Archive constructor: no legs.
    InterestRateSwapSpecification();
    // Two legs: the pay leg (flag true) first, then the receive leg (flag false); neither may be empty.
    InterestRateSwapSpecification(const std::string& id, const std::string& issuer,
                                  const SecuritizationLevel& secLvl, const Currency& currency,
                                  const boost::posix_time::ptime& expiry, const LegPtr& payLeg,
                                  const LegPtr& receiveLeg, const std::string& holidays, int exSettle,
                                  int tradeSettle);
    // Any list of (pay flag, leg); the legs must not be empty.
    InterestRateSwapSpecification(const std::string& id, const std::string& issuer,
                                  const SecuritizationLevel& secLvl, const Currency& currency,
                                  const boost::posix_time::ptime& expiry, Legs legs, const std::string& holidays,
                                  int exSettle, int tradeSettle);

    // From tables: id and currency from the first row of the specification
    // table, one leg per row of the legs table (built by
    // IrSwapLegSpecification::buildLeg from the seven leg tables, paid when
    // its "pay" cell reads 1), expiring at the latest payment of its legs.
    InterestRateSwapSpecification(const TablePtr& specification, const TablePtr& legs, const TablePtr& fixedLegs,
                                  const TablePtr& floatLegs, const TablePtr& periods, const TablePtr& fifth,
                                  const TablePtr& notionals, const TablePtr& notionalSchedules);
    // A fixed leg against a floating (FLOAT) or overnight-index (OIS) leg,
    // both starting on the spot date: the trade date moved by the spot lag in
    // business days of the first calendar. The first calendar also generates
    // both legs' periods; the second rolls the floating leg's rate dates. The
    // lags serve the OIS leg only.
    static std::shared_ptr<InterestRateSwapSpecification> makeSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::gregorian::date& tradeDate, int spotLag,
        const Utilities::Period& tenor, double notional, double fixedRate, const std::string& indexId,
        const std::string& fixingId, const std::shared_ptr<const HolidayCalendar>& calendar1,
        const std::shared_ptr<const HolidayCalendar>& calendar2, const Utilities::Period& fixedPeriod,
        DayCounter::Type fixedDc, const RollConvention& fixedRoll, IrLegType::Type floatLegType,
        const Utilities::Period& floatPeriod, DayCounter::Type floatDc, const RollConvention& floatRoll,
        const Utilities::Period& ratePeriod, DayCounter::Type rateDc, const RollConvention& rateRoll,
        int fixingLag, int paymentLag, bool payFixed);

    // A cross-currency swap of two floating legs from the spot date: the first
    // in the first currency with notional exchanges, the second in the second
    // currency on a resetting notional in the first currency, with the spread.
    // The fixing lags have no effect.
    static std::shared_ptr<InterestRateSwapSpecification> makeCCSSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::gregorian::date& tradeDate, int spotLag,
        const Utilities::Period& tenor, const std::shared_ptr<const HolidayCalendar>& spotCalendar, double notional,
        const Currency& currency1, const std::string& indexId1,
        const std::shared_ptr<const HolidayCalendar>& resetCalendar1, const Utilities::Period& payPeriod1,
        DayCounter::Type payDc1, const RollConvention& payRoll1, const Utilities::Period& ratePeriod1,
        DayCounter::Type rateDc1, const RollConvention& rateRoll1, int fixingLag1, const Currency& currency2,
        const std::string& indexId2, const std::shared_ptr<const HolidayCalendar>& resetCalendar2, double spread,
        const Utilities::Period& payPeriod2, DayCounter::Type payDc2, const RollConvention& payRoll2,
        const Utilities::Period& ratePeriod2, DayCounter::Type rateDc2, const RollConvention& rateRoll2,
        int fixingLag2, bool resetting, bool payFirst);

    std::string getClassName() const override { return "InterestRateSwapSpecification"; }

    // Fixings of udlId up to date (included), ascending and without repeats.
    void getFixingDates(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date,
                        const std::string& udlId) const override;
    using BaseSpecification::getFixingDates;

    // With exactly two legs of different flags: the paid, the received leg.
    LegPtr getPayLeg() const;
    LegPtr getReceiveLeg() const;
    // With exactly two legs, one FIXED and the other FLOAT or OIS: the fixed, the other leg.
    std::shared_ptr<const IrFixedLegSpecification> getFixedLeg() const;
    LegPtr getFloatLeg() const;

    const Legs& getLegs() const { return legs_; }

    // Underlying id -> fixing id of all legs; raises when two legs disagree on a fixing id.
    static std::map<std::string, std::string> collectUnderlyings(Legs legs);
    // The latest payment of the legs: coupon payment dates and notional
    // exchange dates; not-a-date-time without legs.
    static boost::posix_time::ptime latestPayment(const Legs& legs);
    // The later of the expiry and the latest payment of the legs: a swap
    // whose expiry is its last accrual end (the convention factories') is not
    // over before its last payment.
    boost::posix_time::ptime getLastPaymentDate() const override;
    static void collectFixingDates(std::vector<boost::posix_time::ptime>& dates,
                                   const boost::posix_time::ptime& date, const std::string& udlId, Legs legs);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(legs_));
    }

protected:
    // Index of the leg of the fixed-vs-float pair whose type is FIXED (0 or 1); raises otherwise.
    std::size_t fixedLegIndex() const;
    std::size_t payLegIndex() const;

    Legs legs_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateSwapSpecification, 0)
