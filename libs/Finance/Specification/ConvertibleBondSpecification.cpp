#include "Finance/Specification/ConvertibleBondSpecification.h"

#include <map>
#include <vector>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/Grid/Grid1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

const BondSpecification& requireConvertedBond(const std::shared_ptr<const BondSpecification>& bond) {
    if (!bond) ZUR_THROW("ConvertibleBondSpecification(): bond specification must not be empty");
    return *bond;
}

}  // namespace

ConvertibleBondSpecification::ConvertibleBondSpecification(
    const std::string& id, const std::string& udlId, const std::shared_ptr<const BondSpecification>& bondSpecification,
    const std::vector<Conversion>& conversions, const std::vector<CallPut>& callsPuts)
    // Arguments are evaluated in any order: each one checks the bond.
    : BaseSpecification(id, requireConvertedBond(bondSpecification).getExpiry(), requireConvertedBond(bondSpecification).getIssuer(),
                        Currency(Currency::fromString(requireConvertedBond(bondSpecification).getCurrencyText())),
                        SecuritizationLevel::fromString(requireConvertedBond(bondSpecification).getSecuritizationLevel()),
                        StringMap{{udlId, ""}}, requireConvertedBond(bondSpecification).getHolidays(),
                        requireConvertedBond(bondSpecification).getExSettle(), requireConvertedBond(bondSpecification).getTradeSettle(),
                        StringMap(), "OTHER"),
      bondSpecification_(bondSpecification),
      conversions_(conversions),
      callsPuts_(callsPuts) {}

std::shared_ptr<const BarrierSpecification> ConvertibleBondSpecification::convertToBarrierSpecification(
    const std::shared_ptr<const DiscountCurve>& fwdCurve, double fixedRate) const {
    // The bond's flows after its issue date, in currency; their year fractions are not used.
    std::vector<double> amounts;
    std::vector<double> times;
    std::vector<ptime> dates;
    BondPricer::computeCashflows(amounts, times, dates, bondSpecification_->getIssueDate(),
                                 std::make_shared<const DayCounter>(DayCounter::Act365Fixed), bondSpecification_,
                                 fwdCurve, fixedRate);
    return restateAsBarrierSpecification(amounts, dates);
}

std::shared_ptr<const BarrierSpecification> ConvertibleBondSpecification::restateAsBarrierSpecification(
    const std::vector<double>& amounts, const std::vector<ptime>& dates) const {
    if (amounts.size() != dates.size())
        ZUR_THROW("ConvertibleBondSpecification: " << amounts.size() << " cash flow amounts for " << dates.size()
                                                   << " dates");
    std::map<ptime, double> byDate;
    for (std::size_t i = 0; i < dates.size(); ++i) byDate[dates[i]] += amounts[i];

    double finalAmount = 0.0;
    BarrierSchedule::Barriers up;
    for (const auto& flow : byDate) {
        if (flow.first == expiry_) {
            finalAmount = flow.second;
            continue;
        }
        auto rebate = std::make_shared<PayoffStructure>(OptionType::Rebate, flow.second);
        auto payoff = std::make_shared<BarrierPayoff>("", ptime(), nullptr, rebate);
        up.push_back(std::make_shared<BarrierDefinition>(flow.first, flow.first, payoff, 0.0, false));
    }
    const auto barriers = std::make_shared<const BarrierSchedule>(up, BarrierSchedule::Barriers());
    const auto finalPayoff = std::make_shared<const PayoffStructure>(Numerics::Grid::Grid1D(1, 0.0, 0.0),
                                                                     std::vector<double>{finalAmount});

    std::vector<ptime> starts;
    std::vector<ptime> ends;
    std::vector<std::shared_ptr<PayoffStructure>> payoffs;
    for (const auto& c : conversions_) {
        starts.push_back(c.start);
        ends.push_back(c.end);
        payoffs.push_back(
            std::make_shared<PayoffStructure>(c.reverse ? OptionType::ShortStock : OptionType::LongStock, c.ratio));
    }
    for (const auto& c : callsPuts_) {
        starts.push_back(c.start);
        ends.push_back(c.end);
        payoffs.push_back(
            std::make_shared<PayoffStructure>(c.call ? OptionType::ShortRebate : OptionType::Rebate, c.strike));
    }
    const auto exercise = std::make_shared<const ExerciseSchedule>(starts, ends, payoffs);

    return std::make_shared<const BarrierSpecification>(
        objId_, issuer_, SecuritizationLevel::fromString(secLvl_), Currency(Currency::fromString(curr_)),
        udlIds_.begin()->first, expiry_, barriers, finalPayoff, 1.0, exercise, "", 0, 0, StringMap(),
        "BARRIER_OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
