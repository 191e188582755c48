// An option to enter an interest-rate swap: a list of exercises (date, swap
// entered and its start), premium payments, a settlement method, the side of
// the position and the ids of the swaption's own underlying and fixing.
//
// Its constructor from the swaption tables lives in SwapTableConstructors.cpp;
// the other members in SwaptionSpecification.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/SwapIndex.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

class SwaptionSpecification : public BaseSpecification {
public:
    typedef std::shared_ptr<const InterestRateSwapSpecification> SwapPtr;
    typedef std::shared_ptr<const Utilities::DataTableView> TablePtr;

    struct Exercise {
        Exercise(const boost::posix_time::ptime& exerciseDate, const boost::posix_time::ptime& swapStartDate,
                 const SwapPtr& underlyingSwap, bool includeAccrued)
            : exerciseDate(exerciseDate),
              swapStartDate(swapStartDate),
              underlyingSwap(underlyingSwap),
              includeAccrued(includeAccrued) {}
        boost::posix_time::ptime exerciseDate;
        boost::posix_time::ptime swapStartDate;
        SwapPtr underlyingSwap;
        bool includeAccrued;
    };

    struct Payment {
        Payment(const boost::posix_time::ptime& payDate, const Currency& payCcy, double payAmount)
            : payDate(payDate), payCcy(payCcy), payAmount(payAmount) {}
        // The currency from its code text; an unknown code raises.
        Payment(const boost::posix_time::ptime& payDate, const std::string& currency, double payAmount)
            : payDate(payDate), payCcy(currency), payAmount(payAmount) {}
        boost::posix_time::ptime payDate;
        Currency payCcy;
        double payAmount;
    };

    class SettlementMethod {
    public:
        enum Type : std::int32_t {
            PHYSICAL = 0,
            CASH = 1,
            CASH_ALTERNATE = 2,
            PAR_YIELD_ADJUSTED = 3,
            ZERO_YIELD_ADJUSTED = 4,
            PAR_YIELD_UNADJUSTED = 5
        };
        // The method of a name in any letter case.
        static Type fromString(const std::string& text);
        // The name of a method; a value outside the enumeration (read from a
        // file) gives "of value " and the number.
        static std::string toString(Type method);
    };

    // Archive constructor.
    SwaptionSpecification();
    // Every exercise must carry a swap; the swaps and udlId -> fixingId must
    // agree on the fixing id of every underlying.
    SwaptionSpecification(const std::string& id, const std::string& issuer, const Currency& currency,
                          const SecuritizationLevel& secLvl, const std::vector<Exercise>& exercises,
                          const std::vector<Payment>& payments, SettlementMethod::Type settlementMethod,
                          const std::string& udlId, const std::string& fixingId, bool longPosition);

    // From tables: id and currency from the specification table; settlement,
    // side, underlying and fixing id from the first row of the swaption table;
    // one payment per row of the (optional) payment table; one exercise per
    // "exercise_id" of the exercise table, in ascending id order, each on a
    // swap of the legs its rows name by the legs table's "id" (legs built by
    // IrSwapLegSpecification::buildLeg). Expires at the latest exercise or
    // payment date.
    SwaptionSpecification(const TablePtr& specification, const TablePtr& swaption, const TablePtr& swaptionPayments,
                          const TablePtr& exercises, const TablePtr& legs, const TablePtr& fixedLegs,
                          const TablePtr& floatLegs, const TablePtr& periods, const TablePtr& fifth,
                          const TablePtr& notionals, const TablePtr& notionalSchedules);
    // A European swaption on a fixed-vs-floating swap traded on the expiry's
    // date, with one premium payment on the swap's start. The floating leg
    // type must be FLOAT.
    static std::shared_ptr<SwaptionSpecification> makeEuropeanSwaption(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::posix_time::ptime& expiry, SettlementMethod::Type settlementMethod,
        double premium, int spotLag, const Utilities::Period& tenor, double notional, double strike,
        const std::string& udlId, const std::string& fixingId, const std::string& floatIndexId,
        const std::string& floatFixingId, const std::shared_ptr<const HolidayCalendar>& calendar1,
        const std::shared_ptr<const HolidayCalendar>& calendar2, const Utilities::Period& fixedPeriod,
        DayCounter::Type fixedDc, const RollConvention& fixedRoll, IrLegType::Type floatLegType,
        const Utilities::Period& floatPeriod, DayCounter::Type floatDc, const RollConvention& floatRoll,
        const Utilities::Period& ratePeriod, DayCounter::Type rateDc, const RollConvention& rateRoll,
        int fixingLag, int paymentLag, bool payFixed, bool longPosition);
    // The same with the conventions of a swap index and its Libor index; the
    // swaption's underlying and the floating leg's index are the ids of the two indices.
    static std::shared_ptr<SwaptionSpecification> makeEuropeanSwaption(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
        const Currency& currency, const boost::posix_time::ptime& expiry, SettlementMethod::Type settlementMethod,
        double premium, int spotLag, const Utilities::Period& tenor, double notional, double strike,
        const std::string& fixingId, const std::string& floatFixingId, const SwapIndex& swapIndex, bool payFixed,
        bool longPosition);

    // The latest exercise date; the earliest date-time for no exercise.
    static boost::posix_time::ptime getMaxExpiry(const std::vector<Exercise>& exercises);
    static std::map<std::string, std::string> getUdlIds(const std::vector<Exercise>& exercises,
                                                        const std::string& udlId, const std::string& fixingId);
    static std::map<std::string, std::string> getUdlIds(const std::set<SwapPtr>& swaps, const std::string& udlId,
                                                        const std::string& fixingId);
    using BaseSpecification::getUdlIds;

    std::string getClassName() const override { return "SwaptionSpecification"; }

    // The fixing dates of the underlying swaps' legs for one underlying: the
    // resets fixed by `date` whose period is not yet paid (none before the
    // swaps start).
    using BaseSpecification::getFixingDates;
    void getFixingDates(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date,
                        const std::string& udlId) const override;

    const std::vector<Exercise>& getExercises() const { return exercises_; }
    const std::vector<Payment>& getPayments() const { return payments_; }
    SettlementMethod::Type getSettlementMethod() const { return settlementMethod_; }
    const std::string& getUdlId() const { return udlId_; }
    const std::string& getFixingId() const { return fixingId_; }
    bool isLongPosition() const { return longPosition_; }

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        std::vector<boost::posix_time::ptime> exerciseDates, swapStartDates, payDates;
        std::vector<SwapPtr> underlyingSwaps;
        std::vector<bool> includeAccrueds;
        std::vector<Currency> payCcies;
        std::vector<double> payAmounts;
        for (const auto& e : exercises_) {
            exerciseDates.push_back(e.exerciseDate);
            swapStartDates.push_back(e.swapStartDate);
            underlyingSwaps.push_back(e.underlyingSwap);
            includeAccrueds.push_back(e.includeAccrued);
        }
        for (const auto& p : payments_) {
            payDates.push_back(p.payDate);
            payCcies.push_back(p.payCcy);
            payAmounts.push_back(p.payAmount);
        }
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(exerciseDates), CEREAL_NVP(swapStartDates), CEREAL_NVP(underlyingSwaps),
           CEREAL_NVP(includeAccrueds), CEREAL_NVP(payDates), CEREAL_NVP(payCcies), CEREAL_NVP(payAmounts),
           CEREAL_NVP(settlementMethod_), CEREAL_NVP(udlId_), CEREAL_NVP(fixingId_), CEREAL_NVP(longPosition_));
    }

    // The parallel arrays must have one length per list: exercise arrays one,
    // payment arrays another.
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::vector<boost::posix_time::ptime> exerciseDates, swapStartDates, payDates;
        std::vector<SwapPtr> underlyingSwaps;
        std::vector<bool> includeAccrueds;
        std::vector<Currency> payCcies;
        std::vector<double> payAmounts;
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(exerciseDates), CEREAL_NVP(swapStartDates), CEREAL_NVP(underlyingSwaps),
           CEREAL_NVP(includeAccrueds), CEREAL_NVP(payDates), CEREAL_NVP(payCcies), CEREAL_NVP(payAmounts),
           CEREAL_NVP(settlementMethod_), CEREAL_NVP(udlId_), CEREAL_NVP(fixingId_), CEREAL_NVP(longPosition_));
        const std::size_t n = exerciseDates.size(), m = payDates.size();
        ZUR_REQUIRE(swapStartDates.size() == n && underlyingSwaps.size() == n && includeAccrueds.size() == n,
                    "Swaption " << objId_ << ": the stored exercise arrays differ in length");
        ZUR_REQUIRE(payCcies.size() == m && payAmounts.size() == m,
                    "Swaption " << objId_ << ": the stored payment arrays differ in length");
        exercises_.clear();
        payments_.clear();
        for (std::size_t i = 0; i < n; ++i)
            exercises_.emplace_back(exerciseDates[i], swapStartDates[i], underlyingSwaps[i], includeAccrueds[i]);
        for (std::size_t i = 0; i < m; ++i) payments_.emplace_back(payDates[i], payCcies[i], payAmounts[i]);
    }

private:
    std::vector<Exercise> exercises_;
    std::vector<Payment> payments_;
    SettlementMethod::Type settlementMethod_ = SettlementMethod::PHYSICAL;
    std::string udlId_;
    std::string fixingId_;
    bool longPosition_ = true;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::SwaptionSpecification, 0)
// The base's serialize is inherited: the swaption's own save and load are the ones to use.
CEREAL_SPECIALIZE_FOR_ALL_ARCHIVES(Zureduzad::Finance::SwaptionSpecification,
                                   cereal::specialization::member_load_save)
