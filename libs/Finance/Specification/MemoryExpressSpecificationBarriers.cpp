// The memory express as barrier products and as their combination, valued on
// a date with the fixings that date sees.
#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/FixingView.h"
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;

// The ramp that stands for a step at a level: a payoff points one part in
// ten thousand below (or above) the level.
constexpr double kRampLow = 0.9999;
constexpr double kRampHigh = 1.0001;
const char* const kNoFixingTableHint =
    " in a fixing table: convertIntoComboSpecification(fixingTable, valuationDate) reads one, as does the Monte "
    "Carlo road (setFixings on its data, or convertIntoRainbowSpecification(fixingTable))";

std::shared_ptr<BarrierPayoff> memoryRebate(const std::string& id, double amount, const ptime& payDate) {
    return std::make_shared<BarrierPayoff>(id, payDate, nullptr,
                                           std::make_shared<PayoffStructure>(OptionType::Rebate, amount), nullptr);
}

std::shared_ptr<const PayoffStructure> memoryConstant(double amount) {
    return std::make_shared<PayoffStructure>(std::vector<double>{0.0, PayoffStructure::farSpot},
                                             std::vector<double>{amount, amount});
}

// amount at or beyond the level (up) or at or below it (down), 0 elsewhere.
std::shared_ptr<const PayoffStructure> memoryDigital(bool up, double level, double amount) {
    const double far = PayoffStructure::farSpot;
    if (up)
        return std::make_shared<PayoffStructure>(std::vector<double>{0.0, kRampLow * level, level, far},
                                                 std::vector<double>{0.0, 0.0, amount, amount});
    return std::make_shared<PayoffStructure>(std::vector<double>{0.0, level, kRampHigh * level, far},
                                             std::vector<double>{amount, amount, 0.0, 0.0});
}

// The payoff where the level lies outside the band at or beyond the level
// (up) or at or below it (down), amount inside the band. With jump, the band
// starts with a jump at the level itself, not a ramp beside it outside the
// band (which shifts the step by half its width: 0.15 in a redemption of 100
// read a day before the expiry at the level).
std::shared_ptr<const PayoffStructure> memoryInBand(const PayoffStructure& payoff, bool up, double level,
                                                    double amount, bool jump = false) {
    const std::vector<double> spots = payoff.getPayoffSpots(), values = payoff.getPayoffValues();
    std::vector<double> s, v;
    const auto keep = [&](double x) {
        s.push_back(x);
        v.push_back(payoff.value(x));
    };
    // The payoff's own point i; the first of a point listed twice (a jump)
    // keeps the value from the left, which the payoff takes up to it.
    const auto keepPoint = [&](std::size_t i) {
        if (i + 1 < spots.size() && spots[i + 1] == spots[i] && i < values.size()) {
            s.push_back(spots[i]);
            v.push_back(values[i]);
        } else {
            keep(spots[i]);
        }
    };
    if (up) {
        const double edge = jump ? level : kRampLow * level;
        if (spots.empty() || spots.front() > 0.0) keep(0.0);
        for (std::size_t i = 0; i < spots.size(); ++i)
            if (spots[i] < edge) keepPoint(i);
        keep(edge);
        s.insert(s.end(), {level, PayoffStructure::farSpot});
        v.insert(v.end(), {amount, amount});
    } else {
        // A payoff listed twice at a spot takes the value after the jump
        // there, so a band that holds its level jumps just above it.
        const double edge = jump ? std::nextafter(level, PayoffStructure::farSpot) : kRampHigh * level;
        s = {0.0, level};
        v = {amount, amount};
        keep(edge);
        for (std::size_t i = 0; i < spots.size(); ++i)
            if (spots[i] > edge) keepPoint(i);
        if (s.back() < PayoffStructure::farSpot) keep(PayoffStructure::farSpot);
    }
    return std::make_shared<PayoffStructure>(s, v);
}

}  // namespace

double MemoryExpressSpecification::levelOn(const ptime& date, const Dates& dates,
                                           const std::vector<double>& values) const {
    double level = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < dates.size(); ++k) {
        if (dates[k].date() != date.date()) continue;
        ZUR_ASSERT(std::isnan(level) || level == values[k],
                   "two different fixings on " << boost::gregorian::to_iso_extended_string(date.date()) << ": "
                                               << level << " and " << values[k]);
        level = values[k];
    }
    return level;
}

MemoryExpressSpecification::FixedPath MemoryExpressSpecification::fixedPath(const FixingView& view) const {
    const ptime& val = view.valuationDate();
    // A product whose last payment is behind the valuation date owes
    // nothing: its observations need no fixings.
    const bool over = !val.is_special() && getLastPaymentDate() < val;
    // A road that gave no table (the combination pricer's) is told the roads that read one.
    const bool noTable = !view.table();
    Dates dates;
    std::vector<double> values;
    view.fixingsOf(getUdlId(), dates, values);
    const std::vector<double> past = valuesOnCouponDates(dates, values);
    FixedPath path;
    const auto owe = [&](const ptime& payDate, double amount) {
        if (amount != 0.0 && !FixingView::isPast(payDate, val)) path.owed.emplace_back(payDate, amount);
    };
    const auto decided = [&](const ptime& date, double level) {
        if (FixingView::decidedByFixing(date, !std::isnan(level), val)) return true;
        if (FixingView::isPast(date, val) && !over)
            FixingView::requireFixing(objId_, date, {getUdlId()}, val, noTable ? kNoFixingTableHint : "");
        return false;
    };
    std::size_t missed = 0;
    for (std::size_t d = 0; d < couponDates_.size(); ++d) {
        if (!decided(couponDates_[d], past[d])) return path;
        const ptime payDate = std::max(couponPaymentDates_[d], couponDates_[d]);
        path.undecided = d + 1;
        if (couponBand(d).contains(past[d])) {
            owe(payDate, static_cast<double>(missed + 1) * coupon_);
            missed = 0;
            path.firstOwedCoupon = d + 1;
        } else {
            ++missed;
        }
        if (redemptionBand(d).contains(past[d])) {
            owe(payDate, redemptionPrice_);
            path.redeemed = path.finalDone = true;
            return path;
        }
    }
    const double atExpiry = levelOn(expiry_, dates, values);
    if (decided(expiry_, atExpiry)) {
        owe(expiry_, finalPayoff_->value(atExpiry));
        path.finalDone = true;
    }
    return path;
}

std::shared_ptr<const BarrierSpecification> MemoryExpressSpecification::barrierPart(
    const ptime& expiry, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff) const {
    return std::make_shared<BarrierSpecification>(objId_, issuer_, SecuritizationLevel::fromString(secLvl_),
                                                  Currency(Currency::fromString(curr_)), getUdlId(), expiry, barriers,
                                                  payoff, shareRatio_, nullptr, holidays_, exSettle_, tradeSettle_,
                                                  StringMap(), "BARRIER_OTHER");
}

void MemoryExpressSpecification::addBarrier(Barriers& up, Barriers& down, bool isUp, std::size_t d, double level,
                                            const std::string& id, double amount) const {
    const ptime& date = couponDates_[d];
    const ptime payDate = amount == 0.0 ? ptime() : std::max(couponPaymentDates_[d], date);
    (isUp ? up : down)
        .push_back(std::make_shared<BarrierDefinition>(windowStart(d), date, memoryRebate(id, amount, payDate), level,
                                                       true));
}

void MemoryExpressSpecification::addRedemptionPayingTheCoupon(Barriers& up, Barriers& down, std::size_t d) const {
    // A coupon level beyond the redemption level on its side: a spot between
    // them redeems without the coupon. The redemption ends the coupon's part
    // and delivers what the coupon level decides on the same date: a product
    // that observes it then, paying the coupon at its payment date.
    Barriers couponUp, couponDown;
    addBarrier(couponUp, couponDown, couponUp_, d, couponLevels_[d], "CouponRebate", coupon_);
    auto decided = std::make_shared<BarrierPayoff>(
        "RedeemedCoupon", ptime(), std::make_shared<BarrierSchedule>(couponUp, couponDown),
        std::make_shared<PayoffStructure>(std::vector<double>{0.0, PayoffStructure::farSpot},
                                          std::vector<double>{0.0, 0.0}),
        nullptr);
    (redemptionUp_ ? up : down)
        .push_back(std::make_shared<BarrierDefinition>(windowStart(d), couponDates_[d], decided,
                                                       redemptionLevels_[d], true));
}

std::shared_ptr<const BarrierSpecification> MemoryExpressSpecification::finalPart(std::size_t first) const {
    ZUR_ASSERT(finalPayoff_, "a memory express needs a final payoff");
    const std::size_t n = couponDates_.size();
    Barriers up, down;
    std::shared_ptr<const PayoffStructure> payoff = finalPayoff_;
    // A redemption ends the product before its final payoff, paid at its
    // payment date.
    for (std::size_t d = first; d < n; ++d) {
        const ptime& date = couponDates_[d];
        if (date < expiry_) {
            addBarrier(up, down, redemptionUp_, d, redemptionLevels_[d], "RedemptionRebate", redemptionPrice_);
        } else {
            // Observed on the expiry: where it redeems, the payoff pays the
            // redemption when it is paid then, else nothing (the part of
            // the redemption paid later pays it).
            const bool paidLater = date < couponPaymentDates_[d];
            payoff = memoryInBand(*finalPayoff_, redemptionUp_, redemptionLevels_[d],
                                  paidLater ? 0.0 : redemptionPrice_, paidLater);
        }
    }
    return barrierPart(expiry_, std::make_shared<BarrierSchedule>(up, down), payoff);
}

std::shared_ptr<const BarrierSpecification> MemoryExpressSpecification::couponPart(std::size_t m,
                                                                                   std::size_t first) const {
    const std::size_t n = couponDates_.size();
    const std::size_t start = std::max(m, first);
    Barriers up, down;
    // A redemption before the coupon's own date ends it unpaid.
    for (std::size_t k = first; k < start; ++k)
        addBarrier(up, down, redemptionUp_, k, redemptionLevels_[k], "ZeroRebate", 0.0);
    // Paid at the first date from its own on that meets the coupon level, at
    // that date's payment date; a redemption without the coupon ends it.
    for (std::size_t l = start; l + 1 < n; ++l) {
        const bool sameSide = couponUp_ == redemptionUp_;
        const bool couponBeyond =
            sameSide && (couponUp_ ? couponLevels_[l] > redemptionLevels_[l] : couponLevels_[l] < redemptionLevels_[l]);
        if (couponBeyond) {
            addRedemptionPayingTheCoupon(up, down, l);
            continue;
        }
        addBarrier(up, down, couponUp_, l, couponLevels_[l], "CouponRebate", coupon_);
        if (!sameSide) addBarrier(up, down, redemptionUp_, l, redemptionLevels_[l], "ZeroRebate", 0.0);
    }
    // The last date: a barrier when paid later, else the digital it pays then.
    const ptime& last = couponDates_[n - 1];
    const ptime& lastPay = couponPaymentDates_[n - 1];
    if (last < lastPay) {
        addBarrier(up, down, couponUp_, n - 1, couponLevels_[n - 1], "CouponRebate", coupon_);
        return barrierPart(lastPay, std::make_shared<BarrierSchedule>(up, down), memoryConstant(0.0));
    }
    return barrierPart(last, std::make_shared<BarrierSchedule>(up, down),
                       memoryDigital(couponUp_, couponLevels_[n - 1], coupon_));
}

std::shared_ptr<const BarrierSpecification> MemoryExpressSpecification::owedPart(const ptime& payDate,
                                                                                 double amount) const {
    return barrierPart(payDate, std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers(),
                                                                  BarrierSchedule::Barriers()),
                       memoryConstant(amount));
}

MemoryExpressSpecification::BarrierParts MemoryExpressSpecification::convertIntoBarrierSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable, const ptime& valuationDate) const {
    ZUR_REQUIRE(!fixingTable || fixingTable->size() == 0 || !valuationDate.is_special(),
                getClassName() << " " << objId_ << ": a fixing table needs the valuation date that sees it");
    const FixedPath path = fixedPath(FixingView(fixingTable, valuationDate));
    BarrierParts parts;
    for (const auto& flow : path.owed) parts.push_back(owedPart(flow.first, flow.second));
    if (!path.redeemed) appendPartsAhead(parts, path);
    // Everything paid before the valuation date: a part worth 0 on that date.
    if (parts.empty()) parts.push_back(owedPart(valuationDate, 0.0));
    return parts;
}

void MemoryExpressSpecification::appendPartsAhead(BarrierParts& parts, const FixedPath& path) const {
    const std::size_t n = couponDates_.size();
    if (!path.finalDone) parts.push_back(finalPart(path.undecided));
    if (path.undecided == n) return;
    const std::size_t last = n - 1;
    if (!path.finalDone && !(couponDates_[last] < expiry_) && couponDates_[last] < couponPaymentDates_[last]) {
        // The redemption of the expiry paid later: a part to its payment
        // date that the expiry's observation redeems, read at the expiry as
        // the final payoff is; an earlier redemption ends it unpaid.
        Barriers up, down;
        for (std::size_t d = path.undecided; d < last; ++d)
            addBarrier(up, down, redemptionUp_, d, redemptionLevels_[d], "ZeroRebate", 0.0);
        addBarrier(up, down, redemptionUp_, last, redemptionLevels_[last], "RedemptionRebate", redemptionPrice_);
        parts.push_back(barrierPart(couponPaymentDates_[last], std::make_shared<BarrierSchedule>(up, down),
                                    memoryConstant(0.0)));
    }
    for (std::size_t m = path.firstOwedCoupon; m < n; ++m) parts.push_back(couponPart(m, path.undecided));
}

std::shared_ptr<const ComboSpecification> MemoryExpressSpecification::convertIntoComboSpecification(
    const std::shared_ptr<const FixingTable>& fixingTable, const ptime& valuationDate) const {
    const BarrierParts parts = convertIntoBarrierSpecification(fixingTable, valuationDate);
    const ComboSpecification::Members members(parts.begin(), parts.end());
    return std::make_shared<ComboSpecification>(objId_ + "COMBO", members, std::vector<double>(members.size(), 1.0),
                                                descriptionFields_, "COMBO_OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
