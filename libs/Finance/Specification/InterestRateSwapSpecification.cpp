#include "Finance/Specification/InterestRateSwapSpecification.h"

#include <algorithm>

#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/RateConventions.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

const InterestRateSwapSpecification::LegPtr& nonNull(const InterestRateSwapSpecification::LegPtr& leg,
                                                     const char* message) {
    ZUR_REQUIRE(leg, message);
    return leg;
}

const InterestRateSwapSpecification::Legs& noEmptyLeg(const InterestRateSwapSpecification::Legs& legs) {
    for (std::size_t i = 0; i < legs.size(); ++i)
        ZUR_REQUIRE(legs[i].second, "Leg " << i << " of interest rate swap spec must not be null");
    return legs;
}

boost::posix_time::ptime laterLastEnd(const IrSwapLegSpecification& a, const IrSwapLegSpecification& b) {
    return std::max(a.getEndDates().back(), b.getEndDates().back());
}

}  // namespace

InterestRateSwapSpecification::InterestRateSwapSpecification() = default;

InterestRateSwapSpecification::InterestRateSwapSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::posix_time::ptime& expiry, const LegPtr& payLeg, const LegPtr& receiveLeg,
    const std::string& holidays, int exSettle, int tradeSettle)
    : InterestRateSwapSpecification(
          id, issuer, secLvl, currency, expiry,
          Legs{{true, nonNull(payLeg, "Payleg of interest rate swap sepc must not be null")},
               {false, nonNull(receiveLeg, "receiveleg of interest rate swap sepc must not be null")}},
          holidays, exSettle, tradeSettle) {}

InterestRateSwapSpecification::InterestRateSwapSpecification(const std::string& id, const std::string& issuer,
                                                             const SecuritizationLevel& secLvl,
                                                             const Currency& currency,
                                                             const boost::posix_time::ptime& expiry, Legs legs,
                                                             const std::string& holidays, int exSettle,
                                                             int tradeSettle)
    : BaseSpecification(id, expiry, issuer, currency, secLvl, collectUnderlyings(noEmptyLeg(legs)), holidays,
                        exSettle, tradeSettle, StringMap(), "INTEREST_RATE_SWAP"),
      legs_(std::move(legs)) {}

std::map<std::string, std::string> InterestRateSwapSpecification::collectUnderlyings(Legs legs) {
    std::map<std::string, std::string> result;
    for (const auto& leg : noEmptyLeg(legs)) {
        for (const auto& entry : leg.second->getUnderlyings()) {
            const auto found = result.find(entry.first);
            ZUR_REQUIRE(found == result.end() || found->second == entry.second, "incompatible fixing ids");
            result[entry.first] = entry.second;
        }
    }
    return result;
}

boost::posix_time::ptime InterestRateSwapSpecification::latestPayment(const Legs& legs) {
    boost::posix_time::ptime latest(boost::posix_time::not_a_date_time);
    const auto take = [&latest](const boost::posix_time::ptime& d) {
        if (!d.is_special() && (latest.is_not_a_date_time() || d > latest)) latest = d;
    };
    for (const auto& leg : noEmptyLeg(legs)) {
        for (const auto& pay : leg.second->getPayDates()) take(pay);
        const auto& structure = leg.second->getNotionalStructure();
        if (!structure) continue;
        for (unsigned long i = 0; i < leg.second->getNumberOfPeriods(); ++i) {
            take(structure->getPayDateStart(i));
            take(structure->getPayDateEnd(i));
        }
    }
    return latest;
}

boost::posix_time::ptime InterestRateSwapSpecification::getLastPaymentDate() const {
    const boost::posix_time::ptime latest = latestPayment(legs_);
    if (latest.is_not_a_date_time() || (!expiry_.is_special() && expiry_ > latest)) return expiry_;
    return latest;
}

void InterestRateSwapSpecification::collectFixingDates(std::vector<boost::posix_time::ptime>& dates,
                                                       const boost::posix_time::ptime& date,
                                                       const std::string& udlId, Legs legs) {
    std::set<boost::posix_time::ptime> all;
    for (const auto& leg : noEmptyLeg(legs)) leg.second->getFixingDates(all, udlId, date);
    dates.clear();
    for (const auto& d : all) {
        if (d > date) break;
        dates.push_back(d);
    }
}

void InterestRateSwapSpecification::getFixingDates(std::vector<boost::posix_time::ptime>& dates,
                                                   const boost::posix_time::ptime& date,
                                                   const std::string& udlId) const {
    collectFixingDates(dates, date, udlId, legs_);
}

std::size_t InterestRateSwapSpecification::payLegIndex() const {
    ZUR_REQUIRE(legs_.size() == 2 && legs_[0].first != legs_[1].first, "Swap Specification is not pay/receive swap!");
    return legs_[0].first ? 0 : 1;
}

InterestRateSwapSpecification::LegPtr InterestRateSwapSpecification::getPayLeg() const {
    return legs_[payLegIndex()].second;
}

InterestRateSwapSpecification::LegPtr InterestRateSwapSpecification::getReceiveLeg() const {
    return legs_[1 - payLegIndex()].second;
}

std::size_t InterestRateSwapSpecification::fixedLegIndex() const {
    if (legs_.size() == 2 && legs_[0].second && legs_[1].second) {
        const auto first = legs_[0].second->getType(), second = legs_[1].second->getType();
        if (first == IrLegType::FIXED && (second == IrLegType::FLOAT || second == IrLegType::OIS)) return 0;
        if (second == IrLegType::FIXED && (first == IrLegType::FLOAT || first == IrLegType::OIS)) return 1;
    }
    ZUR_THROW("Swap Specification is not fixed vs float/ois!");
}

std::shared_ptr<const IrFixedLegSpecification> InterestRateSwapSpecification::getFixedLeg() const {
    return std::static_pointer_cast<const IrFixedLegSpecification>(legs_[fixedLegIndex()].second);
}

InterestRateSwapSpecification::LegPtr InterestRateSwapSpecification::getFloatLeg() const {
    return legs_[1 - fixedLegIndex()].second;
}

std::shared_ptr<InterestRateSwapSpecification> InterestRateSwapSpecification::makeSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::gregorian::date& tradeDate, int spotLag, const Utilities::Period& tenor, double notional,
    double fixedRate, const std::string& indexId, const std::string& fixingId,
    const std::shared_ptr<const HolidayCalendar>& calendar1, const std::shared_ptr<const HolidayCalendar>& calendar2,
    const Utilities::Period& fixedPeriod, DayCounter::Type fixedDc, const RollConvention& fixedRoll,
    IrLegType::Type floatLegType, const Utilities::Period& floatPeriod, DayCounter::Type floatDc,
    const RollConvention& floatRoll, const Utilities::Period& ratePeriod, DayCounter::Type rateDc,
    const RollConvention& rateRoll, int fixingLag, int paymentLag, bool payFixed) {
    const auto start = RateConventions::spotDate(tradeDate, spotLag, calendar1, "Spot calendar of interest rate swap");
    LegPtr fixedLeg = IrFixedLegSpecification::makeSpecification(start, tenor, notional, currency, fixedRate,
                                                                 calendar1, fixedPeriod, fixedDc, fixedRoll);
    LegPtr floatLeg;
    if (floatLegType == IrLegType::FLOAT)
        floatLeg = IrFloatLegSpecification::makeSpecification(start, tenor, notional, currency, indexId, fixingId,
                                                              calendar1, calendar2, floatPeriod, floatDc, floatRoll,
                                                              ratePeriod, rateDc, rateRoll, 0.0, false);
    else if (floatLegType == IrLegType::OIS)
        floatLeg = IrOISLegSpecification::makeSpecification(start, tenor, notional, currency, indexId, fixingId,
                                                            calendar1, calendar2, floatPeriod, floatDc, floatRoll,
                                                            ratePeriod, rateDc, rateRoll, fixingLag, paymentLag);
    else
        ZUR_THROW("Invalid float leg type!");
    const auto expiry = laterLastEnd(*fixedLeg, *floatLeg);
    return std::make_shared<InterestRateSwapSpecification>(id, issuer, secLvl, currency, expiry,
                                                           payFixed ? fixedLeg : floatLeg,
                                                           payFixed ? floatLeg : fixedLeg, "", 0, 0);
}

std::shared_ptr<InterestRateSwapSpecification> InterestRateSwapSpecification::makeCCSSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::gregorian::date& tradeDate, int spotLag, const Utilities::Period& tenor,
    const std::shared_ptr<const HolidayCalendar>& spotCalendar, double notional, const Currency& currency1,
    const std::string& indexId1, const std::shared_ptr<const HolidayCalendar>& resetCalendar1,
    const Utilities::Period& payPeriod1, DayCounter::Type payDc1, const RollConvention& payRoll1,
    const Utilities::Period& ratePeriod1, DayCounter::Type rateDc1, const RollConvention& rateRoll1,
    int /*fixingLag1*/, const Currency& currency2, const std::string& indexId2,
    const std::shared_ptr<const HolidayCalendar>& resetCalendar2, double spread, const Utilities::Period& payPeriod2,
    DayCounter::Type payDc2, const RollConvention& payRoll2, const Utilities::Period& ratePeriod2,
    DayCounter::Type rateDc2, const RollConvention& rateRoll2, int /*fixingLag2*/, bool resetting, bool payFirst) {
    const auto start = RateConventions::spotDate(tradeDate, spotLag, spotCalendar, "Spot calendar of interest rate swap");
    LegPtr first = IrFloatLegSpecification::makeSpecification(start, tenor, notional, currency1, indexId1, "",
                                                              spotCalendar, resetCalendar1, payPeriod1, payDc1,
                                                              payRoll1, ratePeriod1, rateDc1, rateRoll1, 0.0, true);
    LegPtr second = IrFloatLegSpecification::makeCrossCurrencySpecification(
        start, tenor, notional, currency2, currency1, indexId2, "", spotCalendar, resetCalendar2, payPeriod2, payDc2,
        payRoll2, ratePeriod2, rateDc2, rateRoll2, spread, true, resetting);
    const auto expiry = laterLastEnd(*first, *second);
    return std::make_shared<InterestRateSwapSpecification>(id, issuer, secLvl, currency, expiry,
                                                           payFirst ? first : second, payFirst ? second : first, "",
                                                           0, 0);
}

}  // namespace Finance
}  // namespace Zureduzad
