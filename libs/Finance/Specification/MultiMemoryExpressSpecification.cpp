#include "Finance/Specification/MultiMemoryExpressSpecification.h"

#include <cmath>
#include <limits>
#include <locale>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

const char* const kMultiUnderlyingTypeNames[] = {"Basket", "WorstOf", "BestOf"};

}  // namespace

std::string MultiMemoryExpressSpecification::UnderlyingType::toString(Type type) {
    const int value = static_cast<int>(type);
    if (value < 0 || value > 2) ZUR_THROW("Unknown underlying type " << value);
    return kMultiUnderlyingTypeNames[value];
}

MultiMemoryExpressSpecification::UnderlyingType::Type MultiMemoryExpressSpecification::UnderlyingType::fromString(
    const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text, std::locale());
    if (upper == "BASKET") return Basket;
    if (upper == "WORSTOF") return WorstOf;
    if (upper == "BESTOF") return BestOf;
    ZUR_THROW("Could not parse underlying type " << text
                                                  << Utilities::acceptedValues({"Basket", "WorstOf", "BestOf"}, true));
}

MultiMemoryExpressSpecification::MultiMemoryExpressSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights, UnderlyingType udlType,
    const boost::posix_time::ptime& expiry, const std::shared_ptr<const PayoffStructure>& finalPayoff,
    double redemptionPrice, const std::vector<double>& redemptionLevels, bool redemptionUp, double coupon,
    const std::vector<double>& couponLevels, bool couponUp, const Dates& couponDates, const Dates& couponPaymentDates,
    double shareRatio, const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
    const StringMap& descriptionFields)
    : MemoryExpressSpecification(id, issuer, secLvl, curr, "", expiry, finalPayoff, redemptionPrice, redemptionLevels,
                                 redemptionUp, coupon, couponLevels, couponUp, couponDates, couponPaymentDates,
                                 shareRatio, holidays, exSettle, tradeSettle, descriptionFields),
      basket_(basket),
      underlyingWeights_(underlyingWeights),
      udlType_(udlType.toString()) {
    productType_ = "MULTI_MEMORY_EXPRESS";
    for (const auto& member : basket_) udlIds_[member] = "";
    ZUR_ASSERT(basket_.size() == underlyingWeights_.size(), "basket must have same size as underlyingWeights");
    ZUR_ASSERT(!basket_.empty(), "a multi memory express needs at least one basket member");
    for (double w : underlyingWeights_) ZUR_ASSERT(!std::isnan(w), "underlying weights must be numbers, not NaN");
    // A worst-of or best-of ranks its members by their weighted levels: a
    // weight of 0 or below turns the ranking around. A plain basket may hold
    // a member short or at 0 (a spread, a member dropped), not all of them.
    const bool ranked = udlType.getType() != UnderlyingType::Basket;
    bool anyWeighted = false;
    for (std::size_t i = 0; i < basket_.size(); ++i) {
        ZUR_ASSERT(std::isfinite(underlyingWeights_[i]),
                   "the weight " << underlyingWeights_[i] << " of basket member " << basket_[i] << " must be finite");
        ZUR_ASSERT(!ranked || underlyingWeights_[i] > 0.0,
                   "the weight " << underlyingWeights_[i] << " of basket member " << basket_[i]
                                 << " must be positive: a " << udlType_
                                 << " ranks its members by their weighted levels, which a member at 0 or held short "
                                    "turns around");
        anyWeighted = anyWeighted || underlyingWeights_[i] != 0.0;
    }
    ZUR_ASSERT(anyWeighted, "every member of the basket is weighted 0: its level does not depend on its members");
}

double MultiMemoryExpressSpecification::basketValue(const std::vector<double>& levels) const {
    ZUR_ASSERT(levels.size() == basket_.size(),
               levels.size() << " levels for a basket of " << basket_.size() << " members");
    const auto kind = UnderlyingType::fromString(udlType_);
    double value = underlyingWeights_[0] * levels[0];
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const double weighted = underlyingWeights_[i] * levels[i];
        if (kind == UnderlyingType::Basket)
            value += weighted;
        else if (kind == UnderlyingType::WorstOf ? weighted < value : weighted > value)
            value = weighted;
    }
    return value;
}

std::shared_ptr<RainbowSpecification> MultiMemoryExpressSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable) const {
    ZUR_REQUIRE(couponPaymentDates_.size() == couponDates_.size(),
                "Payment dates and coupon dates must have the same size.");
    Dates pastDates;
    std::vector<std::vector<double>> constituentFixings;
    std::vector<double> basketValues;
    for (auto& row : fixingsByDate(fixingTable, basket_)) {
        pastDates.push_back(row.first);
        basketValues.push_back(basketValue(row.second));
        constituentFixings.push_back(std::move(row.second));
    }
    const std::vector<double> pastValues = valuesOnCouponDates(pastDates, basketValues);
    RainbowSpecification::Underlyings udls(1);
    createUnderlying(udls, constituentFixings, pastDates);
    return rainbowSpecification(pastValues, udls, "MULTI_MEMORY_EXPRESS");
}

void MultiMemoryExpressSpecification::createUnderlying(RainbowSpecification::Underlyings& udls,
                                                       const std::vector<std::vector<double>>& constituentFixings,
                                                       const Dates& pastDates) const {
    ZUR_ASSERT(constituentFixings.size() == pastDates.size(),
               pastDates.size() << " past dates but " << constituentFixings.size() << " lists of past fixings");
    const std::size_t b = basket_.size();
    using U = RainbowUnderlyingSpec;
    U::PastFixings spots;
    for (std::size_t k = 0; k < pastDates.size(); ++k) {
        ZUR_ASSERT(constituentFixings[k].size() == b,
                   "Number of historical fixings " << constituentFixings[k].size() << " for fixing date "
                                                   << boost::posix_time::to_iso_string(pastDates[k])
                                                   << " does not match the basket size " << b);
        spots.emplace_back(pastDates[k], constituentFixings[k]);
    }
    std::vector<double> afterSort;
    switch (UnderlyingType::fromString(udlType_)) {
        case UnderlyingType::Basket:
            afterSort.assign(b, 1.0);
            break;
        case UnderlyingType::WorstOf:
            afterSort.assign(b, 0.0);
            afterSort.front() = 1.0;
            break;
        case UnderlyingType::BestOf:
            afterSort.assign(b, 0.0);
            afterSort.back() = 1.0;
            break;
        default:
            ZUR_THROW("Strange bug! Unknown underlying type " << udlType_);
    }
    constexpr double noBound = std::numeric_limits<double>::max();
    auto udl = std::make_shared<U>(basket_, underlyingWeights_, std::vector<double>(), std::vector<double>(),
                                   std::vector<double>(b, 1.0), afterSort, noBound, -noBound, 0.0,
                                   U::ReferenceValueType::None, U::TimeAggregationType::None, U::Dates(), 0.0,
                                   U::TimeAggregationType::None, U::Dates(), spots,
                                   U::AggregationType::fromString(udlType_));
    if (udls.empty())
        udls.push_back(udl);
    else
        udls.front() = udl;
}

MemoryExpressSpecification::BarrierParts MultiMemoryExpressSpecification::convertIntoBarrierSpecification(
    const std::shared_ptr<const FixingTable>& /*fixingTable*/, const boost::posix_time::ptime& /*valuationDate*/) const {
    ZUR_THROW("Conversion into BarrierSpecification not possible for MultiMemoryExpressSpecification");
}

}  // namespace Finance
}  // namespace Zureduzad
