#include "Finance/Specification/MemoryExpressSpecification.h"

#include <cmath>
#include <limits>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/PayoffStructure.h"
#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;
using Numerics::Functions::GridFunction1D;

// No upper bound; the lower end of an at-or-below band is half of it, negated.
constexpr double kUnbounded = std::numeric_limits<double>::max();
constexpr double kLow = -8.988465674311579e307;
const double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The function with the value c everywhere.
std::shared_ptr<GridFunction1D> constantPayoff(double c) {
    return std::make_shared<GridFunction1D>(Numerics::Grid::Grid1D(std::vector<double>{0.0}), std::vector<double>{c},
                                            Numerics::Interpolation::LINEAR, Numerics::Extrapolation::CONSTANT);
}

// The payoff structure as a function of the spot, continued linearly beyond
// its ends when it has two points or more. A point listed twice (a jump,
// the second value from the point on) is read as the largest spot below it
// with the first value, then the point with the second: no spot lies
// between them, so the function jumps exactly where the payoff does.
std::shared_ptr<GridFunction1D> payoffFunction(const PayoffStructure& payoff) {
    std::vector<double> spots = payoff.getPayoffSpots();
    for (std::size_t i = 0; i + 1 < spots.size(); ++i)
        if (spots[i + 1] == spots[i]) spots[i] = std::nextafter(spots[i], -std::numeric_limits<double>::infinity());
    return std::make_shared<GridFunction1D>(
        Numerics::Grid::Grid1D(spots), payoff.getPayoffValues(), Numerics::Interpolation::LINEAR,
        spots.size() >= 2 ? Numerics::Extrapolation::LINEAR : Numerics::Extrapolation::CONSTANT);
}

bool anyNaN(const std::vector<double>& values) {
    for (double v : values)
        if (std::isnan(v)) return true;
    return false;
}

}  // namespace

MemoryExpressSpecification::MemoryExpressSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::string& udlId, const boost::posix_time::ptime& expiry,
    const std::shared_ptr<const PayoffStructure>& finalPayoff, double redemptionPrice,
    const std::vector<double>& redemptionLevels, bool redemptionUp, double coupon,
    const std::vector<double>& couponLevels, bool couponUp, const Dates& couponDates, const Dates& couponPaymentDates,
    double shareRatio, const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
    const StringMap& descriptionFields)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {{udlId, ""}}, holidays, exSettle, tradeSettle,
                        descriptionFields, "MEMORY_EXPRESS"),
      finalPayoff_(finalPayoff),
      redemptionPrice_(redemptionPrice),
      redemptionLevels_(redemptionLevels),
      redemptionUp_(redemptionUp),
      coupon_(coupon),
      couponLevels_(couponLevels),
      couponUp_(couponUp),
      couponDates_(couponDates),
      couponPaymentDates_(couponPaymentDates),
      shareRatio_(shareRatio) {
    for (const auto& date : couponDates_)
        ZUR_ASSERT(!Utilities::earlierByCount(expiry_, date), "Coupon Dates after the expiry are not allowed!");
    ZUR_ASSERT(couponPaymentDates_.size() == couponDates_.size(),
               "the same number of coupon dates and coupon payment dates is required");
    ZUR_ASSERT(couponLevels_.size() == couponDates_.size(),
               "the same number of coupon dates and coupon levels is required");
    ZUR_ASSERT(redemptionLevels_.size() == couponDates_.size(),
               "the same number of coupon dates and redemption levels is required");
    ZUR_ASSERT(!couponDates_.empty(), "a memory express needs at least one coupon date");
    ZUR_ASSERT(finalPayoff_, "a memory express needs a final payoff");
    ZUR_ASSERT(!anyNaN(couponLevels_) && !anyNaN(redemptionLevels_),
               "coupon and redemption levels must be numbers, not NaN");
    ZUR_ASSERT(!std::isnan(coupon_) && !std::isnan(redemptionPrice_) && !std::isnan(shareRatio_),
               "coupon, redemption price and share ratio must be numbers, not NaN");
}

const std::string& MemoryExpressSpecification::getUdlId() const {
    ZUR_REQUIRE(!udlIds_.empty(), getClassName() << " " << objId_ << " has no underlying");
    return udlIds_.begin()->first;
}

void MemoryExpressSpecification::getFixingDates(std::set<boost::posix_time::ptime>& dates,
                                                const boost::posix_time::ptime& date) const {
    for (const auto& d : couponDates_)
        if (date.is_not_a_date_time() || !Utilities::earlierByCount(date, d)) dates.insert(d);
    if (date.is_not_a_date_time() || !Utilities::earlierByCount(date, expiry_)) dates.insert(expiry_);
}

boost::posix_time::ptime MemoryExpressSpecification::getLastPaymentDate() const {
    ptime last = expiry_;
    for (const auto& d : couponPaymentDates_) keepLater(last, d);
    return last;
}

// ---- barrier layout of the rainbow description ----

std::size_t MemoryExpressSpecification::couponBarrierIndex(std::size_t d, std::size_t j) const {
    return couponDates_.size() + 1 + d * (d + 1) / 2 + j;
}

std::size_t MemoryExpressSpecification::notPaidBarrierIndex(std::size_t d, std::size_t j) const {
    const std::size_t n = couponDates_.size();
    return n + 1 + n * (n + 1) / 2 + d * (d + 1) / 2 + j;
}

std::size_t MemoryExpressSpecification::paidBarrierIndex(std::size_t f) const {
    const std::size_t n = couponDates_.size();
    return n * n + n + 1 + f;
}

std::size_t MemoryExpressSpecification::rainbowBarrierCount() const {
    const std::size_t n = couponDates_.size();
    return n * n + 2 * n;
}

std::size_t MemoryExpressSpecification::redemptionLinkCount(std::size_t d) const {
    return couponDates_.size() + rainbowBarrierCount() - couponBarrierIndex(d + 1, 0);
}

void MemoryExpressSpecification::requireRainbowMemory() const {
    using Utilities::MemoryLimit;
    const std::size_t n = couponDates_.size();
    // Each barrier in a block of its own with its pointer, two links of a
    // switching barrier, and the links of the redemption barriers (held twice
    // while the last one is handed over).
    const double barrier = MemoryLimit::heapBlockBytes(sizeof(RainbowBarrierSpec) + 16.0) +
                           sizeof(RainbowSpecification::Barriers::value_type) +
                           MemoryLimit::heapBlockBytes(2.0 * sizeof(RainbowBarrierSpec::Activations::value_type));
    double bytes = static_cast<double>(rainbowBarrierCount()) * barrier;
    double items = static_cast<double>(rainbowBarrierCount());
    const double link = sizeof(RainbowBarrierSpec::Activations::value_type);
    for (std::size_t d = 0; d < n; ++d) {
        bytes += MemoryLimit::heapBlockBytes(static_cast<double>(redemptionLinkCount(d)) * link);
        items += static_cast<double>(redemptionLinkCount(d));
    }
    if (n == 0) return;
    bytes += MemoryLimit::heapBlockBytes(static_cast<double>(redemptionLinkCount(0)) * link);
    // Counted in barriers and links.
    MemoryLimit::require(items, bytes / items,
                         getClassName() + ": " + objId_ + ": the rainbow description of " + std::to_string(n) +
                             " coupon dates (" + std::to_string(rainbowBarrierCount()) + " barriers and their links)");
}

MemoryExpressSpecification::Band MemoryExpressSpecification::couponBand(std::size_t d) const {
    const double level = couponLevels_[d];
    return couponUp_ ? Band{level, kUnbounded} : Band{kLow, level};
}

MemoryExpressSpecification::Band MemoryExpressSpecification::missedCouponBand(std::size_t d) const {
    const double level = couponLevels_[d];
    return couponUp_ ? Band{kLow, std::nextafter(level, -kUnbounded)} : Band{std::nextafter(level, kUnbounded), kUnbounded};
}

MemoryExpressSpecification::Band MemoryExpressSpecification::redemptionBand(std::size_t d) const {
    const double level = redemptionLevels_[d];
    return redemptionUp_ ? Band{level, kUnbounded} : Band{kLow, level};
}

const boost::posix_time::ptime& MemoryExpressSpecification::windowStart(std::size_t d) const {
    return couponStartDates_.empty() ? couponDates_[d] : couponStartDates_[d];
}

boost::posix_time::ptime MemoryExpressSpecification::pastHit(std::size_t d, const std::vector<double>& pastValues,
                                                             const Band& band) const {
    return d < pastValues.size() && band.contains(pastValues[d]) ? couponDates_[d] : ptime();
}

MemoryExpressSpecification::PastPayments MemoryExpressSpecification::pastPayments(
    const std::vector<double>& pastValues) const {
    const std::size_t n = couponDates_.size();
    PastPayments paid{std::vector<long>(n, -1), std::vector<bool>(n, false)};
    long missed = 0;
    for (std::size_t d = 0; d < n && d < pastValues.size() && !std::isnan(pastValues[d]); ++d) {
        if (couponBand(d).contains(pastValues[d])) {
            paid.couponState[d] = missed;
            missed = 0;
        } else {
            ++missed;
        }
        if (redemptionBand(d).contains(pastValues[d])) {
            paid.redeemed[d] = true;
            break;
        }
    }
    return paid;
}

// ---- past fixings ----

std::vector<std::pair<boost::posix_time::ptime, std::vector<double>>> MemoryExpressSpecification::fixingsByDate(
    const std::shared_ptr<const FixingTable>& fixingTable, const std::vector<std::string>& members) {
    return RainbowUnderlyingSpec::pastFixingsFromTable(members, fixingTable,
                                                       RainbowUnderlyingSpec::MissingFixingReport::NameMember);
}

void MemoryExpressSpecification::readFixings(const std::shared_ptr<const FixingTable>& fixingTable, Dates& pastDates,
                                             std::vector<double>& fixings) const {
    for (const auto& row : fixingsByDate(fixingTable, {getUdlId()})) {
        pastDates.push_back(row.first);
        fixings.push_back(row.second.front());
    }
}

std::vector<double> MemoryExpressSpecification::valuesOnCouponDates(const Dates& dates,
                                                                    const std::vector<double>& values) const {
    // Matched by calendar date: a fixing stamped at the close counts for a
    // coupon date stamped at midnight, and the other way round.
    std::vector<double> result(couponDates_.size(), kNoValue);
    for (std::size_t d = 0; d < couponDates_.size(); ++d)
        for (std::size_t k = 0; k < dates.size(); ++k) {
            if (dates[k].date() != couponDates_[d].date()) continue;
            ZUR_ASSERT(std::isnan(result[d]) || result[d] == values[k],
                       "two different fixings on the coupon date "
                           << boost::gregorian::to_iso_extended_string(couponDates_[d].date()) << ": " << result[d]
                           << " and " << values[k]);
            result[d] = values[k];
        }
    return result;
}

// ---- rainbow conversion ----

std::shared_ptr<RainbowSpecification> MemoryExpressSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable) const {
    Dates pastDates;
    std::vector<double> fixings;
    readFixings(fixingTable, pastDates, fixings);
    const std::vector<double> pastValues = valuesOnCouponDates(pastDates, fixings);
    RainbowSpecification::Underlyings udls(1);
    createUnderlying(udls, fixings, pastDates);
    return rainbowSpecification(pastValues, udls, "OTHER");
}

std::shared_ptr<RainbowSpecification> MemoryExpressSpecification::rainbowSpecification(
    const std::vector<double>& pastValues, const RainbowSpecification::Underlyings& udls,
    const std::string& productType) const {
    requireRainbowMemory();
    RainbowSpecification::Barriers barriers;
    barriers.reserve(rainbowBarrierCount());
    createRedemptionBarriers(barriers, pastValues);
    createFinalPayoffBarrier(barriers);
    createCouponBarriers(barriers, pastValues);
    createSwitchBarriers(barriers, pastValues);
    return std::make_shared<RainbowSpecification>(objId_, issuer_, SecuritizationLevel::fromString(secLvl_),
                                                  Currency(Currency::fromString(curr_)), expiry_, barriers, udls,
                                                  RainbowSpecification::sum(), false, shareRatio_, holidays_,
                                                  exSettle_, tradeSettle_, StringMap(), productType);
}

void MemoryExpressSpecification::createRedemptionBarriers(RainbowSpecification::Barriers& barriers,
                                                          const std::vector<double>& pastValues) const {
    const std::size_t n = couponDates_.size();
    const std::size_t N = rainbowBarrierCount();
    const auto price = constantPayoff(redemptionPrice_);
    // A redemption on the fixed path is a cash flow known before the
    // valuation date, due at its payment date.
    const PastPayments paid = pastPayments(pastValues);
    for (std::size_t d = 0; d < n; ++d) {
        RainbowBarrierSpec::Activations links;
        links.reserve(redemptionLinkCount(d));
        for (std::size_t i = 0; i <= n; ++i)
            if (i != d) links.emplace_back(i, false);
        for (std::size_t i = couponBarrierIndex(d + 1, 0); i < N; ++i) links.emplace_back(i, false);
        const Band band = redemptionBand(d);
        const ptime& date = couponDates_[d];
        barriers.push_back(std::make_shared<RainbowBarrierSpec>(
            date, date, Dates(), band.lower, band.upper, 0, links, true, price, nullptr, couponPaymentDates_[d],
            pastHit(d, pastValues, band), paid.redeemed[d] ? redemptionPrice_ : 0.0));
        ZUR_LOG(DEBUG) << "Add redemption barrier for coupon date " << boost::posix_time::to_iso_string(date);
    }
}

void MemoryExpressSpecification::createFinalPayoffBarrier(RainbowSpecification::Barriers& barriers) const {
    ZUR_ASSERT(finalPayoff_, "a memory express needs a final payoff");
    const auto payoff = payoffFunction(*finalPayoff_);
    barriers.push_back(std::make_shared<RainbowBarrierSpec>(expiry_, expiry_, Dates(), 0.0, 0.0, 0,
                                                            RainbowBarrierSpec::Activations(), true, payoff, payoff,
                                                            expiry_, ptime(), 0.0));
}

void MemoryExpressSpecification::createCouponBarriers(RainbowSpecification::Barriers& barriers,
                                                      const std::vector<double>& pastValues) const {
    // One payoff per memory state, shared by the coupon barriers of every date.
    std::vector<std::shared_ptr<GridFunction1D>> payoffs;
    // The coupon of the memory state reached on the fixed path is a cash flow
    // known before the valuation date.
    const PastPayments paid = pastPayments(pastValues);
    for (std::size_t d = 0; d < couponDates_.size(); ++d) {
        const Band band = couponBand(d);
        const ptime& date = couponDates_[d];
        for (std::size_t j = 0; j <= d; ++j) {
            const double amount = static_cast<double>(j + 1) * coupon_;
            if (payoffs.size() == j) payoffs.push_back(constantPayoff(amount));
            barriers.push_back(std::make_shared<RainbowBarrierSpec>(
                windowStart(d), date, Dates(), band.lower, band.upper, 0, RainbowBarrierSpec::Activations(), d == 0,
                payoffs[j], nullptr, couponPaymentDates_[d], pastHit(d, pastValues, band),
                paid.couponState[d] == static_cast<long>(j) ? amount : 0.0));
            ZUR_LOG(DEBUG) << "Add coupon barrier for coupon date " << boost::posix_time::to_iso_string(date) << ": ";
            ZUR_LOG(DEBUG) << "Coupon: " << amount << " Level: " << couponLevels_[d];
        }
    }
}

void MemoryExpressSpecification::createSwitchBarriers(RainbowSpecification::Barriers& barriers,
                                                      const std::vector<double>& pastValues) const {
    const std::size_t n = couponDates_.size();
    for (std::size_t d = 0; d + 1 < n; ++d) {
        const Band band = missedCouponBand(d);
        const ptime& date = couponDates_[d];
        for (std::size_t j = 0; j <= d; ++j) {
            RainbowBarrierSpec::Activations links{{couponBarrierIndex(d + 1, j + 1), true}};
            if (d + 2 < n) links.emplace_back(notPaidBarrierIndex(d + 1, j + 1), true);
            barriers.push_back(std::make_shared<RainbowBarrierSpec>(windowStart(d), date, Dates(), band.lower,
                                                                    band.upper, 0, links, d == 0, nullptr, nullptr,
                                                                    date, pastHit(d, pastValues, band), 0.0));
            ZUR_LOG(DEBUG) << "Add switching barrier  (if coupon was not paid) for coupon date "
                           << boost::posix_time::to_iso_string(date);
        }
    }
    for (std::size_t f = 0; f + 1 < n; ++f) {
        const Band band = couponBand(f);
        const ptime& date = couponDates_[f];
        RainbowBarrierSpec::Activations links{{couponBarrierIndex(f + 1, 0), true}};
        if (f + 2 < n) links.emplace_back(notPaidBarrierIndex(f + 1, 0), true);
        barriers.push_back(std::make_shared<RainbowBarrierSpec>(windowStart(f), date, Dates(), band.lower, band.upper,
                                                                0, links, true, nullptr, nullptr,
                                                                couponPaymentDates_[f], pastHit(f, pastValues, band),
                                                                0.0));
        ZUR_LOG(DEBUG) << "Add switching barrier (if coupon was paid) for coupon date "
                       << boost::posix_time::to_iso_string(date);
    }
}

void MemoryExpressSpecification::createUnderlying(RainbowSpecification::Underlyings& udls,
                                                  const std::vector<double>& pastValues,
                                                  const Dates& pastDates) const {
    ZUR_ASSERT(pastValues.size() == pastDates.size(),
               pastDates.size() << " past dates but " << pastValues.size() << " past values");
    using U = RainbowUnderlyingSpec;
    U::PastFixings spots;
    for (std::size_t k = 0; k < pastDates.size(); ++k) spots.emplace_back(pastDates[k], std::vector<double>{pastValues[k]});
    auto udl = std::make_shared<U>(std::vector<std::string>{getUdlId()}, std::vector<double>{1.0},
                                   std::vector<double>(), std::vector<double>(), std::vector<double>{1.0},
                                   std::vector<double>{1.0}, kUnbounded, -kUnbounded, 0.0, U::ReferenceValueType::None,
                                   U::TimeAggregationType::None, U::Dates(), 0.0, U::TimeAggregationType::None,
                                   U::Dates(), spots, U::AggregationType::None);
    if (udls.empty())
        udls.push_back(udl);
    else
        udls.front() = udl;
}

}  // namespace Finance
}  // namespace Zureduzad
