#include "Finance/Specification/EuropeanVanillaSpecification.h"

#include <limits>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

EuropeanVanillaSpecification::EuropeanVanillaSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::string& udlId, OptionType::Type optionType, const boost::posix_time::ptime& expiry, double strike,
    double shareRatio, const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
    const StringMap& descriptionFields, const std::string& productType)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {{udlId, ""}}, holidays, exSettle, tradeSettle,
                        descriptionFields, productType),
      optionType_(OptionType::toString(optionType)),
      strike_(strike),
      shareRatio_(shareRatio) {
    if (optionType_ != OptionType::toString(OptionType::Call) && optionType_ != OptionType::toString(OptionType::Put))
        ZUR_THROW("Error: currently only option type Call or Put is allowed, but is " << optionType_);
    checkShareRatio(shareRatio_);
}

const std::string& EuropeanVanillaSpecification::getUdlId() const {
    ZUR_REQUIRE(!udlIds_.empty(), getClassName() << " " << objId_ << " has no underlying");
    return udlIds_.begin()->first;
}

std::shared_ptr<const BarrierSpecification> EuropeanVanillaSpecification::convertIntoBarrierSpecification(
    const std::shared_ptr<const DividendTable>& /*dividends*/) const {
    auto schedule = std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers(), BarrierSchedule::Barriers());
    auto payoff = std::make_shared<PayoffStructure>(OptionType::fromString(optionType_), strike_);
    return barrierSpecification(schedule, payoff, nullptr, "BARRIER_OTHER");
}

std::shared_ptr<const BarrierSpecification> EuropeanVanillaSpecification::barrierSpecification(
    const std::shared_ptr<const BarrierSchedule>& barriers, const std::shared_ptr<const PayoffStructure>& payoff,
    const std::shared_ptr<const ExerciseSchedule>& exerciseSchedule, const std::string& productType) const {
    return std::make_shared<BarrierSpecification>(
        objId_, getIssuer(), SecuritizationLevel::fromString(secLvl_), Currency(Currency::fromString(curr_)),
        getUdlId(), expiry_, barriers, payoff, shareRatio_, exerciseSchedule, holidays_, exSettle_, tradeSettle_,
        descriptionFields_, productType);
}

std::shared_ptr<RainbowSpecification> EuropeanVanillaSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& /*fixingTable*/) const {
    constexpr double noBound = std::numeric_limits<double>::max();
    using U = RainbowUnderlyingSpec;
    auto udl = std::make_shared<U>(std::vector<std::string>{getUdlId()}, std::vector<double>{1.0},
                                   std::vector<double>(), std::vector<double>(), std::vector<double>{1.0},
                                   std::vector<double>{1.0}, noBound, -noBound, 0.0, U::ReferenceValueType::None,
                                   U::TimeAggregationType::None, U::Dates(), 0.0, U::TimeAggregationType::None,
                                   U::Dates(), U::PastFixings(), U::AggregationType::None);
    const OptionType::Type type = OptionType::fromString(optionType_);
    const double K = strike_;
    std::vector<double> values;
    if (type == OptionType::Call)
        values = {0.0, 0.0, 1.0};
    else if (type == OptionType::Put)
        values = {K, 0.0, 0.0};
    else
        ZUR_THROW("Cannot handle option type " << optionType_);
    auto payoff = std::make_shared<Numerics::Functions::GridFunction1D>(
        Numerics::Grid::Grid1D(std::vector<double>{0.0, K, K + 1.0}), values, Numerics::Interpolation::LINEAR,
        Numerics::Extrapolation::LINEAR);
    static const boost::posix_time::ptime farPast(boost::gregorian::date(1902, 1, 1));
    auto barrier = std::make_shared<RainbowBarrierSpec>(farPast, expiry_, std::vector<boost::posix_time::ptime>(), 0.0,
                                                        0.0, 0, RainbowBarrierSpec::Activations(), true, payoff,
                                                        payoff, expiry_, boost::posix_time::ptime(), 0.0);
    return std::make_shared<RainbowSpecification>(
        objId_, getIssuer(), SecuritizationLevel::fromString(secLvl_), Currency(Currency::fromString(curr_)), expiry_,
        RainbowSpecification::Barriers{barrier}, RainbowSpecification::Underlyings{udl}, RainbowSpecification::sum(),
        false, shareRatio_, "", 0, 0, StringMap(), "OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
