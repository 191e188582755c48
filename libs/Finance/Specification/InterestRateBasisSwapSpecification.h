// A floating-against-floating swap: the holder pays a floating leg plus a
// fixed spread leg and receives another floating leg. Its leg list holds
// (pay leg, true), (receive leg, false), (spread leg, true), with a typed
// pointer to each.
#pragma once

#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"

namespace Zureduzad {
namespace Finance {

class InterestRateBasisSwapSpecification : public InterestRateSwapSpecification {
public:
    // Archive constructor.
    InterestRateBasisSwapSpecification();
    // The first floating leg is received, the second paid; no leg may be empty.
    InterestRateBasisSwapSpecification(const std::string& id, const std::string& issuer,
                                       const SecuritizationLevel& secLvl, const Currency& currency,
                                       const boost::posix_time::ptime& expiry,
                                       const std::shared_ptr<const IrFloatLegSpecification>& receiveLeg,
                                       const std::shared_ptr<const IrFloatLegSpecification>& payLeg,
                                       const std::shared_ptr<const IrFixedLegSpecification>& spreadLeg,
                                       const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0);

    // Three legs from the spot date on one calendar (schedule and reset): the
    // spread leg (fixed at the spread), then the pay and the receive floating legs.
    static std::shared_ptr<InterestRateBasisSwapSpecification> makeSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::gregorian::date& tradeDate, int spotLag,
        const Utilities::Period& tenor, double notional, double spread, const std::string& payIndexId,
        const std::string& payFixingId, const std::string& receiveIndexId, const std::string& receiveFixingId,
        const std::shared_ptr<const HolidayCalendar>& calendar, const Utilities::Period& spreadPeriod,
        DayCounter::Type spreadDc, const RollConvention& spreadRoll, const Utilities::Period& payPeriod,
        DayCounter::Type payDc, const RollConvention& payRoll, const Utilities::Period& payRatePeriod,
        DayCounter::Type payRateDc, const RollConvention& payRateRoll, const Utilities::Period& receivePeriod,
        DayCounter::Type receiveDc, const RollConvention& receiveRoll, const Utilities::Period& receiveRatePeriod,
        DayCounter::Type receiveRateDc, const RollConvention& receiveRateRoll);

    std::string getClassName() const override { return "InterestRateBasisSwapSpecification"; }

    const std::shared_ptr<const IrFloatLegSpecification>& getPayLeg() const { return payLeg_; }
    const std::shared_ptr<const IrFloatLegSpecification>& getReceiveLeg() const { return receiveLeg_; }
    const std::shared_ptr<const IrFixedLegSpecification>& getSpreadLeg() const { return spreadLeg_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("InterestRateSwapSpecification", cereal::base_class<InterestRateSwapSpecification>(this)));
        if (Archive::is_loading::value) typeLegs();
    }

private:
    // Derives the typed pointers from the leg list.
    void typeLegs();

    std::shared_ptr<const IrFloatLegSpecification> receiveLeg_;
    std::shared_ptr<const IrFloatLegSpecification> payLeg_;
    std::shared_ptr<const IrFixedLegSpecification> spreadLeg_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateBasisSwapSpecification, 0)
