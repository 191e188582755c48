#include "Finance/Specification/AsianVanillaSpecification.h"

#include <cctype>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/PayoffStructure.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

std::string AsianVanillaSpecification::AsianingType::toString(Type type) {
    switch (type) {
        case ARITHMETIC:
            return "ARITHMETIC";
        case GEOMETRIC:
            return "GEOMETRIC";
    }
    const int number = static_cast<int>(type);
    ZUR_THROW("Error: unknown asianing type " << number);
}

AsianVanillaSpecification::AsianingType::Type AsianVanillaSpecification::AsianingType::fromString(
    const std::string& text) {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ARITHMETIC") return ARITHMETIC;
    if (upper == "GEOMETRIC") return GEOMETRIC;
    ZUR_THROW("Error: unknown asianing type " << text << Utilities::acceptedValues({"ARITHMETIC", "GEOMETRIC"}, true));
}

AsianVanillaSpecification::AsianVanillaSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::string& udlId, OptionType::Type type, const boost::posix_time::ptime& expiry, double strike,
    const std::vector<boost::posix_time::ptime>& asianDates, AsianingType::Type asianType, double shareRatio,
    const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {{udlId, ""}}, holidays, exSettle, tradeSettle,
                        descriptionFields, "ASIAN_PV"),
      optionType_(OptionType::toString(type)),
      asianType_(AsianingType::toString(asianType)),
      asianDates_(asianDates),
      strike_(strike),
      shareRatio_(shareRatio) {
    checkTerms();
}

void AsianVanillaSpecification::checkTerms() const {
    if (optionType_ != OptionType::toString(OptionType::Call) && optionType_ != OptionType::toString(OptionType::Put))
        ZUR_THROW("Error: currently only option type Call or Put is allowed, but is " << optionType_);
    for (const auto& d : asianDates_) ZUR_ASSERT(!(d > expiry_), "Asian Dates after the expiry are not allowed!");
    ZUR_REQUIRE(std::isfinite(strike_), "Asian option " << objId_ << ": strike " << strike_ << " is not a finite number");
    ZUR_REQUIRE(std::isfinite(shareRatio_),
                "Asian option " << objId_ << ": share ratio " << shareRatio_ << " is not a finite number");
}

std::shared_ptr<RainbowSpecification> AsianVanillaSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable) const {
    ZUR_REQUIRE(!udlIds_.empty(), getClassName() << " " << objId_ << " has no underlying");
    ZUR_REQUIRE(AsianingType::fromString(asianType_) == AsianingType::ARITHMETIC,
                getClassName() << " " << objId_ << " averages " << asianType_
                               << ", but the rainbow description averages arithmetically");
    const std::vector<std::string> basket{udlIds_.begin()->first};
    auto udl = RainbowUnderlyingSpec::createAsian(basket, {1.0}, asianDates_, fixingTable);
    const PayoffStructure payoff(OptionType::fromString(optionType_), strike_);
    const auto spots = payoff.getPayoffSpots();
    auto function = std::make_shared<Numerics::Functions::GridFunction1D>(
        Numerics::Grid::Grid1D(spots), payoff.getPayoffValues(), Numerics::Interpolation::LINEAR,
        spots.size() >= 2 ? Numerics::Extrapolation::LINEAR : Numerics::Extrapolation::CONSTANT);
    auto barrier = std::make_shared<RainbowBarrierSpec>(expiry_, expiry_, std::vector<boost::posix_time::ptime>(), 0.0,
                                                        0.0, 0, RainbowBarrierSpec::Activations(), true, function,
                                                        function, expiry_, boost::posix_time::ptime(), 0.0);
    return std::make_shared<RainbowSpecification>(
        objId_, issuer_, SecuritizationLevel::fromString(secLvl_), Currency(Currency::fromString(curr_)), expiry_,
        RainbowSpecification::Barriers{barrier}, RainbowSpecification::Underlyings{udl}, RainbowSpecification::sum(),
        false, shareRatio_, holidays_, exSettle_, tradeSettle_, StringMap(), "OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
