#include "Finance/Specification/RainbowUnderlyingSpec.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/FixingView.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The printed name of an enumeration value numbered like the names.
template <std::size_t N>
std::string nameOf(const char* const (&names)[N], int value, const char* kind) {
    if (value < 0 || value >= static_cast<int>(N)) ZUR_THROW("Error: unknown " << kind << " " << value);
    return names[value];
}

// The value whose name equals the text in any letter case.
template <class Type, std::size_t N>
Type parseName(const char* const (&names)[N], const std::string& text, const char* kind) {
    const std::string u = Utilities::upperCase(text);
    for (std::size_t i = 0; i < N; ++i)
        if (Utilities::upperCase(names[i]) == u) return static_cast<Type>(i);
    ZUR_THROW("Error: could not parse " << kind << " " << text << Utilities::acceptedValues(names, true));
}

const char* const kAggregationNames[] = {"None",  "Basket", "WorstOf", "BestOf", "General", "BasketOfPerformances",
                                         "PerformanceOfBasket", "Asian",   "LookbackBestOf", "LookbackWorstOf"};
const char* const kTimeAggregationNames[] = {"None", "Min", "Max", "Mean"};
const char* const kReferenceNames[] = {"None", "FwdStartSingle", "FwdStartBasket", "FloatingStrikeBasket"};

constexpr double noBound = std::numeric_limits<double>::max();

}  // namespace

std::string RainbowUnderlyingSpec::AggregationType::toString(Type type) {
    return nameOf(kAggregationNames, type, "underlying aggregation type");
}

RainbowUnderlyingSpec::AggregationType::Type RainbowUnderlyingSpec::AggregationType::fromString(
    const std::string& text) {
    return parseName<Type>(kAggregationNames, text, "underlying aggregation type");
}

std::string RainbowUnderlyingSpec::TimeAggregationType::toString(Type type) {
    return nameOf(kTimeAggregationNames, type, "time aggregation type");
}

RainbowUnderlyingSpec::TimeAggregationType::Type RainbowUnderlyingSpec::TimeAggregationType::fromString(
    const std::string& text) {
    return parseName<Type>(kTimeAggregationNames, text, "time aggregation type");
}

std::string RainbowUnderlyingSpec::ReferenceValueType::toString(Type type) {
    return nameOf(kReferenceNames, type, "reference value type");
}

RainbowUnderlyingSpec::ReferenceValueType::Type RainbowUnderlyingSpec::ReferenceValueType::fromString(
    const std::string& text) {
    return parseName<Type>(kReferenceNames, text, "reference value type");
}

RainbowUnderlyingSpec::RainbowUnderlyingSpec(
    const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
    const std::vector<double>& underlyingCaps, const std::vector<double>& underlyingFloors,
    const std::vector<double>& weightsBeforeSort, const std::vector<double>& weightsAfterSort, double basketLevelCap,
    double basketLevelFloor, double additiveOffset, ReferenceValueType::Type refType,
    TimeAggregationType::Type refTimeAggType, const Dates& referenceDates, double floatingStrike,
    TimeAggregationType::Type timeAggType, const Dates& fixingDates, const PastFixings& pastFixingSpots,
    AggregationType::Type type) {
    set(basket, underlyingWeights, underlyingCaps, underlyingFloors, weightsBeforeSort, weightsAfterSort,
        basketLevelCap, basketLevelFloor, additiveOffset, refType, refTimeAggType, referenceDates, floatingStrike,
        timeAggType, fixingDates, pastFixingSpots, type);
}

RainbowUnderlyingSpec::RainbowUnderlyingSpec(
    const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
    const std::vector<double>& underlyingCaps, const std::vector<double>& underlyingFloors,
    const std::vector<double>& weightsBeforeSort, const std::vector<double>& weightsAfterSort, double basketLevelCap,
    double basketLevelFloor, double additiveOffset, ReferenceValueType::Type refType,
    TimeAggregationType::Type refTimeAggType, const Dates& referenceDates, double floatingStrike,
    TimeAggregationType::Type timeAggType, const Dates& fixingDates, const std::shared_ptr<const FixingTable>& fixings,
    AggregationType::Type type)
    : RainbowUnderlyingSpec(basket, underlyingWeights, underlyingCaps, underlyingFloors, weightsBeforeSort,
                            weightsAfterSort, basketLevelCap, basketLevelFloor, additiveOffset, refType,
                            refTimeAggType, referenceDates, floatingStrike, timeAggType, fixingDates,
                            pastFixingsFromTable(basket, fixings), type) {}

void RainbowUnderlyingSpec::set(const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
                                const std::vector<double>& underlyingCaps,
                                const std::vector<double>& underlyingFloors,
                                const std::vector<double>& weightsBeforeSort,
                                const std::vector<double>& weightsAfterSort, double basketLevelCap,
                                double basketLevelFloor, double additiveOffset, ReferenceValueType::Type refType,
                                TimeAggregationType::Type refTimeAggType, const Dates& referenceDates,
                                double floatingStrike, TimeAggregationType::Type timeAggType, const Dates& fixingDates,
                                const PastFixings& pastFixingSpots, AggregationType::Type type) {
    basket_ = basket;
    underlyingWeights_ = underlyingWeights;
    underlyingCaps_ = underlyingCaps;
    underlyingFloors_ = underlyingFloors;
    weightsBeforeSort_ = weightsBeforeSort;
    weightsAfterSort_ = weightsAfterSort;
    basketLevelCap_ = basketLevelCap;
    basketLevelFloor_ = basketLevelFloor;
    additiveOffset_ = additiveOffset;
    refType_ = refType;
    refTimeAggType_ = refTimeAggType;
    referenceDates_ = referenceDates;
    floatingStrike_ = floatingStrike;
    timeAggType_ = timeAggType;
    fixingDates_ = fixingDates;
    pastFixingSpots_ = pastFixingSpots;
    type_ = type;

    checkMembers();
    deriveFlags();
}

void RainbowUnderlyingSpec::checkMembers() const {
    const std::size_t n = basket_.size();
    if (underlyingWeights_.size() != n)
        ZUR_THROW("Error: dim underlying weights != dim basket " << underlyingWeights_.size() << " " << n);
    if (weightsBeforeSort_.size() != n)
        ZUR_THROW("Error: dim weights before sort != dim basket " << weightsBeforeSort_.size() << " " << n);
    if (weightsAfterSort_.size() != n)
        ZUR_THROW("Error: dim weights after sort != dim basket " << weightsAfterSort_.size() << " " << n);
    if (!underlyingCaps_.empty() && underlyingCaps_.size() != n)
        ZUR_THROW("Error: dim underlying caps != dim basket " << underlyingCaps_.size() << " " << n);
    if (!underlyingFloors_.empty() && underlyingFloors_.size() != n)
        ZUR_THROW("Error: dim underlying floors != dim basket " << underlyingFloors_.size() << " " << n);
    // A weight that is not a finite number makes every level of the basket
    // NaN or infinite; a bound that is not a number bounds nothing.
    const auto requireNumber = [](double value, const auto& name, bool finite) {
        if (finite ? !std::isfinite(value) : std::isnan(value))
            ZUR_THROW("Error: " << name << " is " << value << ", not a " << (finite ? "finite number" : "number"));
    };
    const auto requireNumbers = [&requireNumber](const std::vector<double>& values, const char* name, bool finite) {
        for (std::size_t i = 0; i < values.size(); ++i)
            requireNumber(values[i], std::string(name) + "[" + std::to_string(i) + "]", finite);
    };
    requireNumbers(underlyingWeights_, "underlyingWeights", true);
    requireNumbers(weightsBeforeSort_, "weightsBeforeSort", true);
    requireNumbers(weightsAfterSort_, "weightsAfterSort", true);
    checkMemberWeights();
    requireNumbers(underlyingCaps_, "underlyingCaps", false);
    requireNumbers(underlyingFloors_, "underlyingFloors", false);
    requireNumber(basketLevelCap_, "basketLevelCap", false);
    requireNumber(basketLevelFloor_, "basketLevelFloor", false);
    requireNumber(additiveOffset_, "additiveOffset", true);

    if (refType_ != ReferenceValueType::None && referenceDates_.empty())
        ZUR_THROW("Error: reference value type != None (" << static_cast<int>(refType_)
                                                          << ") , but no reference dates given.");
    if (refType_ == ReferenceValueType::None && !referenceDates_.empty())
        ZUR_THROW("Error: reference value type == None, but reference dates are given: #=" << referenceDates_.size());
    for (std::size_t i = 1; i < referenceDates_.size(); ++i)
        if (!(referenceDates_[i - 1] < referenceDates_[i]))
            ZUR_THROW("Error: reference dates are not sorted " << referenceDates_[i - 1] << " >= "
                                                               << referenceDates_[i]);
    for (std::size_t i = 1; i < fixingDates_.size(); ++i)
        if (!(fixingDates_[i - 1] < fixingDates_[i]))
            ZUR_THROW("Error: fixing dates are not sorted " << fixingDates_[i - 1] << " >= " << fixingDates_[i]);
    if (!referenceDates_.empty() && !fixingDates_.empty() && fixingDates_.front() < referenceDates_.back())
        ZUR_THROW("Error: fixing dates are >= all refernce dates " << fixingDates_.front() << " < "
                                                                   << referenceDates_.back());
}

void RainbowUnderlyingSpec::checkMemberWeights() const {
    const std::size_t n = basket_.size();
    // Ranked members (worst-of, best-of, rank weights that differ) are
    // ordered by their weighted levels: a member at 0 is always the worst, a
    // short one turns the order around.
    bool ranked = type_ == AggregationType::WorstOf || type_ == AggregationType::BestOf ||
                  type_ == AggregationType::LookbackWorstOf || type_ == AggregationType::LookbackBestOf;
    for (const double a : weightsAfterSort_) ranked = ranked || a != weightsAfterSort_.front();
    const char* why = nullptr;
    bool zeroAllowed = false, beforeSortToo = true;
    if (ranked) {
        why = "the members of a ranked basket (worst-of, best-of) are ordered by their weighted levels, which a "
              "member at 0 or held short turns around";
    } else if (refType_ == ReferenceValueType::FwdStartSingle) {
        // The weight divides, and a minimum or maximum over the reference
        // dates would pick the other end for a short member; the weights
        // before sorting only scale the performances (a basket of
        // performances may hold one short).
        why = "each member is taken relative to its own weighted level at the reference dates (FwdStartSingle), "
              "which divides by the weight";
        beforeSortToo = false;
    } else if (refType_ == ReferenceValueType::FwdStartBasket) {
        why = "the basket is taken relative to its own level at the reference dates (FwdStartBasket), which a "
              "member held short can bring to 0 or below";
        zeroAllowed = true;
    }
    const auto require = [&](const std::vector<double>& values, const char* name) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] < 0.0 || (values[i] == 0.0 && !zeroAllowed))
                ZUR_THROW("Error: " << name << "[" << i << "] of basket member " << basket_[i] << " is " << values[i]
                                    << ", " << (zeroAllowed ? "below 0" : "not positive") << ": " << why);
    };
    if (why) {
        require(underlyingWeights_, "underlyingWeights");
        if (beforeSortToo) require(weightsBeforeSort_, "weightsBeforeSort");
    }
    // A plain basket may hold members short or at 0 (a spread, a member
    // dropped), but not all of them at 0: its level would not move.
    bool anyWeighted = false, anyRank = false;
    for (std::size_t i = 0; i < n; ++i) anyWeighted = anyWeighted || underlyingWeights_[i] * weightsBeforeSort_[i] != 0.0;
    for (const double a : weightsAfterSort_) anyRank = anyRank || a != 0.0;
    if (n > 0 && !(anyWeighted && anyRank)) {
        std::string members;
        for (std::size_t i = 0; i < n; ++i) members += (i ? ", " : "") + basket_[i];
        ZUR_THROW("Error: every member of the basket " << members << " is weighted 0"
                                                       << (anyWeighted ? " after sorting" : "")
                                                       << ": its level does not depend on its members");
    }
}

void RainbowUnderlyingSpec::deriveFlags() {
    hasCapsOrFloors_ = false;
    for (const double c : underlyingCaps_)
        if (c < boundLimit) hasCapsOrFloors_ = true;
    for (const double f : underlyingFloors_)
        if (f > -boundLimit) hasCapsOrFloors_ = true;
    if (basketLevelCap_ < boundLimit || basketLevelFloor_ > -boundLimit) hasCapsOrFloors_ = true;

    sortIsNeeded_ = false;
    if (basket_.size() >= 2)
        for (const double a : weightsAfterSort_)
            if (std::fabs(a - weightsAfterSort_.front()) > 1e-14) sortIsNeeded_ = true;
}

void RainbowUnderlyingSpec::setTypesRead(std::int32_t refType, std::int32_t refTimeAggType, std::int32_t timeAggType,
                                         std::int32_t type) {
    // Each name's look-up raises for a number outside its enumeration.
    nameOf(kReferenceNames, refType, "reference value type");
    nameOf(kTimeAggregationNames, refTimeAggType, "time aggregation type");
    nameOf(kTimeAggregationNames, timeAggType, "time aggregation type");
    nameOf(kAggregationNames, type, "underlying aggregation type");
    refType_ = static_cast<ReferenceValueType::Type>(refType);
    refTimeAggType_ = static_cast<TimeAggregationType::Type>(refTimeAggType);
    timeAggType_ = static_cast<TimeAggregationType::Type>(timeAggType);
    type_ = static_cast<AggregationType::Type>(type);
}

RainbowUnderlyingSpec::PastFixings RainbowUnderlyingSpec::pastFixingsFromTable(
    const std::vector<std::string>& basket, const std::shared_ptr<const FixingTable>& fixings,
    MissingFixingReport missing, const boost::posix_time::ptime& valuationDate) {
    PastFixings result;
    if (!fixings || basket.empty()) return result;
    const std::size_t b = basket.size();
    const double none = std::numeric_limits<double>::quiet_NaN();
    std::map<boost::posix_time::ptime, std::vector<double>> rows;
    std::vector<boost::posix_time::ptime> dates;
    std::vector<double> values;
    for (std::size_t i = 0; i < b; ++i) {
        fixings->get(dates, values, basket[i]);
        for (std::size_t k = 0; k < dates.size(); ++k) {
            ZUR_ASSERT(!dates[k].is_special(), "fixing of " << basket[i] << " without a valid date: " << dates[k]);
            ZUR_ASSERT(!std::isnan(values[k]), "fixing of " << basket[i] << " on "
                                                            << boost::posix_time::to_iso_string(dates[k])
                                                            << " is not a number");
            if (valuationDate.is_special())
                FixingView::checkFinite(basket[i], dates[k], values[k]);
            else
                FixingView::checkLevel(basket[i], dates[k], values[k], valuationDate);
            auto& row = rows[dates[k]];
            if (row.empty()) row.assign(b, none);
            ZUR_ASSERT(std::isnan(row[i]) || row[i] == values[k],
                       "two different fixings of " << basket[i] << " on "
                                                   << boost::posix_time::to_iso_string(dates[k]) << ": " << row[i]
                                                   << " and " << values[k]);
            row[i] = values[k];
        }
    }
    for (auto& row : rows) {
        for (std::size_t i = 0; i < b; ++i) {
            const bool present = !std::isnan(row.second[i]);
            if (!present && missing == MissingFixingReport::DifferentDates) ZUR_THROW("different fixing dates");
            ZUR_ASSERT(present, "no fixing of " << basket[i] << " on " << boost::posix_time::to_iso_string(row.first)
                                                << ", where another basket member has one");
        }
        result.emplace_back(row.first, std::move(row.second));
    }
    return result;
}

const std::vector<double>* RainbowUnderlyingSpec::rowOfDay(const PastFixings& rows,
                                                          const boost::posix_time::ptime& date) {
    const std::vector<double>* found = nullptr;
    for (const auto& row : rows) {
        if (!ValuationDateRule::isSameDay(row.first, date)) continue;
        ZUR_REQUIRE(!found || *found == row.second, "two different fixings of the basket on "
                                                       << boost::gregorian::to_iso_extended_string(date.date()));
        if (!found) found = &row.second;
    }
    return found;
}

std::shared_ptr<RainbowUnderlyingSpec> RainbowUnderlyingSpec::createAsian(const std::vector<std::string>& basket,
                                                                          const std::vector<double>& weights,
                                                                          const Dates& fixingDates,
                                                                          const PastFixings& pastFixingSpots) {
    const std::vector<double> ones(basket.size(), 1.0);
    return std::make_shared<RainbowUnderlyingSpec>(basket, weights, std::vector<double>(), std::vector<double>(), ones,
                                                   ones, noBound, -noBound, 0.0, ReferenceValueType::None,
                                                   TimeAggregationType::None, Dates(), 0.0, TimeAggregationType::Mean,
                                                   fixingDates, pastFixingSpots, AggregationType::None);
}

std::shared_ptr<RainbowUnderlyingSpec> RainbowUnderlyingSpec::createAsian(
    const std::vector<std::string>& basket, const std::vector<double>& weights, const Dates& fixingDates,
    const std::shared_ptr<const FixingTable>& fixings) {
    return createAsian(basket, weights, fixingDates, pastFixingsFromTable(basket, fixings));
}

std::shared_ptr<RainbowUnderlyingSpec> RainbowUnderlyingSpec::createWorstOf(
    const std::vector<std::string>& basket, const std::vector<double>& weights,
    const boost::posix_time::ptime& referenceDate, const PastFixings& pastFixingSpots) {
    const std::size_t n = basket.size();
    std::vector<double> afterSort(n, 0.0);
    if (n > 0) afterSort[0] = 1.0;
    const bool forwardStart = !referenceDate.is_pos_infinity();
    return std::make_shared<RainbowUnderlyingSpec>(
        basket, weights, std::vector<double>(n, noBound), std::vector<double>(n, -noBound), std::vector<double>(n, 1.0),
        afterSort, noBound, -noBound, 0.0,
        forwardStart ? ReferenceValueType::FwdStartSingle : ReferenceValueType::None,
        forwardStart ? TimeAggregationType::Max : TimeAggregationType::None,
        forwardStart ? Dates{referenceDate} : Dates(), 0.0, TimeAggregationType::None, Dates(), pastFixingSpots,
        AggregationType::WorstOf);
}

}  // namespace Finance
}  // namespace Zureduzad
