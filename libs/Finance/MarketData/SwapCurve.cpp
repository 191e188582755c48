#include "Finance/MarketData/SwapCurve.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::gregorian::date;
using boost::posix_time::ptime;

SwapCurve::SwapCurve() = default;

SwapCurve::SwapCurve(const std::string& objId, const ptime& refDate, const std::shared_ptr<const LiborCurve>& liborCurve,
                     const std::shared_ptr<const DiscountCurve>& discountCurve,
                     const std::shared_ptr<const SwapIndex>& swapIndex)
    : MarketDataObject(objId, refDate), liborCurve_(liborCurve), discountCurve_(discountCurve), swapIndex_(swapIndex) {
    validate();
}

SwapCurve::~SwapCurve() = default;

std::string SwapCurve::getClassName() const { return "SwapCurve"; }

Utilities::ObjectType::Enum SwapCurve::getObjectType() const { return Utilities::ObjectType::SWAP_CURVE; }

void SwapCurve::validate() const {
    ZUR_REQUIRE(liborCurve_, "SwapCurve " << objId_ << ": the Libor curve must not be empty");
    ZUR_REQUIRE(discountCurve_, "SwapCurve " << objId_ << ": the discount curve must not be empty");
    ZUR_REQUIRE(swapIndex_, "SwapCurve " << objId_ << ": the swap index must not be empty");
    if (!swapIndex_->liborIndex_ || swapIndex_->liborIndex_ != liborCurve_->getLiborIndex())
        ZUR_THROW("Inconsistent swap curve");
}

// ---- the two operations everything rests on ----

double SwapCurve::calculateAnnuity(const ptime& calcDate, const Dates& payDates,
                                   const std::vector<double>& yearFractions) const {
    ZUR_REQUIRE(yearFractions.size() == payDates.size(), "payDates and yearFractions must be vectors of same length");
    if (!discountCurve_) validate();
    double annuity = 0.0;
    for (std::size_t i = 0; i < payDates.size(); ++i)
        annuity += yearFractions[i] * discountCurve_->value(calcDate, payDates[i]);
    return annuity;
}

double SwapCurve::calculateRate(const ptime& calcDate, double annuity, const Dates& payDates,
                                const std::vector<double>& rates, const std::vector<double>& yearFractions) const {
    ZUR_REQUIRE(rates.size() == payDates.size() && yearFractions.size() == payDates.size(),
                "payDates, rates and yearFractions must be vectors of same length");
    ZUR_REQUIRE(annuity != 0.0, "SwapCurve " << objId_ << ": the annuity of the swap is 0");
    if (!discountCurve_) validate();
    double floating = 0.0;
    for (std::size_t i = 0; i < payDates.size(); ++i)
        floating += rates[i] * yearFractions[i] * discountCurve_->value(calcDate, payDates[i]);
    return floating / annuity;
}

// ---- swap given by its legs ----

namespace {

// The periods of a leg line up and its day counter is there (a leg read from
// an archive is not checked).
const DayCounter& legPeriods(const IrSwapLegSpecification& leg, const char* which) {
    ZUR_REQUIRE(leg.getEndDates().size() == leg.getStartDates().size() &&
                    leg.getPayDates().size() == leg.getStartDates().size(),
                "the start, end and payment dates of the " << which << " leg must be vectors of same length");
    ZUR_REQUIRE(leg.getDayCounter(), "the " << which << " leg has no day counter");
    return *leg.getDayCounter();
}

}  // namespace

double SwapCurve::getAnnuity(const ptime& calcDate, const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg) const {
    ZUR_REQUIRE(fixedLeg, "SwapCurve " << objId_ << ": the fixed leg must not be empty");
    const DayCounter& dc = legPeriods(*fixedLeg, "fixed");
    const Dates& starts = fixedLeg->getStartDates();
    const Dates& ends = fixedLeg->getEndDates();
    std::vector<double> yearFractions(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) yearFractions[i] = dc.yf(starts[i], ends[i]);
    return calculateAnnuity(calcDate, fixedLeg->getPayDates(), yearFractions);
}

std::pair<double, double> SwapCurve::getSwapRateAndAnnuity(
    const ptime& calcDate, const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg,
    const std::shared_ptr<const IrFloatLegSpecification>& floatLeg) const {
    const double annuity = getAnnuity(calcDate, fixedLeg);
    ZUR_REQUIRE(floatLeg, "SwapCurve " << objId_ << ": the floating leg must not be empty");
    const DayCounter& dc = legPeriods(*floatLeg, "floating");
    const Dates& starts = floatLeg->getStartDates();
    const Dates& ends = floatLeg->getEndDates();
    const Dates& rateStarts = floatLeg->getRateStartDates();
    const Dates& rateEnds = floatLeg->getRateEndDates();
    ZUR_REQUIRE(rateStarts.size() == starts.size() && rateEnds.size() == starts.size(),
                "the rate start and end dates of the floating leg must hold one element per period");
    if (!liborCurve_) validate();
    std::vector<double> yearFractions(starts.size()), rates(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        yearFractions[k] = dc.yf(starts[k], ends[k]);
        rates[k] = liborCurve_->getLiborRate(calcDate, rateStarts[k].date(), rateEnds[k].date(), dc);
    }
    return {calculateRate(calcDate, annuity, floatLeg->getPayDates(), rates, yearFractions), annuity};
}

// ---- swaps on the index conventions ----

void SwapCurve::indexPeriods(const date& startDate, const date& endDate, const Utilities::Period& period,
                             const RollConvention& roll, const std::shared_ptr<const DayCounter>& dc,
                             std::vector<date>& schedule, Dates& payDates, std::vector<double>& yearFractions) const {
    if (!swapIndex_) validate();
    ZUR_REQUIRE(dc, "SwapIndex " << swapIndex_->getObjectId() << " has no day counter");
    ZUR_REQUIRE(!startDate.is_special() && !endDate.is_special(),
                "SwapCurve " << objId_ << ": the swap from " << startDate << " to " << endDate << " needs real dates");
    ScheduleGenerator::generate(schedule, startDate, endDate, period, roll, swapIndex_->holidays_,
                                ScheduleSpecification::Forward);
    if (schedule.size() < 2)
        ZUR_THROW("SwapCurve " << objId_ << ": the swap from " << boost::gregorian::to_iso_string(startDate) << " to "
                               << boost::gregorian::to_iso_string(endDate) << " has no period");
    payDates.resize(schedule.size() - 1);
    yearFractions.resize(schedule.size() - 1);
    for (std::size_t i = 1; i < schedule.size(); ++i) {
        payDates[i - 1] = ptime(schedule[i]);
        yearFractions[i - 1] = dc->yf(ptime(schedule[i - 1]), payDates[i - 1]);
    }
}

double SwapCurve::getAnnuity(const ptime& calcDate, const date& startDate, const date& endDate) const {
    if (!swapIndex_) validate();
    std::vector<date> schedule;
    Dates payDates;
    std::vector<double> yearFractions;
    indexPeriods(startDate, endDate, swapIndex_->fixPeriod_, swapIndex_->fixRoll_, swapIndex_->fixDc_, schedule,
                 payDates, yearFractions);
    return calculateAnnuity(calcDate, payDates, yearFractions);
}

std::pair<double, double> SwapCurve::floatRateAndAnnuity(const ptime& calcDate, double annuity, const date& startDate,
                                                         const date& endDate) const {
    std::vector<date> schedule;
    Dates payDates;
    std::vector<double> yearFractions;
    indexPeriods(startDate, endDate, swapIndex_->floatPeriod_, swapIndex_->floatRoll_, swapIndex_->floatDc_, schedule,
                 payDates, yearFractions);
    std::vector<double> rates(payDates.size());
    for (std::size_t i = 0; i < rates.size(); ++i) rates[i] = liborCurve_->getLiborRate(calcDate, schedule[i]);
    return {calculateRate(calcDate, annuity, payDates, rates, yearFractions), annuity};
}

std::pair<double, double> SwapCurve::getSwapRateAndAnnuity(const ptime& calcDate, const date& startDate,
                                                           const date& endDate) const {
    const double annuity = getAnnuity(calcDate, startDate, endDate);
    return floatRateAndAnnuity(calcDate, annuity, startDate, endDate);
}

date SwapCurve::tenorEnd(const date& startDate, const Utilities::Period& tenor, const RollConvention& roll) const {
    ZUR_REQUIRE(!startDate.is_special(), "SwapCurve " << objId_ << ": the swap start " << startDate << " is not a date");
    date end = tenor.calcBoostEndDate(startDate);
    ScheduleGenerator::rollDate(end, swapIndex_->holidays_, roll, startDate);
    return end;
}

double SwapCurve::getAnnuity(const ptime& calcDate, const date& startDate, Utilities::Period tenor) const {
    if (!swapIndex_) validate();
    return getAnnuity(calcDate, startDate, tenorEnd(startDate, tenor, swapIndex_->fixRoll_));
}

std::pair<double, double> SwapCurve::getSwapRateAndAnnuity(const ptime& calcDate, const date& startDate,
                                                           Utilities::Period tenor) const {
    const double annuity = getAnnuity(calcDate, startDate, tenor);
    return floatRateAndAnnuity(calcDate, annuity, startDate, tenorEnd(startDate, tenor, swapIndex_->floatRoll_));
}

double SwapCurve::getSwapRate(const ptime& calcDate, const ptime& start, Utilities::Period tenor) const {
    return getSwapRateAndAnnuity(calcDate, start.date(), tenor).first;
}

}  // namespace Finance
}  // namespace Zureduzad
