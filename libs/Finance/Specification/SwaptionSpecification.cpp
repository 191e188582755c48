#include "Finance/Specification/SwaptionSpecification.h"

#include <algorithm>
#include <cctype>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The names of the settlement methods, in the order of their values.
const char* const kSettlementMethodNames[] = {"PHYSICAL",           "CASH",
                                              "CASH_ALTERNATE",     "PAR_YIELD_ADJUSTED",
                                              "ZERO_YIELD_ADJUSTED", "PAR_YIELD_UNADJUSTED"};
const std::int32_t kSettlementMethodCount = 6;

}  // namespace

SwaptionSpecification::SettlementMethod::Type SwaptionSpecification::SettlementMethod::fromString(
    const std::string& text) {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::int32_t i = 0; i < kSettlementMethodCount; ++i)
        if (upper == kSettlementMethodNames[i]) return static_cast<Type>(i);
    ZUR_THROW("Unknown settlement method: " << text << Utilities::acceptedValues(kSettlementMethodNames, true));
}

std::string SwaptionSpecification::SettlementMethod::toString(Type method) {
    const auto value = static_cast<std::int32_t>(method);
    if (value < 0 || value >= kSettlementMethodCount) return "of value " + std::to_string(value);
    return kSettlementMethodNames[value];
}

namespace {

const std::vector<SwaptionSpecification::Exercise>& withSwaps(
    const std::vector<SwaptionSpecification::Exercise>& exercises, const std::string& id) {
    for (std::size_t i = 0; i < exercises.size(); ++i)
        ZUR_REQUIRE(exercises[i].underlyingSwap, "Exercise " << i << " of swaption " << id << " has no swap");
    return exercises;
}

}  // namespace

SwaptionSpecification::SwaptionSpecification() = default;

SwaptionSpecification::SwaptionSpecification(const std::string& id, const std::string& issuer,
                                             const Currency& currency, const SecuritizationLevel& secLvl,
                                             const std::vector<Exercise>& exercises,
                                             const std::vector<Payment>& payments,
                                             SettlementMethod::Type settlementMethod, const std::string& udlId,
                                             const std::string& fixingId, bool longPosition)
    : BaseSpecification(id, getMaxExpiry(exercises), issuer, currency, secLvl,
                        getUdlIds(withSwaps(exercises, id), udlId, fixingId), "", 0, 0, StringMap(), "SWAPTION"),
      exercises_(exercises),
      payments_(payments),
      settlementMethod_(settlementMethod),
      udlId_(udlId),
      fixingId_(fixingId),
      longPosition_(longPosition) {}

void SwaptionSpecification::getFixingDates(std::vector<boost::posix_time::ptime>& dates,
                                           const boost::posix_time::ptime& date, const std::string& udlId) const {
    InterestRateSwapSpecification::Legs legs;
    for (const auto& e : exercises_)
        if (e.underlyingSwap) legs.insert(legs.end(), e.underlyingSwap->getLegs().begin(), e.underlyingSwap->getLegs().end());
    InterestRateSwapSpecification::collectFixingDates(dates, date, udlId, legs);
}

boost::posix_time::ptime SwaptionSpecification::getMaxExpiry(const std::vector<Exercise>& exercises) {
    boost::posix_time::ptime latest(boost::posix_time::min_date_time);
    for (const auto& e : exercises) latest = std::max(latest, e.exerciseDate);
    return latest;
}

std::map<std::string, std::string> SwaptionSpecification::getUdlIds(const std::vector<Exercise>& exercises,
                                                                    const std::string& udlId,
                                                                    const std::string& fixingId) {
    std::set<SwapPtr> swaps;
    for (const auto& e : exercises) swaps.insert(e.underlyingSwap);
    return getUdlIds(swaps, udlId, fixingId);
}

std::map<std::string, std::string> SwaptionSpecification::getUdlIds(const std::set<SwapPtr>& swaps,
                                                                    const std::string& udlId,
                                                                    const std::string& fixingId) {
    std::map<std::string, std::string> result;
    for (const auto& swap : swaps) {
        ZUR_REQUIRE(swap, "Swaption exercise has no swap");
        for (const auto& entry : swap->getUdlIds()) {
            const auto found = result.find(entry.first);
            ZUR_REQUIRE(found == result.end() || found->second == entry.second, "Incompatible fixing ids");
            result[entry.first] = entry.second;
        }
    }
    const auto found = result.find(udlId);
    ZUR_REQUIRE(found == result.end() || found->second == fixingId, "Incompatible fixing ids");
    if (!udlId.empty()) result[udlId] = fixingId;
    return result;
}

std::shared_ptr<SwaptionSpecification> SwaptionSpecification::makeEuropeanSwaption(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::posix_time::ptime& expiry, SettlementMethod::Type settlementMethod, double premium, int spotLag,
    const Utilities::Period& tenor, double notional, double strike, const std::string& udlId,
    const std::string& fixingId, const std::string& floatIndexId, const std::string& floatFixingId,
    const std::shared_ptr<const HolidayCalendar>& calendar1, const std::shared_ptr<const HolidayCalendar>& calendar2,
    const Utilities::Period& fixedPeriod, DayCounter::Type fixedDc, const RollConvention& fixedRoll,
    IrLegType::Type floatLegType, const Utilities::Period& floatPeriod, DayCounter::Type floatDc,
    const RollConvention& floatRoll, const Utilities::Period& ratePeriod, DayCounter::Type rateDc,
    const RollConvention& rateRoll, int fixingLag, int paymentLag, bool payFixed, bool longPosition) {
    ZUR_REQUIRE(floatLegType == IrLegType::FLOAT,
                "European swaption needs a FLOAT leg, not " << static_cast<int>(floatLegType));
    ZUR_REQUIRE(!expiry.is_special(), "European swaption needs an expiry date");
    const auto swap = InterestRateSwapSpecification::makeSpecification(
        id + "_UDL_SWAP", issuer, secLvl, currency, expiry.date(), spotLag, tenor, notional, strike, floatIndexId,
        floatFixingId, calendar1, calendar2, fixedPeriod, fixedDc, fixedRoll, IrLegType::FLOAT, floatPeriod, floatDc,
        floatRoll, ratePeriod, rateDc, rateRoll, fixingLag, paymentLag, payFixed);
    const auto swapStart = swap->getFixedLeg()->getStartDates().front();
    return std::make_shared<SwaptionSpecification>(
        id, issuer, currency, secLvl, std::vector<Exercise>{Exercise(expiry, swapStart, swap, false)},
        std::vector<Payment>{Payment(swapStart, currency, premium)}, settlementMethod, udlId, fixingId,
        longPosition);
}

std::shared_ptr<SwaptionSpecification> SwaptionSpecification::makeEuropeanSwaption(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::posix_time::ptime& expiry, SettlementMethod::Type settlementMethod, double premium, int spotLag,
    const Utilities::Period& tenor, double notional, double strike, const std::string& fixingId,
    const std::string& floatFixingId, const SwapIndex& swapIndex, bool payFixed, bool longPosition) {
    const auto& libor = *swapIndex.requireLiborIndex();
    ZUR_REQUIRE(swapIndex.fixDc_ && swapIndex.floatDc_ && libor.dc_,
                "Swap index " << swapIndex.getObjectId() << " lacks a day counter");
    return makeEuropeanSwaption(id, issuer, secLvl, currency, expiry, settlementMethod, premium, spotLag, tenor,
                                notional, strike, swapIndex.getObjectId(), fixingId, libor.getObjectId(),
                                floatFixingId, swapIndex.requireCalendar(), libor.requireCalendar(),
                                swapIndex.fixPeriod_, swapIndex.fixDc_->getType(), swapIndex.fixRoll_,
                                IrLegType::FLOAT, swapIndex.floatPeriod_, swapIndex.floatDc_->getType(),
                                swapIndex.floatRoll_, libor.period_, libor.dc_->getType(), libor.roll_,
                                libor.fixingLag_, 0, payFixed, longPosition);
}

}  // namespace Finance
}  // namespace Zureduzad
