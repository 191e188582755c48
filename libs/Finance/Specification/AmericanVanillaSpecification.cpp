#include "Finance/Specification/AmericanVanillaSpecification.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The ex-dividend dates of the table, in table order; none without a table.
std::vector<boost::posix_time::ptime> exDatesOf(const std::shared_ptr<const DividendTable>& dividends) {
    if (!dividends) return {};
    return dividends->getExDates();
}

}  // namespace

AmericanVanillaSpecification::AmericanVanillaSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::string& udlId, OptionType::Type type, const boost::posix_time::ptime& expiry, double strike,
    double shareRatio, bool exerciseBeforeExDate, const std::string& holidays, std::int32_t exSettle,
    std::int32_t tradeSettle, const StringMap& descriptionFields)
    : EuropeanVanillaSpecification(id, issuer, secLvl, curr, udlId, type, expiry, strike, shareRatio, holidays,
                                   exSettle, tradeSettle, descriptionFields, "AMERICAN_PV"),
      exerciseBeforeExDate_(exerciseBeforeExDate) {}

std::shared_ptr<const BarrierSpecification> AmericanVanillaSpecification::convertIntoBarrierSpecification(
    const std::shared_ptr<const DividendTable>& dividends) const {
    return convertIntoBarrierSpecification(exDatesOf(dividends));
}

std::shared_ptr<const BarrierSpecification> AmericanVanillaSpecification::convertIntoBarrierSpecification(
    const std::vector<boost::posix_time::ptime>& exDates) const {
    using boost::posix_time::ptime;
    auto schedule = std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers(), BarrierSchedule::Barriers());
    const OptionType::Type type = OptionType::fromString(optionType_);
    if (type != OptionType::Call && type != OptionType::Put)
        ZUR_THROW("AmericanVanillaSpecification::convertIntoBarrierSpecification(): Only OptionType::Put and "
                  "OptionType::Call can currently be converted but OptionType is "
                  << OptionType::toString(type));
    auto exercisePayoff = std::make_shared<PayoffStructure>(type, strike_);

    static const ptime firstStart(boost::gregorian::date(1901, 1, 1));
    const boost::posix_time::time_duration twoDays = boost::posix_time::hours(48);
    std::vector<ptime> starts{firstStart}, ends;
    std::vector<std::shared_ptr<PayoffStructure>> payoffs;
    if (!exerciseBeforeExDate_)
        for (const auto& e : exDates)
            if (e < expiry_ + twoDays) {
                ends.push_back(e - twoDays);
                starts.push_back(e);
                payoffs.push_back(exercisePayoff);
            }
    if (expiry_ > starts.back()) {
        ends.push_back(expiry_);
        payoffs.push_back(exercisePayoff);
    } else {
        starts.pop_back();
    }
    auto exercise = std::make_shared<ExerciseSchedule>(starts, ends, payoffs);
    auto terminal = std::make_shared<PayoffStructure>(type, strike_);
    return barrierSpecification(schedule, terminal, exercise, "AMERICAN_PV");
}

std::shared_ptr<RainbowSpecification> AmericanVanillaSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& /*fixingTable*/) const {
    ZUR_THROW("AmericanVanillaSpecification " << objId_
                                             << " cannot be converted into a rainbow description: its early "
                                                "exercise would be lost and it would be priced as a European option");
}

}  // namespace Finance
}  // namespace Zureduzad
