// Interest-rate swaps and swaptions built from rows of instrument tables; the
// legs come from the leg tables through IrSwapLegSpecification::buildLeg.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/RateTableReader.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;
typedef RateTableReader R;

// A date that a row must give.
ptime requiredDate(const Utilities::DataTableView& table, const std::string& column, std::size_t row) {
    const ptime result = R::date(table, column, row);
    ZUR_REQUIRE(!result.is_special(), "Row " << row << " has no date in column " << column);
    return result;
}

}  // namespace

InterestRateSwapSpecification::InterestRateSwapSpecification(const TablePtr& specification, const TablePtr& legs,
                                                             const TablePtr& fixedLegs, const TablePtr& floatLegs,
                                                             const TablePtr& periods, const TablePtr& fifth,
                                                             const TablePtr& notionals,
                                                             const TablePtr& notionalSchedules)
    : BaseSpecification("INTEREST_RATE_SWAP", specification) {
    ZUR_REQUIRE(R::hasRows(legs), "No leg data provided");
    for (std::size_t i = 0; i < legs->nRows(); ++i) {
        LegPtr leg = IrSwapLegSpecification::buildLeg(legs, fixedLegs, floatLegs, periods, fifth, notionals,
                                                      notionalSchedules, i);
        legs_.emplace_back(R::value<bool>(*legs, "pay", i), std::move(leg));
    }
    expiry_ = latestPayment(legs_);
    udlIds_ = collectUnderlyings(legs_);
}

SwaptionSpecification::SwaptionSpecification(const TablePtr& specification, const TablePtr& swaption,
                                             const TablePtr& swaptionPayments, const TablePtr& exercises,
                                             const TablePtr& legs, const TablePtr& fixedLegs,
                                             const TablePtr& floatLegs, const TablePtr& periods, const TablePtr& fifth,
                                             const TablePtr& notionals, const TablePtr& notionalSchedules)
    : BaseSpecification("SWAPTION", specification) {
    typedef InterestRateSwapSpecification::Leg Leg;
    typedef InterestRateSwapSpecification::Legs Legs;

    ZUR_REQUIRE(R::hasRows(swaption), "No swaption data provided");
    settlementMethod_ = SettlementMethod::fromString(R::text(*swaption, "settlement_method", 0));
    longPosition_ = R::value<bool>(*swaption, "long", 0);

    if (swaptionPayments) {
        for (std::size_t i = 0; i < swaptionPayments->nRows(); ++i) {
            const auto amount = R::value<double>(*swaptionPayments, "amount", i);
            ZUR_REQUIRE(std::isfinite(amount), "Swaption payment row " << i << " has no finite amount");
            const ptime payDate = requiredDate(*swaptionPayments, "pay_date", i);
            payments_.emplace_back(payDate, Currency(R::text(*swaptionPayments, "curr", i)), amount);
        }
    }

    udlId_ = R::text(*swaption, "ul", 0);
    fixingId_ = R::text(*swaption, "fixing_spec_id", 0);

    // Every leg row is built (and so checked), then kept by its id; a later
    // row of the same id replaces an earlier one.
    std::map<std::uint64_t, Leg> legsById;
    if (legs) {
        for (std::size_t i = 0; i < legs->nRows(); ++i) {
            InterestRateSwapSpecification::LegPtr leg = IrSwapLegSpecification::buildLeg(
                legs, fixedLegs, floatLegs, periods, fifth, notionals, notionalSchedules, i);
            const bool pay = R::value<bool>(*legs, "pay", i);
            legsById[R::value<std::uint64_t>(*legs, "id", i)] = Leg(pay, std::move(leg));
        }
    }

    ZUR_REQUIRE(R::hasRows(exercises), "No exercise for swaption!");
    struct PendingExercise {
        ptime exerciseDate, swapStartDate;
        Legs legs;
    };
    std::map<std::uint64_t, PendingExercise> byId;  // ascending exercise ids
    for (std::size_t i = 0; i < exercises->nRows(); ++i) {
        const auto exerciseId = R::value<std::uint64_t>(*exercises, "exercise_id", i);
        PendingExercise& pending = byId[exerciseId];
        pending.exerciseDate = requiredDate(*exercises, "exercise_date", i);
        pending.swapStartDate = requiredDate(*exercises, "swap_start_date", i);
        const auto legId = R::value<std::uint64_t>(*exercises, "swap_leg_id", i);
        const auto found = legsById.find(legId);
        ZUR_REQUIRE(found != legsById.end(), "Exercise " << exerciseId << " of swaption " << objId_
                                                         << " names swap leg " << legId
                                                         << ", which the legs table does not hold");
        pending.legs.push_back(found->second);
    }

    const SecuritizationLevel secLvl = SecuritizationLevel::fromString(secLvl_);
    std::set<SwapPtr> swaps;
    for (const auto& entry : byId) {
        const PendingExercise& pending = entry.second;
        const auto swap = std::make_shared<const InterestRateSwapSpecification>(
            objId_ + "_SWAP_" + std::to_string(entry.first), issuer_, secLvl, Currency(curr_),
            InterestRateSwapSpecification::latestPayment(pending.legs), pending.legs, "", 0, 0);
        exercises_.emplace_back(pending.exerciseDate, pending.swapStartDate, swap, false);
        swaps.insert(swap);
    }
    udlIds_ = getUdlIds(swaps, udlId_, fixingId_);

    expiry_ = exercises_.front().exerciseDate;
    for (const auto& e : exercises_) expiry_ = std::max(expiry_, e.exerciseDate);
    for (const auto& p : payments_) expiry_ = std::max(expiry_, p.payDate);
}

}  // namespace Finance
}  // namespace Zureduzad
