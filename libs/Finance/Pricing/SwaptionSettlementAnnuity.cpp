#include "Finance/Pricing/SwaptionSettlementAnnuity.h"

#include <cmath>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
typedef SwaptionSpecification::SettlementMethod SettlementMethod;

namespace {

// The accrual fraction of every fixed period in the leg's day count.
std::vector<double> accrualFractions(const IrFixedLegSpecification& fixedLeg) {
    const auto& starts = fixedLeg.getStartDates();
    const auto& ends = fixedLeg.getEndDates();
    ZUR_REQUIRE(fixedLeg.getDayCounter(), "the fixed leg has no day counter");
    ZUR_REQUIRE(!starts.empty() && ends.size() == starts.size() && fixedLeg.getPayDates().size() == starts.size(),
                "the start, end and payment dates of the fixed leg must be vectors of same length, not empty");
    std::vector<double> tau(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) tau[i] = fixedLeg.getDayCounter()->yf(starts[i], ends[i]);
    return tau;
}

}  // namespace

void SwaptionSettlementAnnuity::requirePriced(const SwaptionSpecification& swaption) {
    const Method method = swaption.getSettlementMethod();
    switch (method) {
        case SettlementMethod::PHYSICAL:
        case SettlementMethod::CASH:
        case SettlementMethod::PAR_YIELD_ADJUSTED:
        case SettlementMethod::PAR_YIELD_UNADJUSTED:
            return;
        default:
            ZUR_THROW("Swaption " << swaption.getObjectId() << ": the settlement method "
                                  << SettlementMethod::toString(method)
                                  << " is not priced: its cash amount rests on dealers' quotes of the swap, which the "
                                     "pricer does not have; the pricer prices PHYSICAL, CASH, PAR_YIELD_ADJUSTED and "
                                     "PAR_YIELD_UNADJUSTED (docs/rates.md says what each pays): give the swaption the "
                                     "one whose amount its terms match");
    }
}

double SwaptionSettlementAnnuity::annuity(const SwaptionSpecification& swaption, const IrFixedLegSpecification& fixedLeg,
                                          double swapRate, double physicalAnnuity, const DiscountCurve& curve,
                                          const ptime& valDate) {
    requirePriced(swaption);
    double cash = 0.0;
    switch (swaption.getSettlementMethod()) {
        case SettlementMethod::PHYSICAL:
            return physicalAnnuity;
        case SettlementMethod::CASH:
            cash = cashPrice(fixedLeg, swapRate);
            break;
        case SettlementMethod::PAR_YIELD_ADJUSTED:
            cash = parYieldAdjusted(fixedLeg, swapRate);
            break;
        default:
            cash = parYieldUnadjusted(fixedLeg, swapRate, swaption.getObjectId());
            break;
    }
    // The cash amount is paid on the swap's start.
    return cash * curve.value(valDate, fixedLeg.getStartDates().front());
}

double SwaptionSettlementAnnuity::cashPrice(const IrFixedLegSpecification& fixedLeg, double S) {
    const std::vector<double> tau = accrualFractions(fixedLeg);
    const ptime& start = fixedLeg.getStartDates().front();
    double sum = 0.0;
    for (std::size_t i = 0; i < tau.size(); ++i)
        sum += tau[i] * std::pow(1.0 + S, -fixedLeg.getDayCounter()->yf(start, fixedLeg.getPayDates()[i]));
    return sum;
}

double SwaptionSettlementAnnuity::parYieldAdjusted(const IrFixedLegSpecification& fixedLeg, double S) {
    double discount = 1.0, sum = 0.0;
    for (const double tau : accrualFractions(fixedLeg)) {
        discount /= 1.0 + tau * S;
        sum += tau * discount;
    }
    return sum;
}

double SwaptionSettlementAnnuity::parYieldUnadjusted(const IrFixedLegSpecification& fixedLeg, double S,
                                                     const std::string& swaptionId) {
    const double m = periodsPerYear(fixedLeg, swaptionId);
    const std::size_t n = fixedLeg.getStartDates().size();
    double discount = 1.0, sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        discount /= 1.0 + S / m;
        sum += discount / m;
    }
    return sum;
}

int SwaptionSettlementAnnuity::periodsPerYear(const IrFixedLegSpecification& fixedLeg, const std::string& swaptionId) {
    const std::size_t n = accrualFractions(fixedLeg).size();
    const boost::gregorian::date first = fixedLeg.getStartDates().front().date();
    const boost::gregorian::date last = fixedLeg.getEndDates().back().date();
    // Whole months, a day counting 1/30 of one: rolled dates stay near them.
    const double months = 12.0 * (last.year() - first.year()) + (last.month() - first.month()) +
                          (last.day() - first.day()) / 30.0;
    const double perPeriod = months / static_cast<double>(n);
    const long whole = std::lround(perPeriod);
    if (whole <= 0 || 12 % whole != 0 || std::fabs(perPeriod - static_cast<double>(whole)) > 0.25)
        ZUR_THROW("Swaption " << swaptionId << ": the settlement method PAR_YIELD_UNADJUSTED counts the fixed periods "
                                               "in whole parts of a year, but the fixed leg's "
                              << n << " periods from " << boost::gregorian::to_simple_string(first) << " to "
                              << boost::gregorian::to_simple_string(last)
                              << " are not of 1, 2, 3, 4, 6 or 12 months each; give the swaption the settlement "
                                 "method PAR_YIELD_ADJUSTED, which reads each period's own length");
    return static_cast<int>(12 / whole);
}

}  // namespace Finance
}  // namespace Zureduzad
