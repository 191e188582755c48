#include "Finance/Specification/ExpressPlusSpecification.h"

#include <cctype>
#include <cmath>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/FixingView.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;
using Activations = RainbowBarrierSpec::Activations;
using Payoff = RainbowBarrierSpec::Payoff;

// No bound: every value lies in [-kMax, kMax].
constexpr double kMax = std::numeric_limits<double>::max();

const char* const kUnderlyingTypeNames[] = {"PerformanceOfBasket", "BasketOfPerformances", "WorstOf", "BestOf"};

// A window barrier (or one observed at the given dates) without payoff, on
// the barrier underlying.
std::shared_ptr<RainbowBarrierSpec> trigger(const ptime& start, const ptime& end, const std::vector<ptime>& obs,
                                            double lower, double upper, const Activations& links) {
    return std::make_shared<RainbowBarrierSpec>(start, end, obs, lower, upper, 0, links, true, Payoff(), Payoff(), end,
                                                ptime(), 0.0);
}

// A barrier observed once, on the full band, at its pay date.
std::shared_ptr<RainbowBarrierSpec> atDate(const ptime& date, std::uint64_t udl, bool active, const Payoff& payoff,
                                           const Activations& links) {
    return std::make_shared<RainbowBarrierSpec>(date, date, std::vector<ptime>{date}, -kMax, kMax, udl, links, active,
                                                payoff, Payoff(), date, ptime(), 0.0);
}

}  // namespace

std::string ExpressPlusSpecification::UnderlyingType::toString(Type type) {
    const int value = static_cast<int>(type);
    if (value < 0 || value > 3) ZUR_THROW("Unknown underlying type " << value);
    return kUnderlyingTypeNames[value];
}

ExpressPlusSpecification::UnderlyingType::Type ExpressPlusSpecification::UnderlyingType::fromString(
    const std::string& text) {
    const std::string u = Utilities::upperCase(text);
    for (int i = 0; i < 4; ++i)
        if (Utilities::upperCase(kUnderlyingTypeNames[i]) == u) return static_cast<Type>(i);
    ZUR_THROW("Could not parse underlying type " << text << Utilities::acceptedValues(kUnderlyingTypeNames, true));
}

ExpressPlusSpecification::ExpressPlusSpecification() = default;

ExpressPlusSpecification::ExpressPlusSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights, const ptime& expiry,
    bool fwdStart, const ptime& fwdStartDate, const std::vector<std::vector<double>>& couponPayoffX,
    const std::vector<std::vector<double>>& couponPayoffY, const std::vector<double>& couponLevelLower,
    const std::vector<double>& couponLevelUpper, const Dates& couponStart, const Dates& couponEnd,
    const Dates& couponPay, const std::vector<Dates>& couponObsDates, const std::vector<bool>& couponIn,
    const std::vector<std::vector<double>>& redemptionPayoffX, const std::vector<std::vector<double>>& redemptionPayoffY,
    const std::vector<double>& redemptionLevelLower, const std::vector<double>& redemptionLevelUpper,
    const Dates& redemptionStart, const Dates& redemptionEnd, const Dates& redemptionPay,
    const std::vector<Dates>& redemptionObsDates, const std::vector<bool>& redemptionIn, bool plus,
    const std::vector<double>& plusPayoffX, const std::vector<double>& plusPayoffY, double plusLevelLower,
    double plusLevelUpper, ptime plusStart, ptime plusEnd, ptime plusPay, const Dates& plusObsDates, bool plusIn,
    bool memory, bool floatCpnRelative, std::string basketType, const std::string& holidays, std::int32_t exSettle,
    std::int32_t tradeSettle, const StringMap& fields)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, createUdlWithoutFixingIds(basket), holidays, exSettle,
                        tradeSettle, fields, "MULTI_MEMORY_EXPRESS"),
      basket_(basket),
      underlyingWeights_(underlyingWeights),
      underlyingType_(std::move(basketType)),
      fwdStart_(fwdStart),
      fwdStartDate_(fwdStartDate),
      nPeriods_(couponPayoffX.size()),
      shareRatio_(1.0),
      plus_(plus),
      memory_(memory),
      floatCpnRelative_(floatCpnRelative),
      couponPayoffX_(couponPayoffX),
      couponPayoffY_(couponPayoffY),
      couponLevelLower_(couponLevelLower),
      couponLevelUpper_(couponLevelUpper),
      couponStart_(couponStart),
      couponEnd_(couponEnd),
      couponPay_(couponPay),
      couponObsDates_(couponObsDates),
      couponIn_(couponIn),
      redemptionPayoffX_(redemptionPayoffX),
      redemptionPayoffY_(redemptionPayoffY),
      redemptionLevelLower_(redemptionLevelLower),
      redemptionLevelUpper_(redemptionLevelUpper),
      redemptionStart_(redemptionStart),
      redemptionEnd_(redemptionEnd),
      redemptionPay_(redemptionPay),
      redemptionObsDates_(redemptionObsDates),
      redemptionIn_(redemptionIn),
      plusPayoffX_(plusPayoffX),
      plusPayoffY_(plusPayoffY),
      plusLevelLower_(plusLevelLower),
      plusLevelUpper_(plusLevelUpper),
      plusStart_(plusStart),
      plusEnd_(plusEnd),
      plusPay_(plusPay),
      plusObsDates_(plusObsDates),
      plusIn_(plusIn) {
    checkPeriods();
}

void ExpressPlusSpecification::checkPeriods() const {
    const std::size_t n = nPeriods_;
    const std::size_t sizes[] = {couponPayoffX_.size(),        couponPayoffY_.size(),        couponLevelLower_.size(),
                                 couponLevelUpper_.size(),     couponStart_.size(),          couponEnd_.size(),
                                 couponPay_.size(),            couponObsDates_.size(),       couponIn_.size(),
                                 redemptionPayoffX_.size(),    redemptionPayoffY_.size(),    redemptionLevelLower_.size(),
                                 redemptionLevelUpper_.size(), redemptionStart_.size(),      redemptionEnd_.size(),
                                 redemptionPay_.size(),        redemptionObsDates_.size(),   redemptionIn_.size()};
    for (const std::size_t size : sizes)
        if (size != n) ZUR_THROW("Invalid initialization of ExpressPlus");

    // A number that is not a number would make a barrier silently never hit.
    const auto check = [this](const std::vector<double>& values, const char* what) {
        for (const double v : values)
            ZUR_ASSERT(!std::isnan(v), getClassName() << " " << objId_ << ": " << what << " holds a NaN");
    };
    const auto checkGrids = [&check](const std::vector<std::vector<double>>& grids, const char* what) {
        for (const auto& grid : grids) check(grid, what);
    };
    check(underlyingWeights_, "underlyingWeights");
    checkGrids(couponPayoffX_, "couponPayoffX");
    checkGrids(couponPayoffY_, "couponPayoffY");
    check(couponLevelLower_, "couponLevelLower");
    check(couponLevelUpper_, "couponLevelUpper");
    checkGrids(redemptionPayoffX_, "redemptionPayoffX");
    checkGrids(redemptionPayoffY_, "redemptionPayoffY");
    check(redemptionLevelLower_, "redemptionLevelLower");
    check(redemptionLevelUpper_, "redemptionLevelUpper");
    check(plusPayoffX_, "plusPayoffX");
    check(plusPayoffY_, "plusPayoffY");
    check({plusLevelLower_, plusLevelUpper_}, "a plus level");
    checkShareRatio(shareRatio_);
    checkPlusWindow();
}

void ExpressPlusSpecification::checkPlusWindow() const {
    if (!plus_) return;
    using boost::posix_time::to_iso_string;
    ZUR_REQUIRE(!plusStart_.is_special() && !plusEnd_.is_special(),
                getClassName() << " " << objId_ << ": the plus window needs a start and an end date, not "
                               << plusStart_ << " and " << plusEnd_);
    ZUR_REQUIRE(!(plusEnd_ < plusStart_), getClassName() << " " << objId_ << ": the plus window ends ("
                                                         << to_iso_string(plusEnd_) << ") before it starts ("
                                                         << to_iso_string(plusStart_) << ")");
    ZUR_REQUIRE(!expiry_.is_special() && !(expiry_ < plusEnd_),
                getClassName() << " " << objId_ << ": the plus window ends (plusEnd " << to_iso_string(plusEnd_)
                               << ") after the expiry (" << to_iso_string(expiry_) << ")");
}

ExpressPlusSpecification::StringMap ExpressPlusSpecification::createUdlWithoutFixingIds(
    const std::vector<std::string>& basket) {
    StringMap udlIds;
    for (const auto& id : basket) udlIds[id] = "";
    return udlIds;
}

void ExpressPlusSpecification::getFixingDates(std::set<ptime>& /*dates*/, const ptime& /*date*/) const {}

std::uint64_t ExpressPlusSpecification::getIdxCpnBarriers(std::uint64_t i) const { return plusOffset() + 2 * i; }

std::uint64_t ExpressPlusSpecification::getIdxCpnPayoffBarriers(std::uint64_t i, std::uint64_t p) const {
    ZUR_ASSERT(p >= i, "pay period must not be earlier than coupon period");
    const std::uint64_t n = nPeriods_;
    // Pairs numbered row by row: i ascending, then p ascending from i. Written
    // so that no intermediate goes below zero (n - 1 wraps for n = 0).
    const std::uint64_t pair = p + i * n - i - i * (i - 1) / 2;
    return plusOffset() + 2 * n + 3 * pair;
}

std::uint64_t ExpressPlusSpecification::getIdxRedBarriers(std::uint64_t k) const {
    const std::uint64_t n = nPeriods_;
    return plusOffset() + 2 * n + 3 * (n * (n + 1) / 2) + 3 * k;
}

std::uint64_t ExpressPlusSpecification::getNBarriers() const {
    const std::uint64_t n = nPeriods_;
    return 5 * n + 3 * (n * (n + 1) / 2) + plusOffset();
}

namespace {

// The payoff of a period as a linear grid function continued linearly beyond its ends.
Payoff payoffGrid(const std::vector<double>& x, const std::vector<double>& y, const std::string& owner,
                  const char* what) {
    ZUR_REQUIRE(!x.empty(), owner << ": the " << what << " has no nodes");
    ZUR_REQUIRE(x.size() == y.size(), owner << ": the " << what << " has " << x.size() << " nodes but " << y.size()
                                            << " values");
    return std::make_shared<Numerics::Functions::GridFunction1D>(Numerics::Grid::Grid1D(x), y,
                                                                 Numerics::Interpolation::LINEAR,
                                                                 Numerics::Extrapolation::LINEAR);
}

std::string periodText(const char* what, std::uint64_t period) {
    return std::string(what) + " of period " + std::to_string(period);
}

}  // namespace

void ExpressPlusSpecification::createRedemptionBarriers(Barriers& barriers) const {
    const std::uint64_t n = nPeriods_;
    const std::string owner = getClassName() + " " + objId_;
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t r = getIdxRedBarriers(k);
        const Activations armOrDisarm(n - k, {r + idxRedPay_, !redemptionIn_[k]});
        const bool lastPeriod = k == n - 1;
        auto upper = trigger(redemptionStart_[k], redemptionEnd_[k], redemptionObsDates_[k], redemptionLevelUpper_[k],
                             kMax, armOrDisarm);
        auto lower = trigger(redemptionStart_[k], redemptionEnd_[k], redemptionObsDates_[k], -kMax,
                             redemptionLevelLower_[k], armOrDisarm);
        upper->isActive_ = lower->isActive_ = !lastPeriod;
        barriers[r + idxRedUpper_] = upper;
        barriers[r + idxRedLower_] = lower;

        // A redemption ends the product: later redemptions, later coupon
        // payments and the plus payment are switched off.
        Activations after;
        for (std::uint64_t j = k + 1; j < n; ++j) {
            const std::uint64_t rj = getIdxRedBarriers(j);
            after.emplace_back(rj + idxRedUpper_, false);
            after.emplace_back(rj + idxRedLower_, false);
            after.emplace_back(rj + idxRedPay_, false);
            for (std::uint64_t m = 0; m <= j; ++m) after.emplace_back(getIdxCpnPayoffBarriers(m, j) + idxPayBlock_, true);
        }
        if (plus_ && !lastPeriod) {
            after.emplace_back(getIdxPlusBarrier() + idxPlusUpper_, false);
            after.emplace_back(getIdxPlusBarrier() + idxPlusLower_, false);
            after.emplace_back(getIdxPlusBarrier() + idxPlusPay_, false);
        }
        const auto payoff =
            payoffGrid(redemptionPayoffX_[k], redemptionPayoffY_[k], owner, periodText("redemption payoff", k).c_str());
        barriers[r + idxRedPay_] =
            atDate(redemptionPay_[k], getIdxRedemptionUdl(k), redemptionIn_[k] || lastPeriod, payoff, after);
    }
}

void ExpressPlusSpecification::createCouponBarriers(Barriers& barriers) const {
    const std::uint64_t n = nPeriods_;
    const std::string owner = getClassName() + " " + objId_;
    for (std::uint64_t i = 0; i < n; ++i) {
        // A trigger in period i arms (or disarms) the coupon of period i at pay
        // period i and, with memory, the unpaid coupons of earlier periods.
        Activations arm;
        for (std::uint64_t j = 0; j <= i; ++j)
            if (j == i || memory_) arm.emplace_back(getIdxCpnPayoffBarriers(j, i) + idxPayArm_, !couponIn_[i]);
        const std::uint64_t c = getIdxCpnBarriers(i);
        barriers[c + idxCpnUpper_] =
            trigger(couponStart_[i], couponEnd_[i], couponObsDates_[i], couponLevelUpper_[i], kMax, arm);
        barriers[c + idxCpnLower_] =
            trigger(couponStart_[i], couponEnd_[i], couponObsDates_[i], -kMax, couponLevelLower_[i], arm);

        for (std::uint64_t p = i; p < n; ++p) {
            const std::uint64_t q = getIdxCpnPayoffBarriers(i, p);
            barriers[q + idxPayArm_] = atDate(couponPay_[p], getIdxBarrierUdl(), couponIn_[p] && (p == i || memory_),
                                              Payoff(), Activations{{q + idxPayCoupon_, true}});
            barriers[q + idxPayBlock_] =
                atDate(couponPay_[p], getIdxBarrierUdl(), false, Payoff(), Activations{{q + idxPayCoupon_, false}});
            // A paid coupon blocks itself at every later pay period.
            Activations block;
            for (std::uint64_t later = p + 1; later < n; ++later)
                block.emplace_back(getIdxCpnPayoffBarriers(i, later) + idxPayBlock_, true);
            const auto payoff =
                payoffGrid(couponPayoffX_[i], couponPayoffY_[i], owner, periodText("coupon payoff", i).c_str());
            barriers[q + idxPayCoupon_] = atDate(couponPay_[p], getIdxCouponUdl(i), false, payoff, block);
        }
    }
}

void ExpressPlusSpecification::createPlusBarrier(Barriers& barriers) const {
    if (!plus_) return;
    const std::uint64_t n = nPeriods_;
    ZUR_REQUIRE(n > 0, getClassName() << " " << objId_ << ": the plus payment needs a last redemption period");
    const std::uint64_t first = getIdxPlusBarrier();
    const Activations armOrDisarm{{first + idxPlusPay_, !plusIn_}};
    barriers[first + idxPlusUpper_] = trigger(plusStart_, plusEnd_, plusObsDates_, plusLevelUpper_, kMax, armOrDisarm);
    barriers[first + idxPlusLower_] = trigger(plusStart_, plusEnd_, plusObsDates_, -kMax, plusLevelLower_, armOrDisarm);
    const auto payoff = payoffGrid(plusPayoffX_, plusPayoffY_, getClassName() + " " + objId_, "plus payoff");
    // The plus payment replaces the redemption of the last period.
    barriers[first + idxPlusPay_] =
        atDate(plusPay_, getIdxRedemptionUdl(n - 1), plusIn_, payoff,
               Activations{{getIdxRedBarriers(n - 1) + idxRedPay_, false}});
}

void ExpressPlusSpecification::createUnderlyings(Underlyings& underlyings) const {
    using U = RainbowUnderlyingSpec;
    const std::size_t b = basket_.size();
    const UnderlyingType::Type type = UnderlyingType::fromString(underlyingType_);
    ZUR_REQUIRE(b > 0, getClassName() << " " << objId_ << ": the basket has no members");

    std::vector<double> weights = underlyingWeights_;
    std::vector<double> beforeSort(b, 1.0);
    std::vector<double> afterSort(b, 0.0);
    U::ReferenceValueType::Type refType = U::ReferenceValueType::FwdStartSingle;
    switch (type) {
        case UnderlyingType::PerformanceOfBasket:
            afterSort.assign(b, 1.0);
            refType = U::ReferenceValueType::FwdStartBasket;
            break;
        case UnderlyingType::BasketOfPerformances:
            afterSort.assign(b, 1.0);
            beforeSort = underlyingWeights_;
            weights.assign(underlyingWeights_.size(), 1.0);
            break;
        case UnderlyingType::WorstOf:
            afterSort.front() = 1.0;
            break;
        case UnderlyingType::BestOf:
            afterSort.back() = 1.0;
            break;
        default:
            ZUR_THROW("Strange bug! Unknown underlying type " << underlyingType_);
    }

    const std::uint64_t n = nPeriods_;
    for (std::uint64_t u = 0; u < getNUdls(); ++u) {
        Dates fixingDates;
        U::TimeAggregationType::Type timeAgg = U::TimeAggregationType::None;
        bool relative = fwdStart_;
        if (u >= 1 && u <= n) {
            fixingDates.push_back(couponPay_[u - 1]);
            timeAgg = U::TimeAggregationType::Mean;
            relative = floatCpnRelative_;
        } else if (u > n) {
            fixingDates.push_back(redemptionPay_[u - n - 1]);
            timeAgg = U::TimeAggregationType::Mean;
        }
        const Dates referenceDates = relative ? Dates{fwdStartDate_} : Dates();
        underlyings[u] = std::make_shared<U>(
            basket_, weights, std::vector<double>(), std::vector<double>(), beforeSort, afterSort, kMax, -kMax, 0.0,
            relative ? refType : U::ReferenceValueType::None, U::TimeAggregationType::Mean, referenceDates, 0.0,
            timeAgg, fixingDates, U::PastFixings(), U::AggregationType::None);
    }
}

std::shared_ptr<RainbowSpecification> ExpressPlusSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable) const {
    return convertIntoRainbowSpecificationOn(fixingTable, ptime());
}

std::shared_ptr<RainbowSpecification> ExpressPlusSpecification::convertIntoRainbowSpecificationOn(
    const std::shared_ptr<const FixingTable>& fixingTable, const ptime& valuationDate) const {
    ZUR_REQUIRE(nPeriods_ > 0, getClassName() << " " << objId_ << " has no periods");
    Barriers barriers(getNBarriers());
    Underlyings underlyings(getNUdls());
    createRedemptionBarriers(barriers);
    createCouponBarriers(barriers);
    createPlusBarrier(barriers);
    createUnderlyings(underlyings);
    // Every row of the members that the valuation sees (every one without a
    // valuation date): the valuation decides which it reads and checks their
    // levels; rows of other underlyings are not read.
    const bool dated = !valuationDate.is_special();
    const RainbowUnderlyingSpec::PastFixings rows = RainbowUnderlyingSpec::pastFixingsFromTable(
        basket_, dated ? FixingView(fixingTable, valuationDate).table() : fixingTable,
        RainbowUnderlyingSpec::MissingFixingReport::NameMember, valuationDate);
    const std::vector<bool> watched = applyPastFixings(barriers, underlyings, rows);
    if (dated) requirePastWindowsObserved(barriers, watched, rows, valuationDate);
    // The level is parsed before the currency.
    const SecuritizationLevel level(SecuritizationLevel::fromString(secLvl_));
    const Currency currency(Currency::fromString(curr_));
    return std::make_shared<RainbowSpecification>(objId_, issuer_, level, currency, expiry_, barriers, underlyings,
                                                  RainbowSpecification::sum(), false, shareRatio_, holidays_, exSettle_,
                                                  tradeSettle_, StringMap(), "OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
