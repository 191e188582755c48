// One total underlying of a rainbow description: a basket of underlyings
// combined across members (weights, bounds, ranking) and across time
// (reference and fixing dates), with past fixings for dates already passed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class FixingTable;

class RainbowUnderlyingSpec {
public:
    struct AggregationType {
        enum Type {
            None = 0,
            Basket = 1,
            WorstOf = 2,
            BestOf = 3,
            General = 4,
            BasketOfPerformances = 5,
            PerformanceOfBasket = 6,
            Asian = 7,
            LookbackBestOf = 8,
            LookbackWorstOf = 9
        };
        static std::string toString(Type type);
        static Type fromString(const std::string& text);
    };
    struct TimeAggregationType {
        enum Type { None = 0, Min = 1, Max = 2, Mean = 3 };
        static std::string toString(Type type);
        static Type fromString(const std::string& text);
    };
    struct ReferenceValueType {
        enum Type { None = 0, FwdStartSingle = 1, FwdStartBasket = 2, FloatingStrikeBasket = 3 };
        static std::string toString(Type type);
        static Type fromString(const std::string& text);
    };

    using Dates = std::vector<boost::posix_time::ptime>;
    using PastFixings = std::vector<std::pair<boost::posix_time::ptime, std::vector<double>>>;

    // A bound counts only within this magnitude; the factories pass +-max() for none.
    static constexpr double boundLimit = 8.988465674311579e307;

    RainbowUnderlyingSpec() = default;
    RainbowUnderlyingSpec(const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
                          const std::vector<double>& underlyingCaps, const std::vector<double>& underlyingFloors,
                          const std::vector<double>& weightsBeforeSort, const std::vector<double>& weightsAfterSort,
                          double basketLevelCap, double basketLevelFloor, double additiveOffset,
                          ReferenceValueType::Type refType, TimeAggregationType::Type refTimeAggType,
                          const Dates& referenceDates, double floatingStrike, TimeAggregationType::Type timeAggType,
                          const Dates& fixingDates, const PastFixings& pastFixingSpots, AggregationType::Type type);
    // Past fixings read from the table (an empty pointer means none).
    RainbowUnderlyingSpec(const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
                          const std::vector<double>& underlyingCaps, const std::vector<double>& underlyingFloors,
                          const std::vector<double>& weightsBeforeSort, const std::vector<double>& weightsAfterSort,
                          double basketLevelCap, double basketLevelFloor, double additiveOffset,
                          ReferenceValueType::Type refType, TimeAggregationType::Type refTimeAggType,
                          const Dates& referenceDates, double floatingStrike, TimeAggregationType::Type timeAggType,
                          const Dates& fixingDates, const std::shared_ptr<const FixingTable>& fixings,
                          AggregationType::Type type);

    void set(const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
             const std::vector<double>& underlyingCaps, const std::vector<double>& underlyingFloors,
             const std::vector<double>& weightsBeforeSort, const std::vector<double>& weightsAfterSort,
             double basketLevelCap, double basketLevelFloor, double additiveOffset, ReferenceValueType::Type refType,
             TimeAggregationType::Type refTimeAggType, const Dates& referenceDates, double floatingStrike,
             TimeAggregationType::Type timeAggType, const Dates& fixingDates, const PastFixings& pastFixingSpots,
             AggregationType::Type type);

    // The weighted mean over the fixing dates of a basket.
    static std::shared_ptr<RainbowUnderlyingSpec> createAsian(const std::vector<std::string>& basket,
                                                              const std::vector<double>& weights,
                                                              const Dates& fixingDates,
                                                              const PastFixings& pastFixingSpots);
    static std::shared_ptr<RainbowUnderlyingSpec> createAsian(const std::vector<std::string>& basket,
                                                              const std::vector<double>& weights,
                                                              const Dates& fixingDates,
                                                              const std::shared_ptr<const FixingTable>& fixings);
    // The worst member; a reference date other than +infinity makes it a
    // forward-start worst-of relative to that date.
    static std::shared_ptr<RainbowUnderlyingSpec> createWorstOf(const std::vector<std::string>& basket,
                                                                const std::vector<double>& weights,
                                                                const boost::posix_time::ptime& referenceDate,
                                                                const PastFixings& pastFixingSpots);

    // How a date on which some basket members have a fixing and others none
    // is reported: "different fixing dates", or naming the member and date.
    enum class MissingFixingReport { DifferentDates, NameMember };

    // Past fixings of the basket members on each date that any of them has,
    // matched by date and in date order, one value per member. A member
    // without a fixing on such a date, two different fixings of one member on
    // one date, a fixing without a valid date and a fixing that is not a
    // number raise. An empty table or basket gives none. The levels are
    // checked (FixingView): for a set valuation date those the valuation sees
    // must be finite and above 0; without one only finite, as a row after the
    // valuation day, which the valuation does not read, may hold 0.
    static PastFixings pastFixingsFromTable(const std::vector<std::string>& basket,
                                            const std::shared_ptr<const FixingTable>& fixings,
                                            MissingFixingReport missing = MissingFixingReport::DifferentDates,
                                            const boost::posix_time::ptime& valuationDate = boost::posix_time::ptime());

    // The row of rows on the calendar day of date (a closing fixing is dated
    // at its publication time, later in its day than the date it fixes); null
    // when that day has none. Two rows of the day with different levels are
    // refused.
    static const std::vector<double>* rowOfDay(const PastFixings& rows, const boost::posix_time::ptime& date);

    // Member j's cap and floor; an empty list bounds nothing on that side.
    double memberCap(std::size_t j) const {
        return underlyingCaps_.empty() ? std::numeric_limits<double>::max() : underlyingCaps_[j];
    }
    double memberFloor(std::size_t j) const {
        return underlyingFloors_.empty() ? -std::numeric_limits<double>::max() : underlyingFloors_[j];
    }
    // The basket of one set of member levels: member j's level level(j)
    // weighted, times factors[j] (its reference factor, 1 without one),
    // bounded per member, ranked when the weights after sort differ, bounded
    // at basket level and offset. work holds one double per member. Every
    // road that values a basket (the paths, the replay of past fixings)
    // computes it here.
    template <class Level>
    double basketValue(const Level& level, const double* factors, double* work) const;

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        checkMembers();
        const std::int32_t refType = refType_, refTimeAggType = refTimeAggType_, timeAggType = timeAggType_,
                           type = type_;
        ar(CEREAL_NVP(basket_), CEREAL_NVP(underlyingWeights_), CEREAL_NVP(underlyingCaps_),
           CEREAL_NVP(underlyingFloors_), CEREAL_NVP(weightsBeforeSort_), CEREAL_NVP(weightsAfterSort_),
           CEREAL_NVP(basketLevelCap_), CEREAL_NVP(basketLevelFloor_), CEREAL_NVP(additiveOffset_),
           cereal::make_nvp("refType_", refType), cereal::make_nvp("refTimeAggType_", refTimeAggType),
           CEREAL_NVP(referenceDates_), CEREAL_NVP(floatingStrike_), cereal::make_nvp("timeAggType_", timeAggType),
           CEREAL_NVP(fixingDates_), CEREAL_NVP(pastFixingSpots_), cereal::make_nvp("type_", type),
           CEREAL_NVP(hasCapsOrFloors_), CEREAL_NVP(sortIsNeeded_));
    }

    // What is read is checked as set() checks its arguments; the two flags
    // are derived again from what they summarise.
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::int32_t refType = 0, refTimeAggType = 0, timeAggType = 0, type = 0;
        ar(CEREAL_NVP(basket_), CEREAL_NVP(underlyingWeights_), CEREAL_NVP(underlyingCaps_),
           CEREAL_NVP(underlyingFloors_), CEREAL_NVP(weightsBeforeSort_), CEREAL_NVP(weightsAfterSort_),
           CEREAL_NVP(basketLevelCap_), CEREAL_NVP(basketLevelFloor_), CEREAL_NVP(additiveOffset_),
           cereal::make_nvp("refType_", refType), cereal::make_nvp("refTimeAggType_", refTimeAggType),
           CEREAL_NVP(referenceDates_), CEREAL_NVP(floatingStrike_), cereal::make_nvp("timeAggType_", timeAggType),
           CEREAL_NVP(fixingDates_), CEREAL_NVP(pastFixingSpots_), cereal::make_nvp("type_", type),
           CEREAL_NVP(hasCapsOrFloors_), CEREAL_NVP(sortIsNeeded_));
        setTypesRead(refType, refTimeAggType, timeAggType, type);
        checkMembers();
        deriveFlags();
    }

    std::vector<std::string> basket_;
    std::vector<double> underlyingWeights_;
    std::vector<double> underlyingCaps_;
    std::vector<double> underlyingFloors_;
    std::vector<double> weightsBeforeSort_;
    std::vector<double> weightsAfterSort_;
    double basketLevelCap_ = 0.0;
    double basketLevelFloor_ = 0.0;
    double additiveOffset_ = 0.0;
    ReferenceValueType::Type refType_ = ReferenceValueType::None;
    TimeAggregationType::Type refTimeAggType_ = TimeAggregationType::None;
    Dates referenceDates_;
    double floatingStrike_ = 0.0;
    TimeAggregationType::Type timeAggType_ = TimeAggregationType::None;
    Dates fixingDates_;
    PastFixings pastFixingSpots_;
    AggregationType::Type type_ = AggregationType::None;
    bool hasCapsOrFloors_ = false;
    bool sortIsNeeded_ = false;

private:
    // Raises unless the members fit together: a finite weight per basket
    // member, caps and floors none or one per member, no bound that is not a
    // number, a finite additive offset, reference dates exactly when a
    // reference value type is set, dates in order.
    void checkMembers() const;
    // Raises where a weight makes the underlying meaningless, saying why:
    // a weight of 0 or below of a ranked member (worst-of, best-of, rank
    // weights that differ), an underlying weight of 0 or below of a member
    // taken relative to its own weighted level (FwdStartSingle), a negative
    // weight in a basket taken relative to its own level (FwdStartBasket),
    // and a basket whose members are all weighted 0. A plain basket may hold
    // members short or at 0.
    void checkMemberWeights() const;
    // hasCapsOrFloors_ and sortIsNeeded_ from the members they summarise.
    void deriveFlags();
    // The four enumerations from the numbers a file holds; a number that
    // names no value raises.
    void setTypesRead(std::int32_t refType, std::int32_t refTimeAggType, std::int32_t timeAggType, std::int32_t type);
};

template <class Level>
double RainbowUnderlyingSpec::basketValue(const Level& level, const double* factors, double* work) const {
    const std::size_t n = underlyingWeights_.size();
    const auto& w = underlyingWeights_;
    const auto& b = weightsBeforeSort_;
    const auto& a = weightsAfterSort_;
    const bool bounded = hasCapsOrFloors_;
    for (std::size_t j = 0; j < n; ++j) {
        work[j] = w[j] * b[j] * factors[j] * level(j);
        if (bounded) work[j] = std::max(memberFloor(j), std::min(memberCap(j), work[j]));
    }
    double sum = 0.0;
    if (sortIsNeeded_) {
        std::sort(work, work + n);
        for (std::size_t k = 0; k < n; ++k) sum += a[k] * work[k];
    } else {
        for (std::size_t j = 0; j < n; ++j) sum += work[j];
        sum *= n > 0 ? a[0] : 0.0;
    }
    return bounded ? additiveOffset_ + std::max(basketLevelFloor_, std::min(basketLevelCap_, sum))
                   : additiveOffset_ + sum;
}

}  // namespace Finance
}  // namespace Zureduzad
