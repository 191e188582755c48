// One side of a swap as a list of accrual periods: per period an accrual
// start, an accrual end and a payment date-time, with the notional structure
// that gives the period's notional, the payment currency and the accrual day
// counter. The concrete legs add what their coupons pay.
//
// buildLeg (a leg from the rows of the leg tables) lives in
// IrLegTableFactories.cpp; the other members in IrSwapLegSpecification.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Specification/IrLegType.h"
#include "Finance/Specification/NotionalStructure.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Utilities {
class DataTableView;
}
namespace Finance {

class IrSwapLegSpecification {
public:
    typedef std::vector<boost::posix_time::ptime> Dates;
    typedef std::shared_ptr<const Utilities::DataTableView> TablePtr;

    virtual ~IrSwapLegSpecification() = default;

    virtual IrLegType::Type getType() const = 0;
    // Date-time on which the rate of each period is fixed.
    virtual const Dates& getResetDates() const = 0;
    // Id of the rate underlying; empty for a leg that pays no index rate.
    virtual std::string getUdlId() const = 0;
    // Underlying id -> fixing id of the rates the leg pays; empty for a fixed leg.
    virtual std::map<std::string, std::string> getUnderlyings() const;
    // Whether a flow paid on `payDate` is still owed at `valDate`, by the
    // rule of every road (ValuationDateRule): a flow on the valuation date
    // counts as paid, as a bond's coupons do: coupons, notional exchanges and
    // caplets of every kind of leg, in the cash-flow tables, the quotes and
    // the bootstrap's quote forms alike.
    static bool isOwed(const boost::posix_time::ptime& payDate, const boost::posix_time::ptime& valDate) {
        return ValuationDateRule::isOwed(payDate, valDate);
    }
    // Adds to `fixingDates` the fixings of underlying `udlId` that matter at `date`:
    // visible by then (ValuationDateRule: reset on or before the day of `date`)
    // and still owed (isOwed). Adds nothing for a fixed leg.
    virtual void getFixingDates(std::set<boost::posix_time::ptime>& fixingDates, const std::string& udlId,
                                const boost::posix_time::ptime& date) const;

    // The fixed or floating leg of row `row` of the legs table: its periods
    // from the period table, its rate terms from the fixed-leg or float-leg
    // table and its notional from the notional tables (by the row's ids). The
    // fifth table is not read. Every cell is text.
    static std::shared_ptr<const IrSwapLegSpecification> buildLeg(
        const TablePtr& legs, const TablePtr& fixedLegs, const TablePtr& floatLegs, const TablePtr& periods,
        const TablePtr& fifth, const TablePtr& notionals, const TablePtr& notionalSchedules, std::uint64_t row);

    const std::shared_ptr<const DayCounter>& getDayCounter() const { return dc_; }
    const Currency& getCurrency() const { return cur_; }
    const std::shared_ptr<const NotionalStructure>& getNotionalStructure() const { return notionalStructure_; }
    const Dates& getStartDates() const { return startDates_; }
    const Dates& getEndDates() const { return endDates_; }
    const Dates& getPayDates() const { return payDates_; }
    std::size_t getNumberOfPeriods() const { return startDates_.size(); }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(dc_), CEREAL_NVP(cur_), CEREAL_NVP(notionalStructure_), CEREAL_NVP(startDates_),
           CEREAL_NVP(endDates_), CEREAL_NVP(payDates_));
    }

protected:
    // Archive constructor.
    IrSwapLegSpecification() = default;
    // Checks the periods: start, end and payment dates of equal length n >= 1,
    // start < end <= payment in every period, strictly increasing starts, and a
    // notional structure that covers the n periods.
    IrSwapLegSpecification(const std::shared_ptr<const NotionalStructure>& notionalStructure,
                           const Dates& startDates, const Dates& endDates, const Dates& payDates, const Currency& cur,
                           DayCounter::Type dc);

    // The periods as the constructor checks them: start, end and payment dates
    // of equal length n >= 1, start < end <= payment in every period, strictly
    // increasing starts, a day counter and a notional structure that covers
    // the n periods. The concrete legs run it again on what they load.
    void checkPeriods() const;
    // Raises unless a per-period vector of the leg (named `what`) has one entry per period.
    void requireOnePerPeriod(std::size_t size, const char* what) const;

    std::shared_ptr<const DayCounter> dc_;
    Currency cur_;
    std::shared_ptr<const NotionalStructure> notionalStructure_;
    Dates startDates_;
    Dates endDates_;
    Dates payDates_;
};

}  // namespace Finance
}  // namespace Zureduzad
